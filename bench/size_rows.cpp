#include "sections.h"

namespace bench {

void SizeSection(Session& session, const SizeTable& table, int smallBatch, int largeRounds, const SizeGroup& group)
{
    Report& report = session.report;
    report.Section(table.title, table.key,
                   {{"DLL", "dll_ms", 3}, table.floor, {"physical floor", "physical_floor_ms", 3}, table.ratio,
                    {"DLL/physical", "ratio_physical", 3}});
    group({4 * kKiB}, smallBatch, session.settings.smallRounds);
    group({1 * kMiB}, 10, session.settings.smallRounds);
    const std::array<double, 3> perMiB = group({64 * kMiB, 512 * kMiB}, 1, largeRounds);
    report.Row("per MiB, 512 MiB / 64 MiB", {perMiB[0], perMiB[1], perMiB[2], kNaN, kNaN});
    for (const std::string& note : table.notes) report.Note(note);
    report.Target(table.method + " cost per MiB, 512 MiB / 64 MiB", table.perMiBKey, perMiB[0], true, 1.20);
}

std::array<double, 3> SizeRows(Report& report, const SizeTable& table, const std::vector<std::size_t>& sizes,
                               const std::vector<Operation>& contenders, int batch, int rounds)
{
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
    std::array<double, 3> perMiB{kNaN, kNaN, kNaN};
    if (sizes.size() == 2) {
        const double scale = static_cast<double>(sizes[0]) / static_cast<double>(sizes[1]);
        for (std::size_t c = 0; c < 3; ++c) perMiB[c] = figures.Growth(3 + c, c, scale);
    }
    return perMiB;
}

} // namespace bench
