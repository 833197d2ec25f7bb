/*
 * Reads a task written in TOML and turns it into a Task, or throws a TaskFileError with problems
 * and their lines. readTaskFile opens the file, bounds its size and hands the text to parseTask,
 * which scans the nesting, runs the toml++ parser and then checks the keys with a Reader. Nesting
 * that is too deep or broken syntax ends the work with one problem, while wrong keys and values
 * are collected and thrown together. The task's own settings are read before the cases, because
 * each case starts from a copy of them.
 */
#include "task_file.h"

#include "cp1251.h"
#include "error.h"
#include "integer_text.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace zuro {

// what() gives only the first message; the full list is in problems(). The base class is
// initialised before the member, so front() is read before the vector is moved away.
TaskFileError::TaskFileError(std::vector<Problem> problems)
    : std::runtime_error(problems.empty() ? std::string() : problems.front().message),
      problems_(std::move(problems)) {}

namespace {

int lineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// The words end the sentence "must be ..., not ...", so each one carries its article.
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
    // These defaults hold when neither the task nor the case sets the key.
    uint64_t steps = kDefaultCaseSteps;
    double seconds = kDefaultCaseSeconds;
    Comparison comparison = Comparison::Exact;
    uint32_t seed = kDefaultCaseSeed;
};

// Reads typed values, collecting a problem for each one of the wrong kind.
class Reader {
public:
    // In the order found, which need not be the order of lines; parseTask sorts them. A single
    // entry is enough to keep the Task from being returned.
    std::vector<TaskFileError::Problem> problems;

    void problem(int line, std::string message) { problems.push_back({line, std::move(message)}); }

    // Gives messages such as: 'title' must be a string, not a whole number.
    void wrongType(const toml::node& node, std::string_view key, std::string_view wanted) {
        problem(lineOf(node), "'" + std::string(key) + "' must be " + std::string(wanted) +
                                  ", not " + typeName(node));
    }

    // An empty result means that the problem has been noted already, so callers just keep the
    // value they had. The readers below follow the same rule.
    std::optional<std::string> text(const toml::node& node, std::string_view key) {
        if (const auto* value = node.as_string())
            return value->get();
        wrongType(node, key, "a string");
        return std::nullopt;
    }

    // A string that holds more than blanks.
    std::optional<std::string> nonBlankText(const toml::node& node, std::string_view key,
                                            std::string_view why) {
        // text() notes a wrong type itself, so only a string that was really read is tested for
        // blanks here; an empty string fails the test too.
        std::optional<std::string> value = text(node, key);
        if (value && value->find_first_not_of(" \t\r\n\v\f") == std::string::npos) {
            problem(lineOf(node), "'" + std::string(key) +
                                      "' must not be empty or only blanks: " + std::string(why));
            return std::nullopt;
        }
        return value;
    }

