#include "check_sheet.h"

namespace zuro {

namespace {

bool caseHidden(const TaskCase&) {
    return false;
}

std::string statusText(CaseStatus status) {
    return std::string(statusName(status));
}

std::string caseMessage(const CaseResult& result) {
    return result.message.value_or("");
}

std::string caseHint(const TaskCase&, const CaseResult&) {
    return {};
}

} // namespace

std::string visibleBlanks(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    for (const char c : line) {
        if (c == ' ')
            shown += "·";
        else if (c == '\t')
            shown += "→";
        else
            shown += c;
    }
    return shown;
}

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
        row.name = taskCase.name;
        row.points = taskCase.points;
        row.hidden = caseHidden(taskCase);
        if (i < results.size()) {
            const CaseResult& result = results[i];
            row.done = true;
            row.passed = result.status == CaseStatus::Pass;
            row.status = statusText(result.status);
            if (row.passed)
                sheet.points += taskCase.points;
            if (!row.passed && !row.hidden && !sheet.failure) {
                CheckSheet::Failure failure;
                failure.row = i;
                failure.message = caseMessage(result);
                if (const auto difference =
                        firstDifference(taskCase.output, result.output, taskCase.comparison,
                                        result.nonBlankLinesCut)) {
                    failure.line = difference->line;
                    if (difference->expected)
                        failure.expected = visibleBlanks(*difference->expected);
                    if (difference->got)
                        failure.got = visibleBlanks(*difference->got);
                }
                failure.hint = caseHint(taskCase, result);
                sheet.failure = std::move(failure);
            }
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

} // namespace zuro
