#pragma once

// What a checked case and a checked submission come to, in Russian, for the pupil and the
// teacher: the check window, the page and zuro-run --feedback show these same texts. No
// threads and no files here: the page builds it too.

#include "case_result.h"
#include "task_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

enum class FeedbackView {
    Pupil,   // a hidden case shows only its name and whether it passed
    Teacher, // every case shows everything
};

// "пройден", "неверный вывод", "ошибка", "предел шагов", "предел времени",
// "не хватило ответов", "файл не проверен".
std::string_view statusInRussian(CaseStatus status);

// What a hidden case that failed shows the pupil.
inline constexpr std::string_view kFailedInRussian = "не пройден";

// The line with its blanks made visible: a space as «·», a tab as «→», another control
// character as its picture (␀, ␛...).
std::string withVisibleBlanks(std::string_view line);

// What stands for a line the output or the expected output does not have.
inline constexpr std::string_view kNoLineInRussian = "(строки нет)";

// A side of the difference as the pupil reads it: the line in «», or kNoLineInRussian.
std::string shownLine(const std::optional<std::string>& line);

struct CaseFeedback {
    std::string name;
    bool passed = false;
    // Details withheld: the pupil's view of a hidden case. Then only `name`, `passed`,
    // `status` ("пройден" or "не пройден") and `points` are filled.
    bool withheld = false;
    std::string status;  // in Russian
    uint32_t points = 0; // what passing the case is worth
    // The first output line that differs, when the output differs: its number (1-based)
    // and both sides with blanks made visible, a missing line as nullopt (shown as
    // kNoLineInRussian).
    std::optional<std::size_t> differenceLine;
    std::optional<std::string> expected;
    std::optional<std::string> got;
    // The program line the run went wrong on, when there is one.
    std::optional<int32_t> programLine;
    // What went wrong ("строка 3: деление на ноль"), and a plain hint on what to mend
    // ("лишний пробел в конце строки"); empty for a case that passed, the hint also when
    // the difference says all there is.
    std::string explanation;
    std::string hint;
    // What else the pupil should know about the case: answers it gives that the program
    // never asked for.
    std::vector<std::string> notes;
};

CaseFeedback caseFeedback(const TaskCase& taskCase, const CaseResult& result, FeedbackView view);

struct SubmissionFeedback {
    std::string title; // the task's
    std::string file;
    int passed = 0;
    std::size_t total = 0;
    uint64_t points = 0;
    uint64_t mostPoints = 0;
    std::vector<std::string> notes; // on the file, in Russian
    std::vector<CaseFeedback> cases;
};

SubmissionFeedback submissionFeedback(const Task& task, const SubmissionResult& submission,
                                      FeedbackView view);

// The feedback as one text, each case with its status and, when it failed, its difference,
// explanation and hint: what zuro-run --feedback writes for a pupil.
std::string feedbackText(const SubmissionFeedback& feedback);

} // namespace zuro
