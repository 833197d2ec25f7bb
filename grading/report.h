#pragma once

#include "check.h"
#include "task_file.h"

#include <memory>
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

class FormatWriter;

// A report written as the results come, in the order of `submissions` (which outlives the
// writer): each result when it is added, and of it only the counts that the report's end
// gives. The text report keeps its explanations of the failing cases, which follow the
// table, in a temporary file. The beginning is written with the first result, or at the
// end when there is none. `otherFiles` are the entries of the class folders that were not
// checked (not .ZUR). Every report tells each case's hidden flag and shows everything of
// it: the reports are the teacher's.
class ReportWriter {
public:
    ReportWriter(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<Submission>& submissions,
                 const std::vector<std::string>& otherFiles = {});
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;
    ~ReportWriter();

    void add(const SubmissionResult& submission);
    void finish();

private:
    void begin();

    std::unique_ptr<FormatWriter> writer_;
    const std::vector<Submission>& submissions_;
    bool begun_ = false;
};

// The whole report of results already gathered.
void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions,
                 const std::vector<std::string>& otherFiles = {});

} // namespace zuro
