/*
 * Renders the results of checking submissions against a task as a text table, JSON, JUnit XML or
 * TAP. writeReport picks the writer, and each writer walks the submissions in the order given and,
 * within each, the task's cases by index. Results are matched to cases by position alone:
 * submission.cases[c] must exist and be the outcome of task.cases[c]. The writers share the pass
 * counts, the wording of a failure, and small helpers that make names and program output fit the
 * format being written.
 */
#include "report.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <sstream>

namespace zuro {

namespace {

int casesPassed(const std::vector<SubmissionResult>& submissions) {
    return std::accumulate(submissions.begin(), submissions.end(), 0,
                           [](int sum, const SubmissionResult& s) { return sum + s.passed(); });
}

// A submission counts when its passes equal its number of results, so one with no results at all
// counts as passed (0 of 0).
int submissionsPassed(const std::vector<SubmissionResult>& submissions) {
    return static_cast<int>(
        std::count_if(submissions.begin(), submissions.end(), [](const SubmissionResult& s) {
            return s.passed() == static_cast<int>(s.cases.size());
        }));
}

// The code points of a UTF-8 text, each with the bytes it came from; a byte that starts no
// valid sequence (a file name need not be UTF-8) stands for U+FFFD.
template <typename Visit> void eachCodePoint(std::string_view text, Visit visit) {
    // Advances by a whole sequence when it is valid and by one byte when it is not, so decoding
    // picks up again at the next good character and each bad byte is visited separately.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the length: 110xxxxx starts two bytes, 1110xxxx
        // three, 11110xxx four. A continuation byte or 0xF8 and above gives 0, which marks the
        // sequence as invalid.
        std::size_t length = lead < 0x80       ? 1
                             : lead >> 5 == 6  ? 2
                             : lead >> 4 == 14 ? 3
                             : lead >> 3 == 30 ? 4
                                               : 0;
        // The mask removes the length bits from the lead byte, and each following byte adds six
        // bits. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 is 0xE9.
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        // A sequence cut off by the end of the text is invalid here, before the loop could read
        // past it.
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // A continuation byte must look like 10xxxxxx; the loop stops at the first that does
            // not.
            valid = next >> 6 == 2;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. It rejects overlong
        // forms: C0 AF decodes to 0x2F, which is below 0x80 and belongs in one byte. The test also
        // refuses surrogates and values above 0x10FFFF.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            visit(code, text.substr(i, length));
            i += length;
        } else {
            // The replacement is passed as its own UTF-8 bytes, so a visitor that copies the bytes
            // still produces valid UTF-8.
            visit(U'\uFFFD', std::string_view("\uFFFD"));
            ++i;
        }
    }
}

// Counts code points, not bytes, so that Cyrillic file names line up in the table. A double-width
// or combining character still counts as one.
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    eachCodePoint(text, [&width](char32_t, std::string_view) { ++width; });
    return width;
}

std::string padded(std::string_view text, std::size_t width) {
    // std::min keeps the unsigned subtraction from wrapping when the text is already wider than
    // the column; such a text is returned whole, without padding.
    return std::string(text) + std::string(width - std::min(width, displayWidth(text)), ' ');
}

