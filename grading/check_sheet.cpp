/*
 * Turns a check, running or finished, into what a window shows: checkSheet gathers the data, and
 * the text functions format it without going back to the check. A sheet may be taken midway, when
 * there are fewer results than cases; the rows left over then carry only a name and points.
 * Results pair with cases by index, so both lists must keep the same order.
 */
#include "check_sheet.h"

namespace zuro {

CheckSheet checkSheet(const PupilCheck& check) {
    const Task& task = check.task();
    const std::vector<CaseResult>& results = check.results();
    CheckSheet sheet;
    sheet.title = task.title;
    sheet.mostPoints = mostPoints(task);
    sheet.finished = check.finished();
    for (std::size_t i = 0; i < task.cases.size(); ++i) {
        const TaskCase& taskCase = task.cases[i];
        CheckSheet::Row row;
        if (i < results.size()) {
            row.done = true;
            row.feedback = caseFeedback(taskCase, results[i], FeedbackView::Pupil);
            // A hidden case that passes still earns its points, but one that fails is passed over
            // here: if cases 0 and 1 both fail and case 0 is hidden, failure becomes 1.
            if (row.feedback.passed)
                sheet.points += taskCase.points;
            else if (!row.feedback.withheld && !sheet.failure)
                sheet.failure = i;
        } else {
            row.feedback.name = taskCase.name;
            row.feedback.points = taskCase.points;
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

std::string pointsLine(const CheckSheet& sheet) {
    return "ОЧКИ: " + std::to_string(sheet.points) + " ИЗ " + std::to_string(sheet.mostPoints) +
           (sheet.finished ? "" : " · ИДЁТ ПРОВЕРКА");
}

std::string caseLine(const CheckSheet::Row& row) {
    const CaseFeedback& feedback = row.feedback;
    if (!row.done)
        return feedback.name + " — …";
    return feedback.name + " — " + feedback.status + " — " +
           std::to_string(feedback.passed ? feedback.points : 0) + " ИЗ " +
           std::to_string(feedback.points);
}

std::string differenceText(const CheckSheet& sheet) {
    if (!sheet.failure)
        return {};
    const CaseFeedback& failure = sheet.rows[*sheet.failure].feedback;
    std::string text = "СЛУЧАЙ «" + failure.name + "»";
    // Skips empty parts, so a case without a hint leaves no blank line in the text.
    const auto add = [&text](const std::string& line) {
        if (!line.empty())
            text += "\n" + line;
    };
    add(failure.explanation);
    if (failure.differenceLine) {
        add("НУЖНО: " + shownLine(failure.expected));
        add("ВЫШЛО: " + shownLine(failure.got));
    }
    add(failure.hint);
    for (const std::string& note : failure.notes)
        add(note);
    return text;
}

bool replayable(const TaskCase& taskCase) {
    return !taskCase.hidden;
}

} // namespace zuro
