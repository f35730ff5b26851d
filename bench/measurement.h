// Timing on a shared machine: medians of rounds in which every contender
// runs once, next to the others.
#pragma once

#include <functional>
#include <vector>

namespace bench {

// Seconds on the performance counter.
double Now() noexcept;

double Median(std::vector<double> values);

// Element by element: numerators[i] / denominators[i].
std::vector<double> Ratios(const std::vector<double>& numerators, const std::vector<double>& denominators);

// Runs the operation `batch` times and returns the seconds that were timed
// (the operation may keep its set-up and clean-up out of them).
using Operation = std::function<double(int batch)>;

// Seconds per operation: one row per contender, one column per round.
using Samples = std::vector<std::vector<double>>;

// Every round runs each contender twice, in an order that changes from round
// to round and then in its mirror; the first `warmups` rounds are thrown
// away. The machine's speed drifts by more than the differences we look
// for, so a comparison is only ever made between runs of the same round.
Samples SideBySide(const std::vector<Operation>& contenders, int batch, int warmups, int rounds);

} // namespace bench
