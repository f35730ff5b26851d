#include "measurement.h"

#include <windows.h>

#include <algorithm>

namespace bench {

double Now() noexcept
{
    static const double period = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * period;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

std::vector<double> Ratios(const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i)
        ratios.push_back(numerators[i] / denominators[i]);
    return ratios;
}

namespace {

// The order of the contenders in one round, from Williams' balanced squares:
// over n rounds (2n when n is odd) each contender runs right after each
// other one equally often, so that what one leaves behind (dirty pages
// being written back, a cold cache) does not always fall on the same one.
std::vector<std::size_t> OrderOfRound(std::size_t n, std::size_t round)
{
    // The first row: 0, 1, n-1, 2, n-2, ...; the others add the round.
    std::vector<std::size_t> order{0};
    for (std::size_t i = 1; order.size() < n; ++i) {
        order.push_back(i);
        if (order.size() < n) order.push_back(n - i);
    }
    for (std::size_t& k : order) k = (k + round) % n;
    if (n % 2 == 1 && (round / n) % 2 == 1) std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

Rounds RunRounds(const std::vector<Operation>& contenders, int batch, int rounds)
{
    constexpr int warmups = 1;
    const std::size_t count = contenders.size();
    Samples samples(count);
    for (int round = 0; round < warmups + rounds; ++round) {
        // The order and then its mirror, each contender's two runs summed:
        // a drift that is steady over the round falls on all alike, and so
        // does a state that flips from one large transfer to the next (a
        // 512 MiB write under Wine here takes half as long again every
        // other time, whoever makes it).
        std::vector<std::size_t> order = OrderOfRound(count, static_cast<std::size_t>(round));
        order.insert(order.end(), order.rbegin(), order.rend());
        std::vector<double> seconds(count, 0.0);
        for (const std::size_t which : order) seconds[which] += contenders[which](batch);
        if (round < warmups) continue;
        for (std::size_t k = 0; k < count; ++k) samples[k].push_back(seconds[k] / (2.0 * batch));
    }
    return Rounds(std::move(samples));
}

double Rounds::Seconds(std::size_t c) const { return Median(samples_[c]); }

double Rounds::Ratio(std::size_t a, std::size_t b) const { return Median(Ratios(samples_[a], samples_[b])); }

double Rounds::GrowthAgainst(std::size_t larger, std::size_t smaller, std::size_t largerBase,
                             std::size_t smallerBase) const
{
    std::vector<double> quotients;
    for (std::size_t r = 0; r < samples_[smaller].size(); ++r) {
        quotients.push_back((samples_[larger][r] / samples_[smaller][r]) /
                            (samples_[largerBase][r] / samples_[smallerBase][r]));
    }
    return Median(quotients);
}

double Rounds::Growth(std::size_t larger, std::size_t smaller, double scale) const
{
    std::vector<double> growth;
    for (std::size_t r = 0; r < samples_[smaller].size(); ++r)
        growth.push_back(samples_[larger][r] * scale / samples_[smaller][r]);
    return Median(growth);
}

} // namespace bench