// A name as one line: a line break inside it would break the table or the TAP line.
std::string oneLine(std::string_view text) {
    std::string line(text);
    // Each break character becomes one space, so "\r\n" turns into two and the length stays the
    // same.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

// Having no line is told apart from an empty line: the first reads as no line, the second as "".
std::string quoted(const std::optional<std::string>& line) {
    return line ? "\"" + *line + "\"" : std::string("no line");
}

// What a failing case comes to: the first differing output line, or the message with its
// line.
std::string explanation(const TaskCase& taskCase, const CaseResult& result) {
    // Compares again under the case's own comparison, so the line named here follows the same
    // exact or trim rule. Without a difference to show, the code falls through to the result's
    // message.
    if (result.status == CaseStatus::Wrong) {
        const std::optional<Difference> difference =
            firstDifference(taskCase.output, result.output, taskCase.comparison);
        if (difference)
            return "output line " + std::to_string(difference->line) + ": expected " +
                   quoted(difference->expected) + ", got " + quoted(difference->got);
    }
    std::string text;
    if (result.status == CaseStatus::Error && result.line)
        text = "line " + std::to_string(*result.line) + ": ";
    text += result.message.value_or("");
    if (result.status != CaseStatus::Error && result.line)
        text += " at line " + std::to_string(*result.line);
    return text;
}

// --- text --------------------------------------------------------------------------------

void writeText(std::ostream& out, const Task& task,
               const std::vector<SubmissionResult>& submissions) {
    out << "Task \"" << oneLine(task.title) << "\": " << task.cases.size() << " case"
        << (task.cases.size() == 1 ? "" : "s") << ", " << submissions.size() << " submission"
        << (submissions.size() == 1 ? "" : "s") << "\n\n";

    // Widths are measured on the same oneLine() text that is printed later, and have to be known
    // before the heading is written.
    std::size_t fileWidth = displayWidth("submission");
    for (const SubmissionResult& submission : submissions)
        fileWidth = std::max(fileWidth, displayWidth(oneLine(submission.file)));
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < task.cases.size(); ++c) {
        // A column is as wide as its heading number or its longest status name, whichever is
        // longer. Two spaces between columns are added when printing.
        std::size_t width = std::to_string(c + 1).size();
        for (const SubmissionResult& submission : submissions)
            width = std::max(width, statusName(submission.cases[c].status).size());
        widths.push_back(width);
    }
    out << padded("submission", fileWidth);
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        out << "  " << padded(std::to_string(c + 1), widths[c]);
    out << "  passed\n";
    for (const SubmissionResult& submission : submissions) {
        out << padded(oneLine(submission.file), fileWidth);
        for (std::size_t c = 0; c < task.cases.size(); ++c)
            out << "  " << padded(statusName(submission.cases[c].status), widths[c]);
        out << "  " << submission.passed() << "/" << submission.cases.size() << "\n";
    }

    out << "\nCases:";
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        out << (c ? ";" : "") << " " << c + 1 << " " << oneLine(task.cases[c].name);
    out << "\n";

    // Only the first failure is preceded by an empty line, which sets the list off from the cases
    // above; when all cases pass, the list and that empty line are both left out.
    bool first = true;
    for (const SubmissionResult& submission : submissions)
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            if (result.status == CaseStatus::Pass)
                continue;
            out << (first ? "\n" : "") << oneLine(submission.file) << ", case " << c + 1 << " \""
                << oneLine(task.cases[c].name) << "\": " << statusName(result.status) << "\n  "
                << explanation(task.cases[c], result) << "\n";
            first = false;
        }

    out << "\n"
        << submissionsPassed(submissions) << " of " << submissions.size()
        << " submissions passed every case; " << casesPassed(submissions) << " of "
        << submissions.size() * task.cases.size() << " cases passed\n";
}

// --- json --------------------------------------------------------------------------------

double roundedSeconds(double seconds) {
    // Rounds to whole microseconds: 0.12345678 becomes 123456.78, then 123457, then 0.123457. This
    // keeps meaningless digits out of the JSON.
    return std::round(seconds * 1e6) / 1e6;
}

