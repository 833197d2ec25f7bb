#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// How a case's expected output is compared with the output area.
enum class Comparison {
    Exact, // line for line, byte for byte
    Trim,  // trailing blanks of each line and trailing empty lines do not count
};

// One run of a submission: its answers, its expected output and its limits. Texts are
// UTF-8, as the task file holds them.
struct TaskCase {
    std::string name;
    std::vector<std::string> input;  // one answer per input request, in order
    std::vector<std::string> output; // the output area at the end, without the end message
    uint64_t steps = 0;
    double seconds = 0;
    Comparison comparison = Comparison::Exact;
    uint32_t seed = 0;
    uint32_t points = 1; // what passing it is worth in the gradebook
    // The pupil's own check shows only the case's name and whether it passed; the
    // teacher's reports show everything.
    bool hidden = false;
};

struct Task {
    std::string title;
    std::vector<TaskCase> cases;
};

inline constexpr uint64_t kDefaultCaseSteps = 1'000'000;
inline constexpr double kDefaultCaseSeconds = 10;
// The longest time limit a case may have: one day. Longer ones are no limit a class needs,
// and far longer ones would not fit the clock.
inline constexpr double kMostCaseSeconds = 86'400;

// A number of seconds as messages show it: "0.05", "86400".
std::string secondsText(double seconds);
inline constexpr uint32_t kDefaultCaseSeed = 1; // so that "РАЗ" draws the same every time
inline constexpr uint32_t kMostCasePoints = 1'000'000;

// A task file is a few kilobytes; anything larger than this is not one.
inline constexpr std::size_t kTaskFileCapacity = 16u * 1024 * 1024;

// Keys and values nest at most this deep: a real task nests three levels, and the TOML
// parser recurses once per level.
inline constexpr int kDeepestNesting = 32;

// Everything wrong with a task file, each at its line (1-based), in line order.
class TaskFileError : public std::runtime_error {
public:
    struct Problem {
        int line = 0;
        std::string message;
    };

    explicit TaskFileError(std::vector<Problem> problems);

    const std::vector<Problem>& problems() const { return problems_; }

private:
    std::vector<Problem> problems_;
};

// The task a TOML text describes. `path` names it in messages; its stem is the title when
// the text has none. Throws TaskFileError.
Task parseTask(std::string_view text, const std::string& path);

// Reads and parses a task file. Throws TaskFileError, also for a file that cannot be read,
// is not a regular file or is larger than kTaskFileCapacity (at line 0).
Task readTaskFile(const std::string& path);

// A problem of a task file as it is told: "FILE:LINE: message", or "FILE: message" for the
// file as a whole. A command-line tool names itself before the latter, as before its other
// messages: "zuro-run: FILE: message".
std::string taskFileProblem(const TaskFileError::Problem& problem, const std::string& file,
                            std::string_view program = {});

// Every problem of the task file so told, one a line.
std::string taskFileProblems(const TaskFileError& error, const std::string& file);

} // namespace zuro
