/*
 * Names case statuses and sums points by matching a submission's results to the task's cases by
 * position, with no state kept between calls.
 */
#include "case_result.h"

#include <algorithm>

namespace zuro {

std::string_view statusName(CaseStatus status) {
    switch (status) {
    case CaseStatus::Pass:
        return "pass";
    case CaseStatus::Wrong:
        return "wrong";
    case CaseStatus::Error:
        return "error";
    case CaseStatus::Steps:
        return "steps";
    case CaseStatus::Time:
        return "time";
    case CaseStatus::Input:
        return "input";
    case CaseStatus::Unreadable:
        return "unreadable";
    }
    // Reached only by a value that is none of the enumerators, as every one returns above.
    return "";
}

uint64_t pointsOf(const Task& task, const SubmissionResult& submission) {
    uint64_t points = 0;
    // Stops at the shorter list; with cases worth 2, 3 and 5 and only the second failed, the sum
    // is 7.
    for (std::size_t c = 0; c < submission.cases.size() && c < task.cases.size(); ++c)
        if (submission.cases[c].status == CaseStatus::Pass)
            points += task.cases[c].points;
    return points;
}

// Comes to 0 for a task without cases, so check before dividing by it.
uint64_t mostPoints(const Task& task) {
    uint64_t points = 0;
    for (const TaskCase& taskCase : task.cases)
        points += taskCase.points;
    return points;
}

int SubmissionResult::passed() const {
    return static_cast<int>(std::count_if(cases.begin(), cases.end(), [](const CaseResult& c) {
        return c.status == CaseStatus::Pass;
    }));
}

} // namespace zuro
