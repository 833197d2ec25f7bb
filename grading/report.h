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

// A text for a terminal, on one line: control characters as \xNN or \uNNNN, as the text
// report shows names. For every message that names a pupil's file: a name can hold what
// clears the screen or retitles the window.
std::string terminalText(std::string_view text);

void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions);

} // namespace zuro
