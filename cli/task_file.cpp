/*
 * Turns a TOML task file into a Task, or throws a TaskFileError that lists what is wrong with it.
 * readTaskFile loads the bytes and parseTask does the rest: the top-level settings are read first,
 * then each [[case]] starts from a copy of them. A Reader gathers problems and carries on, so one
 * run can show several mistakes, while an unreadable file or a TOML syntax error ends the work at
 * once. A Task is returned only when no problem was recorded.
 */
#include "task_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace zuro {

// The base class is initialised before problems_, so the first message is copied before the list
// is moved away. what() therefore gives that message without its line, or an empty text for an
// empty list.
TaskFileError::TaskFileError(std::vector<Problem> problems)
    : std::runtime_error(problems.empty() ? std::string() : problems.front().message),
      problems_(std::move(problems)) {}

namespace {

int lineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// The names are phrased to end a sentence such as "'steps' must be a whole number, not a string".
const char* typeName(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::string:
        return "a string";
    case toml::node_type::integer:
        return "a whole number";
    case toml::node_type::floating_point:
        return "a number with a fraction";
    case toml::node_type::boolean:
        return "true or false";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time:
        return "a date or time";
    case toml::node_type::array:
        return "an array";
    case toml::node_type::table:
        return "a table";
    default:
        return "nothing";
    }
}

// The limits and the comparison: set for the whole task, and changed for one case.
struct Settings {
    // These values apply when neither the task nor the case sets the key.
    uint64_t steps = kDefaultCaseSteps;
    double seconds = kDefaultCaseSeconds;
    Comparison comparison = Comparison::Exact;
    uint32_t seed = kDefaultCaseSeed;
};

// Reads typed values, collecting a problem for each one of the wrong kind.
class Reader {
public:
    std::vector<TaskFileError::Problem> problems;

    void problem(int line, std::string message) { problems.push_back({line, std::move(message)}); }

    // The problem is placed at the line of the value, not of the key.
    void wrongType(const toml::node& node, std::string_view key, std::string_view wanted) {
        problem(lineOf(node), "'" + std::string(key) + "' must be " + std::string(wanted) +
                                  ", not " + typeName(node));
    }

    // On a wrong type the problem is recorded before nullopt is returned, so callers simply keep
    // their default and need not report anything.
    std::optional<std::string> text(const toml::node& node, std::string_view key) {
        if (const auto* value = node.as_string())
            return value->get();
        wrongType(node, key, "a string");
        return std::nullopt;
    }

    // An array of strings: the answers or the expected lines.
    std::optional<std::vector<std::string>> lines(const toml::node& node, std::string_view key) {
        const auto* array = node.as_array();
        if (!array) {
            wrongType(node, key, "an array of strings");
            return std::nullopt;
        }
        std::vector<std::string> result;
        // The loop goes on after a bad element so that each one is reported with its own line. A
        // partial list is then withheld, since dropped elements would shift the remaining lines.
        bool complete = true;
        for (const toml::node& element : *array) {
            if (const auto* value = element.as_string()) {
                result.push_back(value->get());
            } else {
                problem(lineOf(element), "every element of '" + std::string(key) +
                                             "' must be a string, not " + typeName(element) +
                                             " (write \"42\", not 42)");
                complete = false;
            }
        }
        if (!complete)
            return std::nullopt;
        return result;
    }

    // A key of Settings; false when the key is none of them.
    bool setting(const toml::node& node, std::string_view key, Settings& settings) {
        // The result says whether the key is known, not whether its value is good. A known key
        // with a bad value records its problem, leaves the setting unchanged and still returns
        // true; otherwise the caller would also report it as unknown.
        if (key == "steps") {
            if (const auto* value = node.as_integer()) {
                // Checked before the cast, because -1 would turn into the largest uint64_t and in
                // effect lift the limit.
                if (value->get() < 0)
                    problem(lineOf(node), "'steps' must not be negative");
                else
                    settings.steps = static_cast<uint64_t>(value->get());
            } else {
                wrongType(node, key, "a whole number");
            }
        } else if (key == "seconds") {
            std::optional<double> seconds;
            // TOML keeps 2 and 2.0 apart as types, so both are accepted here.
            if (const auto* whole = node.as_integer())
                seconds = static_cast<double>(whole->get());
            else if (const auto* fraction = node.as_floating_point())
                seconds = fraction->get();
            // NaN needs its own test: it compares false with everything, so the check for negative
            // values would let it through.
            if (!seconds || std::isnan(*seconds))
                wrongType(node, key, "a number of seconds");
            else if (*seconds < 0)
                problem(lineOf(node), "'seconds' must not be negative");
            else
                settings.seconds = *seconds;
        } else if (key == "compare") {
            if (const std::optional<std::string> name = text(node, key)) {
                if (*name == "exact")
                    settings.comparison = Comparison::Exact;
                else if (*name == "trim")
                    settings.comparison = Comparison::Trim;
                else
                    problem(lineOf(node),
                            "'compare' must be \"exact\" or \"trim\", not \"" + *name + "\"");
            }
        } else if (key == "seed") {
            if (const auto* value = node.as_integer()) {
                // The range is checked on the 64-bit value, since the cast would wrap 4294967296
                // to 0 without notice.
                if (value->get() < 0 || value->get() > UINT32_MAX)
                    problem(lineOf(node), "'seed' must be from 0 to 4294967295");
                else
                    settings.seed = static_cast<uint32_t>(value->get());
            } else {
                wrongType(node, key, "a whole number");
            }
        } else {
            return false;
        }
        return true;
    }

