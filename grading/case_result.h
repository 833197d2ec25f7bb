#pragma once

// What checking a submission comes to, apart from how the cases are run: the check, the
// reports and the feedback share it, and the page builds it too.

#include "difference.h"
#include "notes.h"
#include "task_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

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

// Lines of the output area a case keeps beyond the expected ones: enough to show where and
// how it differs, while a batch of endless printing loops does not keep millions of lines.
inline constexpr std::size_t kLinesKeptBeyondExpected = 100;

struct CaseResult {
    CaseStatus status = CaseStatus::Pass;
    uint64_t steps = 0;
    double seconds = 0;
    // The output area at the end, UTF-8: its first lines only, up to
    // kLinesKeptBeyondExpected beyond the expected ones, which still show where it differs.
    std::vector<std::string> output;
    // The lines the output area held at the end, the ones not kept counted too.
    uint64_t outputLines = 0;
    // Whether a line not kept holds more than blanks: then under "trim" the output is
    // longer than the kept lines show, even where they end in empty lines.
    bool nonBlankLinesCut = false;
    // What went wrong, and the program line it went wrong on, when there is one: the first
    // failure, the line that stopped the run or the input request left without an answer.
    std::optional<std::string> message;
    std::optional<int32_t> line;
    // The answers the program asked for, of those the case gives.
    std::size_t answersAsked = 0;
    // The prompt of the input request left without an answer (status Input), UTF-8.
    std::string prompt;
};

struct SubmissionResult {
    std::string file;
    std::vector<CaseResult> cases;
    // What the teacher and the pupil should know about the file beside its cases.
    std::vector<FileNote> notes;

    int passed() const;
};

// The points of the cases a submission passed, and the most a submission can get.
uint64_t pointsOf(const Task& task, const SubmissionResult& submission);
uint64_t mostPoints(const Task& task);

} // namespace zuro