void writeJson(std::ostream& out, const Task& task,
               const std::vector<SubmissionResult>& submissions) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are inserted, so the assignments below also fix
    // the layout of the report. Starting from array() makes an empty list print as [] instead of
    // null.
    ordered_json list = ordered_json::array();
    for (const SubmissionResult& submission : submissions) {
        ordered_json cases = ordered_json::array();
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            ordered_json one;
            one["name"] = task.cases[c].name;
            one["status"] = statusName(result.status);
            one["steps"] = result.steps;
            one["seconds"] = roundedSeconds(result.seconds);
            one["expected"] = task.cases[c].output;
            one["output"] = result.output;
            // A default-constructed ordered_json is null, so "message" and "line" are present in
            // every case and readers need not test for the key.
            one["message"] = result.message ? ordered_json(*result.message) : ordered_json();
            one["line"] = result.line ? ordered_json(*result.line) : ordered_json();
            cases.push_back(std::move(one));
        }
        ordered_json one;
        one["file"] = submission.file;
        one["passed"] = submission.passed();
        one["total"] = submission.cases.size();
        one["cases"] = std::move(cases);
        list.push_back(std::move(one));
    }
    ordered_json report;
    report["task"] = task.title;
    report["passed"] = submissionsPassed(submissions);
    report["total"] = submissions.size();
    report["submissions"] = std::move(list);
    // The replace handler writes U+FFFD for invalid UTF-8 in a file name or output; the default
    // handler would throw and lose the report. The false leaves non-ASCII text unescaped.
    out << report.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
}

// --- junit -------------------------------------------------------------------------------

// Text for XML: escaped, and without the characters XML 1.0 cannot hold (most control
// characters, which a program's output may contain).
std::string xml(std::string_view text) {
    // Invalid bytes arrive from eachCodePoint as U+FFFD, so the result is valid UTF-8, as the XML
    // declaration promises. Apostrophes can stay as they are because the attributes written here
    // use double quotes.
    std::string result;
    eachCodePoint(text, [&result](char32_t code, std::string_view bytes) {
        switch (code) {
        case U'&':
            result += "&amp;";
            break;
        case U'<':
            result += "&lt;";
            break;
        case U'>':
            result += "&gt;";
            break;
        case U'"':
            result += "&quot;";
            break;
        default:
            // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
            // allows.
            if (code < 0x20 && code != U'\t' && code != U'\n' && code != U'\r')
                result += "\uFFFD";
            else
                result += bytes;
        }
    });
    return result;
}

std::string secondsAttribute(double seconds) {
    std::ostringstream text;
    // Fixed notation avoids exponents: 0.0000123 would otherwise print as 1.23e-05, and here gives
    // 0.000012.
    text << std::fixed << std::setprecision(6) << seconds;
    return text.str();
}

