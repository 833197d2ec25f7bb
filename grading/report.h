#pragma once

#include "check.h"
#include "task_file.h"

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace zuro {

enum class ReportFormat {
    Text,  // a table for a terminal, the failing cases explained below it
    Json,  // one object
    JUnit, // JUnit XML: a testsuite per submission, a testcase per case
    Tap,   // TAP version 13: a test point per case of each submission
    Csv,   // a gradebook: a row per submission, a column per case
};

// "text", "json", "junit", "tap" or "csv".
std::optional<ReportFormat> reportFormatNamed(std::string_view name);

// `otherFiles` are the entries of the class folders that were not checked (not .ZUR).
// Every report tells each case's hidden flag and shows everything of it: the reports are
// the teacher's.
void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions,
                 const std::vector<std::string>& otherFiles = {});

} // namespace zuro
