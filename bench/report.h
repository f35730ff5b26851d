// The figures of one run, as a table on the console and as JSON.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Column {
    std::string heading; // in the table
    std::string key;     // in the JSON
    int decimals;
};

class Report {
public:
    // Starts a table; the rows that follow belong to it.
    void Section(const std::string& title, const std::string& key, std::vector<Column> columns);
    void Row(const std::string& label, std::vector<double> values);
    // A line of text under the current table (and a string in its JSON).
    void Note(const std::string& text);
    // `value` against its limit: at most `limit` when `atMost`, else at least.
    void Target(const std::string& name, const std::string& key, double value, bool atMost, double limit);

    // What the figures were taken on, for the heading and the JSON.
    void Platform(const std::string& name) { platform_ = name; }

    void Print() const;
    bool WriteJson(const std::wstring& path) const;
    // The names of the targets that the figures miss, in report order.
    std::vector<std::string> MissedTargets() const;

private:
    struct TableRow {
        std::string label;
        std::vector<double> values;
    };
    struct Table {
        std::string title;
        std::string key;
        std::vector<Column> columns;
        std::vector<TableRow> rows;
        std::vector<std::string> notes;
    };
    struct Goal {
        std::string name;
        std::string key;
        double value;
        bool atMost;
        double limit;
        bool Met() const { return atMost ? value <= limit : value >= limit; }
    };
    std::vector<Table> tables_;
    std::vector<Goal> goals_;
    std::string platform_;
};

} // namespace bench