    void readCase(const toml::table& table, int number, const Settings& taskSettings,
                  std::vector<TaskCase>& cases) {
        // A copy, so that what one case changes does not reach the next. With steps = 100 in the
        // task and steps = 5 in the first case, the second case has 100 again.
        Settings settings = taskSettings;
        TaskCase result;
        result.name = "case " + std::to_string(number);
        bool hasOutput = false;
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "name") {
                if (auto value = text(node, name))
                    result.name = std::move(*value);
            } else if (name == "input") {
                if (auto value = lines(node, name))
                    result.input = std::move(*value);
            } else if (name == "output") {
                // Set even when the value turns out to have the wrong type, so that mistake is
                // reported once and not also as a missing output. An empty array counts as present
                // and means that no output is expected.
                hasOutput = true;
                if (auto value = lines(node, name))
                    result.output = std::move(*value);
            } else if (!setting(node, name, settings)) {
                problem(static_cast<int>(key.source().begin.line),
                        "unknown key '" + std::string(name) + "' in a [[case]]");
            }
        }
        if (!hasOutput)
            problem(lineOf(table), "this [[case]] has no 'output'");
        // Copied after the loop, when all keys of the case have been seen, so their order does not
        // matter.
        result.steps = settings.steps;
        result.seconds = settings.seconds;
        result.comparison = settings.comparison;
        result.seed = settings.seed;
        // A case with problems is added too; that does no harm, because parseTask throws before
        // such a task is returned.
        cases.push_back(std::move(result));
    }
};

constexpr std::string_view kCasesAreTables =
    "'case' must be an array of tables: write each case under its own [[case]]";

} // namespace

Task parseTask(std::string_view text, const std::string& path) {
    toml::table document;
    try {
        document = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& error) {
        // Without a parsed document there is nothing further to check, so a syntax error is the
        // only problem in its list.
        throw TaskFileError(
            {{static_cast<int>(error.source().begin.line), std::string(error.description())}});
    }

    Reader reader;
    Task task;
    // The default title is the file name without folder and extension: "tasks/sum.toml" gives
    // "sum".
    task.title = std::filesystem::path(path).stem().string();
    // The task's settings are the cases' defaults, whatever the order of the keys.
    Settings settings;
    for (auto&& [key, node] : document) {
        const std::string_view name = key.str();
        if (name == "title") {
            if (auto value = reader.text(node, name))
                task.title = std::move(*value);
        } else if (name != "case" && !reader.setting(node, name, settings)) {
            reader.problem(static_cast<int>(key.source().begin.line),
                           "unknown key '" + std::string(name) + "'");
        }
    }
    // Cases wait until the loop above has finished, because readCase copies the settings as they
    // stand at that moment.
    if (const toml::node* cases = document.get("case")) {
        if (const auto* array = cases->as_array()) {
            int number = 0;
            for (const toml::node& element : *array) {
                // Only tables are numbered, so the default names "case 1", "case 2" follow the
                // order of the cases in the file.
                if (const auto* table = element.as_table())
                    reader.readCase(*table, ++number, settings, task.cases);
                else
                    reader.problem(lineOf(element), std::string(kCasesAreTables));
            }
        } else {
            // Reached, for example, by a single [case] header, which TOML reads as a table and not
            // as an array of tables.
            reader.problem(lineOf(*cases), std::string(kCasesAreTables));
        }
    } else {
        reader.problem(1, "the task has no [[case]]");
    }

    if (!reader.problems.empty()) {
        // Problems are found in the order of reading, top-level keys before cases, wherever they
        // stand in the file. Sorting puts them in file order, and a stable sort keeps those of one
        // line as they were found.
        std::stable_sort(reader.problems.begin(), reader.problems.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        throw TaskFileError(std::move(reader.problems));
    }
    return task;
}

Task readTaskFile(const std::string& path) {
    if (std::filesystem::is_directory(path))
        throw TaskFileError({{0, "cannot read the task file: Is a directory"}});
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        throw TaskFileError(
            {{0, std::string("cannot read the task file: ") + std::strerror(errno)}});
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw TaskFileError(
            {{0, std::string("cannot read the task file: ") + std::strerror(errno)}});
    return parseTask(text, path);
}

} // namespace zuro
