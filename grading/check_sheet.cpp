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

bool replayable(const TaskCase& taskCase) {
    return !taskCase.hidden;
}

} // namespace zuro