    // An array of strings: the answers or the expected lines. Each must be a line a program
    // can read or print: Windows-1251 has its characters, and an answer is an integer as
    // the language reads one (or empty, which answers 0).
    std::optional<std::vector<std::string>> lines(const toml::node& node, std::string_view key) {
        const auto* array = node.as_array();
        if (!array) {
            wrongType(node, key, "an array of strings");
            return std::nullopt;
        }
        std::vector<std::string> result;
        // After a bad element the loop goes on, so each one gets its own problem with its own
        // line. The list is then withheld as a whole, since a shortened one would shift the
        // answers or the expected lines.
        bool complete = true;
        for (const toml::node& element : *array) {
            if (const auto* value = element.as_string()) {
                if (!lineProblem(element, key, value->get()))
                    result.push_back(value->get());
                else
                    complete = false;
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

    // Whether the line a program reads or prints cannot be that, with the problem noted.
    bool lineProblem(const toml::node& element, std::string_view key, const std::string& line) {
        // Converts there and back: a character without a place in Windows-1251 does not return as
        // it was, so the texts differ.
        const std::string bytes = utf8ToCp1251(line);
        if (cp1251ToUtf8(bytes) != line) {
            problem(lineOf(element), "\"" + line + "\" in '" + std::string(key) +
                                         "' holds a character that Windows-1251 lacks, so no "
                                         "ЗУРО program can " +
                                         (key == "input" ? "read" : "print") + " it");
            return true;
        }
        // Expected lines may hold any text. An empty answer is let through before the conversion
        // to an integer, which is meant for answers with something in them.
        if (key != "input" || bytes.empty())
            return false;
        // Only whether the conversion throws matters here; the number itself is dropped.
        try {
            textToInteger(bytes);
            return false;
        } catch (const ZuroError&) {
            problem(lineOf(element),
                    "the answer \"" + line +
                        "\" is no integer a program can read: write digits with an optional sign "
                        "in front and nothing after them (\"42\", \"-5\", \"$1F\")");
            return true;
        }
    }

    // A key of Settings; false when the key is none of them.
    bool setting(const toml::node& node, std::string_view key, Settings& settings) {
        // A known key returns true even when its value is bad: otherwise the caller would report
        // it as unknown as well. The setting then keeps its earlier value.
        if (key == "steps") {
            if (const auto* value = node.as_integer()) {
                // Tested while the value is still signed, since the cast would turn -1 into a huge
                // number of steps.
                if (value->get() < 1)
                    problem(lineOf(node), "'steps' must be at least 1: no program ends in 0 "
                                          "steps");
                else
                    settings.steps = static_cast<uint64_t>(value->get());
            } else {
                wrongType(node, key, "a whole number");
            }
        } else if (key == "seconds") {
            // TOML tells 2 from 2.0 by type, so both kinds are accepted and brought to one. nan
            // has to be tested before the bounds, because every comparison with it is false and it
            // would pass them both.
            std::optional<double> seconds;
            if (const auto* whole = node.as_integer())
                seconds = static_cast<double>(whole->get());
            else if (const auto* fraction = node.as_floating_point())
                seconds = fraction->get();
            if (!seconds)
                wrongType(node, key, "a number of seconds");
            else if (std::isnan(*seconds))
                problem(lineOf(node),
                        "'seconds' must be a number of seconds, not nan (not a number)");
            else if (*seconds < 0)
                problem(lineOf(node), "'seconds' must not be negative");
            else if (*seconds > kMostCaseSeconds)
                problem(lineOf(node), "'seconds' must be at most 86400 (one day), not " +
                                          (std::isinf(*seconds) ? std::string("infinite")
                                                                : secondsText(*seconds)));
            else
                settings.seconds = *seconds + 0.0; // a negative zero is 0 s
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
                // The range is checked before the cast, which would turn 4294967296 into 0 without
                // a word.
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

    // Reads one case on top of a copy of the task's settings, so what a case changes does not
    // reach the next one. The case is added even if it has problems, because parseTask throws the
    // whole task away then.
    void readCase(const toml::table& table, int number, const Settings& taskSettings,
                  std::vector<TaskCase>& cases) {
        Settings settings = taskSettings;
        TaskCase result;
        // Stands in when there is no usable name: the third case is "case 3".
        result.name = "case " + std::to_string(number);
        bool hasOutput = false;
        for (auto&& [key, node] : table) {
            const std::string_view name = key.str();
            if (name == "name") {
                if (auto value = nonBlankText(node, name, "reports tell cases by their names"))
                    result.name = std::move(*value);
            } else if (name == "input") {
                if (auto value = lines(node, name))
                    result.input = std::move(*value);
            } else if (name == "output") {
                // Set before the value is read, so an 'output' of the wrong type is not reported
                // as missing too.
                hasOutput = true;
                if (auto value = lines(node, name))
                    result.output = std::move(*value);
            } else if (name == "points") {
                // A wrong type and a number out of range share one message, and the case keeps its
                // earlier points.
                const auto* value = node.as_integer();
                if (!value || value->get() < 0 || value->get() > kMostCasePoints)
                    problem(lineOf(node), "'points' must be a whole number from 0 to " +
                                              std::to_string(kMostCasePoints));
                else
                    result.points = static_cast<uint32_t>(value->get());
            } else if (name == "hidden") {
                if (const auto* value = node.as_boolean())
                    result.hidden = value->get();
                else
                    problem(lineOf(node), "'hidden' must be true or false");
            } else if (!setting(node, name, settings)) {
                problem(static_cast<int>(key.source().begin.line),
                        "unknown key '" + std::string(name) + "' in a [[case]]");
            }
        }
        if (!hasOutput)
            problem(lineOf(table), "this [[case]] has no 'output'");
        // emplace leaves an existing entry alone and so hands back the line of the first case with
        // that name. The check waits until all keys are read, because only then is the name final.
        // Names given by default count too: a first case called "case 2" clashes with a second one
        // that has no name.
        if (const auto [earlier, fresh] = caseNames.emplace(result.name, lineOf(table)); !fresh)
            problem(lineOf(table),
                    "the case name \"" + result.name + "\" is taken by the [[case]] at line " +
                        std::to_string(earlier->second) + ": reports tell cases by their names");
        // Copied after the loop, when every key of the case has had its chance to change them.
        result.steps = settings.steps;
        result.seconds = settings.seconds;
        result.comparison = settings.comparison;
        result.seed = settings.seed;
        cases.push_back(std::move(result));
    }

private:
    std::map<std::string, int> caseNames; // the line of each name's first case
};

constexpr std::string_view kCasesAreTables =
    "'case' must be an array of tables: write each case under its own [[case]]";

// Finds the first line where keys and values nest deeper than kDeepestNesting: each part
// of a dotted key, each [[header]] part, each array and inline table is one level. Strings
// and comments are stepped over; anything malformed is left to the parser.
class NestingScanner {
public:
    // Keeps only a view, so the text must outlive the scanner. The position moves on and is not
    // reset, so one scanner serves for one scan.
    explicit NestingScanner(std::string_view text) : text_(text) {}

    // Follows just enough of the syntax to know whether it stands in a key or a value, since a dot
    // is a level only in a key: a.b counts 2, but the dot in x = 1.5 counts nothing. In x = [[1]]
    // the key is at level 1, the first bracket at 2 and the second at 3. Returns the line, counted
    // from 1, or nothing when the limit is kept.
    std::optional<int> tooDeepAt() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"' || c == '\'') {
                skipString(c);
                continue;
            }
            ++at_;
            if (c == '\n') {
                ++line_;
                // Inside an open array a new line is still part of the value, so no key starts
                // there.
                if (levels_.empty())
                    startKey();
            } else if (c == '#') {
                // Stops at the line feed and not after it, so that the next round counts the line;
                // without one, min turns npos into the end of the text.
                at_ = std::min(text_.find('\n', at_), text_.size());
            } else if (c == '[' && levels_.empty() && inKey_) {
                // A [header] or [[header]]: its dots count as those of a key.
            } else if (c == '[' || c == '{') {
                // Remembers the level together with the kind of bracket: after { comes a key,
                // after [ a value.
                levels_.push_back({depth() + keyParts_ + 1, c == '{'});
                keyParts_ = 0;
                inKey_ = c == '{';
            } else if ((c == ']' || c == '}') && !levels_.empty()) {
                // A value has just ended, so dots stay uncounted until a comma in an inline table
                // or a new line starts the next key.
                levels_.pop_back();
                inKey_ = false;
            } else if (c == '=') {
                inKey_ = false;
                keyParts_ = 0;
            } else if (c == ',' && !levels_.empty() && levels_.back().table) {
                // In an array a comma leads to another value, so only an inline table starts a key
                // here.
                startKey();
            } else if (c == '.' && inKey_) {
                ++keyParts_;
            }
            if (depth() + keyParts_ > kDeepestNesting)
                return line_;
        }
        return std::nullopt;
    }

private:
    struct Level {
        int depth = 0;
        bool table = false; // an inline table, whose entries are keys; else an array
    };

    // Outside all brackets a key stands at level 1.
    int depth() const { return levels_.empty() ? 1 : levels_.back().depth; }

    void startKey() {
        inKey_ = true;
        keyParts_ = 0;
    }

    // Starts on the opening quote and ends just past the closing one, so that brackets, dots and #
    // inside a string are not taken for syntax.
    void skipString(char quote) {
        const std::string triple(3, quote);
        const bool multiLine = text_.substr(at_, 3) == triple;
        at_ += multiLine ? 3 : 1;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // Only double-quoted strings have escapes: the backslash takes the next character
            // along, so \" does not close the string. Between single quotes a backslash is an
            // ordinary character.
            if (c == '\\' && quote == '"') {
                at_ += 2;
                continue;
            }
            if (c == '\n') {
                // The line feed is not consumed, so tooDeepAt counts it.
                if (!multiLine)
                    return; // an unterminated string: the parser says so
                ++line_;
            }
            if (c == quote && (!multiLine || text_.substr(at_, 3) == triple)) {
                at_ += multiLine ? 3 : 1;
                return;
            }
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::vector<Level> levels_; // the open arrays and inline tables
    int keyParts_ = 0;
    // True from the start, because a document opens where a key may stand.
    bool inKey_ = true;
};

// The parser's own words where they do not say what to fix.
std::string plainWords(std::string_view description) {
    // Looks for pieces of toml++'s own wording, so these have to be compared again when that
    // library changes. A description that matches none is passed on as it is.
    const auto says = [description](std::string_view piece) {
        return description.find(piece) != std::string_view::npos;
    };
    if (says("parsing string") && (says("control characters") || says("end-of-file")))
        return "a string is not closed: end it with \" on the same line, or write text over "
               "several lines between \"\"\" and \"\"\"";
    if (says("expected 'nan'") || says("expected 'inf'"))
        return "a number is misspelt: write it as 5, 0.5 or 1e3 (TOML writes nan and inf in "
               "small letters)";
    if (says("nested"))
        return "arrays or tables nest too deeply";
    return std::string(description);
}

} // namespace

// The stream's default form has up to six significant digits and no trailing zeros: 2.5 gives
// "2.5" and 10 gives "10".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

Task parseTask(std::string_view text, const std::string& path) {
    // Comes before the parser, so a text that is too deep does not reach it.
    if (const std::optional<int> line = NestingScanner(text).tooDeepAt())
        throw TaskFileError(
            {{*line, "keys and values nest deeper than " + std::to_string(kDeepestNesting) +
                         " levels: a task needs three"}});
    toml::table document;
    // toml++ gives up at the first syntax error, so there is one problem to report and no document
    // to check further.
    try {
        document = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& error) {
        throw TaskFileError(
            {{static_cast<int>(error.source().begin.line), plainWords(error.description())}});
    }

    Reader reader;
    Task task;
    // Used unless the file sets a title: "tasks/sum.toml" gives "sum".
    task.title = std::filesystem::path(path).stem().string();
    // The task's settings are the cases' defaults, whatever the order of the keys.
    Settings settings;
    for (auto&& [key, node] : document) {
        const std::string_view name = key.str();
        if (name == "title") {
            if (auto value = reader.nonBlankText(node, name, "reports name the task by it"))
                task.title = std::move(*value);
        } else if (name != "case" && !reader.setting(node, name, settings)) {
            reader.problem(static_cast<int>(key.source().begin.line),
                           "unknown key '" + std::string(name) + "'");
        }
    }
    // A missing key, an empty array and a value of another kind each get their own message. A
    // single [case] header makes a table and not an array, and so ends in the last of these.
    if (const toml::node* cases = document.get("case")) {
        if (const auto* array = cases->as_array(); array && array->empty()) {
            reader.problem(lineOf(*cases), "'case' holds no case: write each case under its "
                                           "own [[case]]");
        } else if (array) {
            // Counts only the elements that are tables; the number gives unnamed cases their
            // names.
            int number = 0;
            for (const toml::node& element : *array) {
                if (const auto* table = element.as_table())
                    reader.readCase(*table, ++number, settings, task.cases);
                else
                    reader.problem(lineOf(element), std::string(kCasesAreTables));
            }
        } else {
            reader.problem(lineOf(*cases), std::string(kCasesAreTables));
        }
    } else {
        reader.problem(1, "the task has no [[case]]");
    }

    if (!reader.problems.empty()) {
        // toml++ hands out keys sorted by name and not by place, so the problems are put into the
        // order of the file here. A stable sort keeps those of one line in the order found.
        std::stable_sort(reader.problems.begin(), reader.problems.end(),
                         [](const auto& a, const auto& b) { return a.line < b.line; });
        throw TaskFileError(std::move(reader.problems));
    }
    return task;
}

namespace {

[[noreturn]] void cannotRead(std::string_view reason) {
    throw TaskFileError({{0, "cannot read the task file: " + std::string(reason)}});
}

// Owns the descriptor and closes it on every way out, also when cannotRead throws. Copying is
// ruled out, since two owners would close the same descriptor twice.
class TaskDescriptor {
public:
    explicit TaskDescriptor(const std::string& path)
        // Opened without waiting, so that a named pipe cannot hang the check.
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        // errno must be read at once, before another call can change it. When a constructor
        // throws, the destructor does not run, so close() does not see the -1.
        if (fd_ < 0)
            cannotRead(std::strerror(errno));
    }
    TaskDescriptor(const TaskDescriptor&) = delete;
    TaskDescriptor& operator=(const TaskDescriptor&) = delete;
    ~TaskDescriptor() { ::close(fd_); }

    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

Task readTaskFile(const std::string& path) {
    const TaskDescriptor file(path);
    // Asks the open descriptor and not the path, so what is checked is the very file that is read.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        cannotRead(std::strerror(errno));
    // Tested apart from the other kinds to give the system's own words for a directory.
    if (S_ISDIR(status.st_mode))
        cannotRead(std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode))
        cannotRead("not a regular file");
    if (static_cast<uint64_t>(status.st_size) > kTaskFileCapacity)
        cannotRead("larger than 16 MiB, which no task is");
    // Read up to one byte past the bound, in case the file grew since fstat.
    std::string text(std::min<std::size_t>(status.st_size, kTaskFileCapacity) + 1, '\0');
    std::size_t used = 0;
    // read() may deliver less than asked, so it is repeated until the buffer is full or 0 marks
    // the end of the file. A call broken off by a signal is simply made again.
    while (used < text.size()) {
        const ssize_t got = ::read(file.get(), text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotRead(std::strerror(errno));
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    // Only a file that grew after fstat can get here, by filling the one byte beyond the bound.
    if (used > kTaskFileCapacity)
        cannotRead("larger than 16 MiB, which no task is");
    // Cuts off the unused zero bytes, which the parser would otherwise take for part of the text.
    text.resize(used);
    return parseTask(text, path);
}

std::string taskFileProblem(const TaskFileError::Problem& problem, const std::string& file,
                            std::string_view program) {
    std::string text;
    if (problem.line == 0 && !program.empty())
        text += std::string(program) + ": ";
    text += file;
    if (problem.line != 0)
        text += ':' + std::to_string(problem.line);
    return text + ": " + problem.message;
}

// One problem per line, with no line feed after the last, so the caller ends the output itself.
std::string taskFileProblems(const TaskFileError& error, const std::string& file) {
    std::string text;
    for (const TaskFileError::Problem& problem : error.problems()) {
        if (!text.empty())
            text += '\n';
        text += taskFileProblem(problem, file);
    }
    return text;
}

} // namespace zuro
