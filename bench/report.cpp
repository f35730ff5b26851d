/*
 * Collects the figures of a run in memory and writes them out twice, as aligned text and as JSON.
 * Section opens a table, and Row and Note add to the table opened last, so a Section has to come
 * before them; targets go into a list of their own, in the order they arrive. Print and WriteJson
 * change nothing and walk the same two lists, so both can be called, in either order. A figure
 * that is not finite stays in its row, as a dash on the console and as null in the JSON.
 */
#include "report.h"

#include "support.h"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// Puts a backslash before each quote and backslash, so that a"b becomes "a\"b" with its outer
// quotes; other characters pass unchanged.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string Number(double value)
{
    // JSON has no notation for NaN or infinity, and a bare nan would make the document unreadable
    // to a parser.
    if (!std::isfinite(value)) return "null";
    char text[64];
    // Six significant digits: 0.123456789 gives 0.123457, and 1234567 gives 1.23457e+06, which is
    // still a valid JSON number.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

constexpr int kLabelWidth = 26;
constexpr int kColumnWidth = 15;

} // namespace

void Report::Section(const std::string& title, const std::string& key, std::vector<Column> columns)
{
    tables_.push_back(Table{title, key, std::move(columns), {}, {}});
}

void Report::Row(const std::string& label, std::vector<double> values)
{
    // back() on an empty vector is undefined, hence the need for an earlier Section.
    tables_.back().rows.push_back(TableRow{label, std::move(values)});
}

void Report::Note(const std::string& text) { tables_.back().notes.push_back(text); }

void Report::Target(const std::string& name, const std::string& key, double value, bool atMost, double limit)
{
    goals_.push_back(Goal{name, key, value, atMost, limit});
}

std::vector<std::string> Report::MissedTargets() const
{
    std::vector<std::string> missed;
    for (const Goal& goal : goals_)
        if (!goal.Met()) missed.push_back(goal.name);
    return missed;
}

void Report::Print() const
{
    std::printf("Brindlemoss bench on %s: medians of per-round figures, DLL and floors in the same rounds\n",
                platform_.c_str());
    for (const Table& table : tables_) {
        // The empty string padded to the label width leaves the corner above the row labels blank.
        std::printf("\n%s\n%-*s", table.title.c_str(), kLabelWidth, "");
        for (const Column& column : table.columns) std::printf("%*s", kColumnWidth, column.heading.c_str());
        std::printf("\n");
        for (const TableRow& row : table.rows) {
            std::printf("%-*s", kLabelWidth, row.label.c_str());
            // Stops at the shorter of the two lists: surplus values are dropped, and a short row
            // just ends early.
            for (std::size_t i = 0; i < row.values.size() && i < table.columns.size(); ++i) {
                if (std::isfinite(row.values[i]))
                    std::printf("%*.*f", kColumnWidth, table.columns[i].decimals, row.values[i]);
                else
                    std::printf("%*s", kColumnWidth, "-");
            }
            std::printf("\n");
        }
        for (const std::string& note : table.notes) std::printf("  %s\n", note.c_str());
    }
    std::printf("\nTargets\n");
    for (const Goal& goal : goals_) {
        std::printf("  %-52s %9.3f  %s %6.2f  %s\n", goal.name.c_str(), goal.value, goal.atMost ? "<=" : ">=",
                    goal.limit, goal.Met() ? "pass" : "FAIL");
    }
    std::fflush(stdout);
}

bool Report::WriteJson(const std::wstring& path) const
{
    std::string json = "{\n  \"platform\": " + Quoted(platform_) + ",\n  \"sections\": {";
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        const Table& table = tables_[t];
        // The separator goes before each element but the first, which leaves no trailing comma;
        // JSON forbids one.
        json += (t ? ",\n    " : "\n    ") + Quoted(table.key) + ": {\"title\": " + Quoted(table.title) +
                ", \"rows\": [";
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const TableRow& row = table.rows[r];
            // The std::string is needed: without it, two character pointers would be added, which
            // does not compile.
            json += (r ? ",\n      " : "\n      ") + std::string("{\"label\": ") + Quoted(row.label);
            for (std::size_t i = 0; i < row.values.size() && i < table.columns.size(); ++i)
                json += ", " + Quoted(table.columns[i].key) + ": " + Number(row.values[i]);
            json += "}";
        }
        json += "]";
        // A table without notes gets no "notes" key at all, so a reader of the JSON has to treat
        // it as optional.
        if (!table.notes.empty()) {
            json += ", \"notes\": [";
            for (std::size_t n = 0; n < table.notes.size(); ++n) json += (n ? ", " : "") + Quoted(table.notes[n]);
            json += "]";
        }
        json += "}";
    }
    json += "\n  },\n  \"targets\": [";
    for (std::size_t g = 0; g < goals_.size(); ++g) {
        const Goal& goal = goals_[g];
        json += (g ? ",\n    " : "\n    ") + std::string("{\"key\": ") + Quoted(goal.key) +
                ", \"name\": " + Quoted(goal.name) + ", \"value\": " + Number(goal.value) +
                ", \"comparison\": " + Quoted(goal.atMost ? "<=" : ">=") + ", \"limit\": " + Number(goal.limit) +
                ", \"pass\": " + (goal.Met() ? "true" : "false") + "}";
    }
    json += "\n  ]\n}\n";

    return WriteWholeFile(path, json.data(), json.size());
}

} // namespace bench
