// Timing on a shared machine: medians of rounds in which every contender
// runs once, next to the others.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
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

// The figures of contenders that ran side by side, as the tables give them:
// medians over the rounds, of times and of ratios taken within each round.
class Rounds {
public:
    explicit Rounds(Samples samples) : samples_(std::move(samples)) {}

    // Seconds per operation of contender `c`.
    double Seconds(std::size_t c) const;
    // Contender `a`'s time over `b`'s.
    double Ratio(std::size_t a, std::size_t b) const;
    // `larger`'s time times `scale` over `smaller`'s: with `scale` the
    // smaller amount of work over the larger, the cost per unit of work of
    // the larger over that of the smaller.
    double Growth(std::size_t larger, std::size_t smaller, double scale) const;
    // The growth of `larger` over `smaller` against that of `largerBase`
    // over `smallerBase`, taken within each round: how much faster one
    // contender's cost grows with the work than another's.
    double GrowthAgainst(std::size_t larger, std::size_t smaller, std::size_t largerBase,
                         std::size_t smallerBase) const;

private:
    Samples samples_;
};

// Every round runs each contender twice, in an order that changes from round
// to round and then in its mirror; a first round, thrown away, pays for the
// first touch of files, pages and caches. The machine's speed drifts by more
// than the differences we look for, so a comparison is only ever made
// between runs of the same round.
Rounds RunRounds(const std::vector<Operation>& contenders, int batch, int rounds);

} // namespace bench
