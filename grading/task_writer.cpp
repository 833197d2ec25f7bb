/*
 * Builds a task's TOML text bottom up, string arrays into case tables and those into the root
 * table, which is formatted in one go. The hidden cases are filtered on the Task itself, so the
 * pupil's copy can go through the same writer.
 */
#include "task_writer.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>

namespace zuro {

namespace {

toml::array linesArray(const std::vector<std::string>& lines) {
    toml::array array;
    for (const std::string& line : lines)
        array.push_back(line);
    return array;
}

toml::table caseTable(const TaskCase& c) {
    // TOML integers are signed 64-bit, hence the casts of the unsigned fields.
    toml::table table{{"name", c.name},
                      {"input", linesArray(c.input)},
                      {"output", linesArray(c.output)},
                      {"steps", static_cast<int64_t>(c.steps)},
                      {"seconds", c.seconds},
                      {"compare", c.comparison == Comparison::Trim ? "trim" : "exact"},
                      {"seed", static_cast<int64_t>(c.seed)},
                      {"points", static_cast<int64_t>(c.points)}};
    // Written only when set: a case table without the key is a visible case.
    if (c.hidden)
        table.insert("hidden", true);
    return table;
}

} // namespace

std::string taskFileText(const Task& task) {
    toml::array cases;
    for (const TaskCase& c : task.cases)
        cases.push_back(caseTable(c));
    const toml::table document{{"title", task.title}, {"case", std::move(cases)}};
    std::ostringstream text;
    text << toml::toml_formatter(document) << '\n';
    return text.str();
}

Task pupilsCopy(const Task& task) {
    Task copy{task.title, {}};
    // Keeps the remaining cases in their order; the source task is untouched.
    std::copy_if(task.cases.begin(), task.cases.end(), std::back_inserter(copy.cases),
                 [](const TaskCase& c) { return !c.hidden; });
    return copy;
}

} // namespace zuro
