#pragma once

#include "task_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

struct Machine;

// How one case of one submission went. A case has exactly one status; when several things
// went wrong, the submission cannot be opened comes first, then a failed step or rejected
// answer (the first one is what the pupil has to mend), then what stopped the run, then a
// wrong output.
enum class CaseStatus {
    Pass,
    Wrong,      // the run ended normally, but the output area differs
    Error,      // a step failed or an answer was rejected
    Steps,      // the step limit stopped the run
    Time,       // the wall-clock limit stopped the run
    Input,      // an input request found no answer left
    Unreadable, // the submission cannot be opened
};

// "pass", "wrong", "error", "steps", "time", "input", "unreadable".
std::string_view statusName(CaseStatus status);

struct CaseResult {
    CaseStatus status = CaseStatus::Pass;
    uint64_t steps = 0;
    double seconds = 0;
    // The output area at the end, UTF-8: its first lines only, up to 100 beyond the expected
    // ones, which still show where it differs.
    std::vector<std::string> output;
    // What went wrong, and the program line it went wrong on, when there is one: the first
    // failure, the line that stopped the run or the input request left without an answer.
    std::optional<std::string> message;
    std::optional<int32_t> line;
};

struct SubmissionResult {
    std::string file;
    std::vector<CaseResult> cases;

    int passed() const;
};

// The first line where the output differs from the expected lines under the comparison:
// its number (1-based) and both sides, a missing line as nullopt.
struct Difference {
    std::size_t line = 0;
    std::optional<std::string> expected;
    std::optional<std::string> got;
};
std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison);

// One case on the machine, made fresh first: cells and store lines as at process start.
// `program` holds the submission's lines in Windows-1251.
CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase);

// Every case of the task on one submission file.
SubmissionResult checkSubmission(Machine& machine, const Task& task, const std::string& file);

// Every submission, `jobs` at a time; the results stand in the order of `files`.
std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<std::string>& files, unsigned jobs);

// The submissions the arguments stand for: a file for itself, a folder for its *.ZUR files
// (the extension in either case) in name order. Throws std::runtime_error for a folder that
// holds none.
std::vector<std::string> expandSubmissions(const std::vector<std::string>& arguments);

} // namespace zuro