std::string listing(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

double secondsOf(const SubmissionResult& submission) {
    return std::accumulate(
        submission.cases.begin(), submission.cases.end(), 0.0,
        [](double sum, const CaseResult& result) { return sum + result.seconds; });
}

void writeJUnit(std::ostream& out, const Task& task,
                const std::vector<SubmissionResult>& submissions) {
    // The totals are attributes of the opening tag, so they are summed before any suite is
    // written.
    const double total = std::accumulate(
        submissions.begin(), submissions.end(), 0.0,
        [](double sum, const SubmissionResult& submission) { return sum + secondsOf(submission); });
    const std::size_t tests = submissions.size() * task.cases.size();
    // Whatever did not pass is counted as a failure, whatever its status, which is why errors
    // stays 0 and each such case gets a failure element below.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"" << xml(task.title) << "\" tests=\"" << tests << "\" failures=\""
        << tests - static_cast<std::size_t>(casesPassed(submissions)) << "\" errors=\"0\" time=\""
        << secondsAttribute(total) << "\">\n";
    for (const SubmissionResult& submission : submissions) {
        out << "  <testsuite name=\"" << xml(submission.file) << "\" tests=\""
            << submission.cases.size() << "\" failures=\""
            << submission.cases.size() - static_cast<std::size_t>(submission.passed())
            << "\" errors=\"0\" time=\"" << secondsAttribute(secondsOf(submission)) << "\">\n";
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            out << "    <testcase classname=\"" << xml(submission.file) << "\" name=\""
                << xml(task.cases[c].name) << "\" time=\"" << secondsAttribute(result.seconds)
                << "\"";
            if (result.status == CaseStatus::Pass) {
                out << "/>\n";
                continue;
            }
            // The message attribute holds the short explanation, while the element's body carries
            // the full expected and actual lines. Both go through xml(), as program output may
            // contain markup characters.
            out << ">\n      <failure type=\"" << statusName(result.status) << "\" message=\""
                << xml(explanation(task.cases[c], result)) << "\">"
                << xml("expected:\n" + listing(task.cases[c].output) + "output:\n" +
                       listing(result.output))
                << "</failure>\n    </testcase>\n";
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

// --- tap ---------------------------------------------------------------------------------

// A TAP description: "#" would start a directive.
std::string tapDescription(std::string_view text) {
    std::string result;
    // Breaks are removed first, since a TAP test line ends at the line break. A backslash is
    // escaped along with "#", so "a#1" becomes "a\#1" and an existing backslash cannot swallow the
    // escape.
    for (const char c : oneLine(text)) {
        if (c == '#' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

// A YAML double-quoted scalar, control characters as \xNN, which TAP readers know.
std::string yamlString(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and
        // pass the test for control characters. As it is, UTF-8 bytes are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789abcdef";
            result += "\\x";
            // The two hex digits are the high and low half of the byte, so a line feed (10)
            // becomes \x0a.
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
        } else {
            result += c;
        }
    }
    return result + "\"";
}

void yamlLines(std::ostream& out, std::string_view key, const std::vector<std::string>& lines) {
    // An empty list is written as [], because a key with nothing after it would read as null in
    // YAML.
    out << "  " << key << ":" << (lines.empty() ? " []" : "") << "\n";
    for (const std::string& line : lines)
        out << "    - " << yamlString(line) << "\n";
}

void writeTap(std::ostream& out, const Task& task,
              const std::vector<SubmissionResult>& submissions) {
    // The plan line announces the number of tests up front, so the loops below must print exactly
    // one "ok" or "not ok" line per submission and case.
    out << "TAP version 13\n1.." << submissions.size() * task.cases.size() << "\n";
    std::size_t number = 0;
    for (const SubmissionResult& submission : submissions)
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            const bool passed = result.status == CaseStatus::Pass;
            // Numbers run on across submissions: with three cases, the second submission starts at
            // 4.
            out << (passed ? "ok " : "not ok ") << ++number << " - "
                << tapDescription(submission.file + ": " + task.cases[c].name) << "\n";
            if (passed)
                continue;
            // The details form a YAML block between "---" and "...", indented by two spaces under
            // its test line; the keys from yamlLines() use the same indent.
            out << "  ---\n  status: " << statusName(result.status)
                << "\n  message: " << yamlString(explanation(task.cases[c], result)) << "\n";
            if (result.line)
                out << "  line: " << *result.line << "\n";
            out << "  steps: " << result.steps << "\n";
            yamlLines(out, "expected", task.cases[c].output);
            yamlLines(out, "output", result.output);
            out << "  ...\n";
        }
    out << "# " << submissionsPassed(submissions) << " of " << submissions.size()
        << " submissions passed every case\n";
}

} // namespace

// Names match exactly, in lower case; an unknown one gives nullopt, leaving the caller to report
// it.
std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
    if (name == "text")
        return ReportFormat::Text;
    if (name == "json")
        return ReportFormat::Json;
    if (name == "junit")
        return ReportFormat::JUnit;
    if (name == "tap")
        return ReportFormat::Tap;
    return std::nullopt;
}

// A failed write is not reported here; it shows only in the state of the stream, which the caller
// has to check.
void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions) {
    switch (format) {
    case ReportFormat::Text:
        writeText(out, task, submissions);
        break;
    case ReportFormat::Json:
        writeJson(out, task, submissions);
        break;
    case ReportFormat::JUnit:
        writeJUnit(out, task, submissions);
        break;
    case ReportFormat::Tap:
        writeTap(out, task, submissions);
        break;
    }
}

} // namespace zuro
