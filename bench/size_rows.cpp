/*
 * Turns the timings of a method and its two floors into the rows and targets of one table.
 * SizeSection opens the table and runs the groups from small to large; a group builds its
 * contenders and passes them to SizeRows, which times them and adds a row per size. The growth
 * figures travel back the same way, and SizeSection makes the closing row and target of them.
 */
#include "sections.h"

namespace bench {

void SizeSection(Session& session, const SizeTable& table, int smallBatch, int largeRounds, const SizeGroup& group)
{
    Report& report = session.report;
    // Has to come before the first group, whose rows go to the table opened last.
    report.Section(table.title, table.key,
                   {{"DLL", "dll_ms", 3}, table.floor, {"physical floor", "physical_floor_ms", 3}, table.ratio,
                    {"DLL/physical", "ratio_physical", 3}});
    // The growth returned by this group and the next is dropped: with a single size it is NaN
    // throughout.
    group({4 * kKiB}, smallBatch, session.settings.smallRounds);
    group({1 * kMiB}, 10, session.settings.smallRounds);
    const SizeGrowth growth = group({64 * kMiB, kLargestTransfer}, 1, largeRounds);
    const std::array<double, 3>& perMiB = growth.perMiB;
    const std::string largest = SizeLabel(kLargestTransfer);
    // The growth against the floor stands in the column of the ratio to the floor; the last column
    // has no such figure and shows a dash.
    report.Row("per MiB, " + largest + " / 64 MiB", {perMiB[0], perMiB[1], perMiB[2], growth.againstFloor, kNaN});
    for (const std::string& note : table.notes) report.Note(note);
    if constexpr (kLargestTransfer < 512 * kMiB) {
        report.Note("largest size " + largest + ", not 512 MiB: a 32-bit process cannot hold more beside the floors");
    }
    // The machine's own cost per MiB changes with the size (page cache,
    // write-back); the method's may grow no faster than its floor's.
    const std::string perMiBKey =
        table.keyPrefix + "growth_" + std::to_string(kLargestTransfer / kMiB) + "_vs_64_against_floor";
    report.Target(table.method + " growth " + largest + " / 64 MiB, against " + table.floor.heading, perMiBKey,
                  growth.againstFloor, true, 1.10);
}

SizeGrowth SizeRows(Report& report, const SizeTable& table, const std::vector<std::size_t>& sizes,
                               const std::vector<Operation>& contenders, int batch, int rounds)
{
    // One call times the whole group, so the figures of its sizes come from the same rounds.
    const Rounds figures = RunRounds(contenders, batch, rounds);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const std::size_t method = 3 * s;
        const std::size_t floor = method + 1;
        const std::size_t physical = method + 2;
        report.Row(SizeLabel(sizes[s]), {figures.Seconds(method) * 1e3, figures.Seconds(floor) * 1e3,
                                         figures.Seconds(physical) * 1e3, figures.Ratio(method, floor),
                                         figures.Ratio(method, physical)});
        if (sizes[s] >= 64 * kMiB)
            report.Target(table.method + " " + SizeLabel(sizes[s]) + " / " + table.floor.heading,
                          table.keyPrefix + std::to_string(sizes[s] / kMiB) + table.keySuffix,
                          figures.Ratio(method, floor), true, 1.10);
    }
    SizeGrowth growth{{kNaN, kNaN, kNaN}, kNaN};
    if (sizes.size() == 2) {
        // Turns a ratio of times into one of costs per MiB: for 64 and 512 MiB it is 0.125, so a
        // call that takes eight times as long has a growth of 1.
        const double scale = static_cast<double>(sizes[0]) / static_cast<double>(sizes[1]);
        for (std::size_t c = 0; c < 3; ++c) growth.perMiB[c] = figures.Growth(3 + c, c, scale);
        // Contenders 3 and 0 are the method at the second and first size, 4 and 1 its floor at the
        // same sizes.
        growth.againstFloor = figures.GrowthAgainst(3, 0, 4, 1);
    }
    return growth;
}

} // namespace bench
