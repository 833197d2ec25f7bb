/*
 * Writes the results of grading a class on one task as a report in one of five formats.
 * writeReport picks the writer for the format, and each writer goes through the submissions in the
 * order given and through the cases by index, so entry c of a submission's results must belong to
 * case c of the task. Points, notes, explanations and counts come from shared helpers, so the
 * formats agree on them and differ in layout and escaping. Foreign text (file names, case names,
 * program output) is escaped for the format as it is written. Nothing is kept between calls.
 */
#include "report.h"

#include "code_points.h"
#include "notes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <sstream>

namespace zuro {

namespace {

// Sums passed() over the class, for the closing totals and for the failure count of JUnit.
int casesPassed(const std::vector<SubmissionResult>& submissions) {
    return std::accumulate(submissions.begin(), submissions.end(), 0,
                           [](int sum, const SubmissionResult& s) { return sum + s.passed(); });
}

// A submission counts when its passed cases are as many as its own results, not as many as the
// task's cases. With no results at all, a passed() of 0 matches the size of 0 and the submission
// counts.
int submissionsPassed(const std::vector<SubmissionResult>& submissions) {
    return static_cast<int>(
        std::count_if(submissions.begin(), submissions.end(), [](const SubmissionResult& s) {
            return s.passed() == static_cast<int>(s.cases.size());
        }));
}

// The code points of a UTF-8 text, each with the bytes it came from; a byte that starts no
// valid sequence stands for U+FFFD.
template <typename Visit> void eachValidCodePoint(std::string_view text, Visit visit) {
    // The marker for an invalid byte has to be tested before the bytes are handed on. The visitor
    // then gets the three bytes of U+FFFD instead of the broken one, so a visitor that just
    // appends `bytes` builds valid UTF-8.
    eachCodePoint(text, [&visit](char32_t code, std::string_view bytes) {
        if (isInvalidByte(code))
            visit(U'\uFFFD', std::string_view("\uFFFD"));
        else
            visit(code, bytes);
    });
}

// The text as valid UTF-8, a byte that starts no valid sequence as U+FFFD.
std::string validUtf8(std::string_view text) {
    std::string result;
    eachValidCodePoint(text, [&result](char32_t, std::string_view bytes) { result += bytes; });
    return result;
}

// Counts code points, one column each, because the bytes of a Cyrillic text would come to twice
// its width: "Ёж" has 4 bytes and takes 2 columns.
std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    eachValidCodePoint(text, [&width](char32_t, std::string_view) { ++width; });
    return width;
}

// Fills up with blanks on the right. The min keeps the unsigned subtraction from wrapping round
// when the text is wider than the column; such a text goes out whole, with no blanks added. For
// width 10, "passed" gets 10 - 6 = 4 blanks.
std::string padded(std::string_view text, std::size_t width) {
    return std::string(text) + std::string(width - std::min(width, displayWidth(text)), ' ');
}

// Characters that a terminal obeys instead of showing: C0 and C1 controls and DEL, and the
// marks that reverse the text's direction or break its line.
bool isControl(char32_t code) {
    // Line feed and tab fall under 0x20 too, which is what keeps a text from visible() on one
    // line.
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
}

// Takes four bits at a time from the highest digit down, so leading zeros stay and the length is
// fixed. hex(0x1B, 2) shifts by 4 for "1" and by 0 for "b", giving "1b". Bits above the asked
// digits are dropped, so the caller must ask for enough of them.
std::string hex(char32_t code, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text += kHex[(code >> shift) & 0xF];
    return text;
}

// A text for a terminal, on one line: control characters as \xNN or \uNNNN, which a
// pupil's output can hold to clear the teacher's screen or retitle the window.
std::string visible(std::string_view text) {
    std::string result;
    eachValidCodePoint(text, [&result](char32_t code, std::string_view bytes) {
        if (!isControl(code))
            result += bytes;
        else if (code < 0x100)
            result += "\\x" + hex(code, 2);
        else
            result += "\\u" + hex(code, 4);
    });
    return result;
}

// A line that is missing reads differently from one that is empty: no line against "".
std::string quoted(const std::optional<std::string>& line) {
    return line ? "\"" + *line + "\"" : std::string("no line");
}

// Points reached over points possible, such as "7/10".
std::string pointsText(const Task& task, const SubmissionResult& submission) {
    return std::to_string(pointsOf(task, submission)) + "/" + std::to_string(mostPoints(task));
}

// What the teacher should know beside the statuses: the notes on the file, and the answers
// each case gives that its run never asked for.
std::vector<std::string> notesOf(const Task& task, const SubmissionResult& submission) {
    // The notes on the file come first, then those on the cases in task order. The text is still
    // raw here: each writer escapes it in its own way.
    std::vector<std::string> notes;
    for (const FileNote& note : submission.notes)
        notes.push_back(noteInEnglish(note));
    // Stops at the shorter of the two lists, so a submission with fewer results than the task has
    // cases can be passed in.
    for (std::size_t c = 0; c < task.cases.size() && c < submission.cases.size(); ++c) {
        const CaseResult& result = submission.cases[c];
        // A case that could not run asked for nothing, so without this test all its answers would
        // be reported as unused. Otherwise a case with 3 answers whose run asked for 2 gets a
        // note, and one that asked for 3 or more gets none.
        if (result.status != CaseStatus::Unreadable &&
            result.answersAsked < task.cases[c].input.size())
            notes.push_back(
                "case " + std::to_string(c + 1) + " \"" + task.cases[c].name +
                "\": " + unusedAnswersInEnglish(result.answersAsked, task.cases[c].input.size()));
    }
    return notes;
}

// The separator goes before each text but the first, so there is none at the end, and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i)
        text += (i ? std::string(separator) : std::string()) + texts[i];
    return text;
}

// How many submissions passed each case.
std::vector<std::size_t> passesPerCase(const Task& task,
                                       const std::vector<SubmissionResult>& submissions) {
    // One counter per case of the task, even with no submissions, so callers can index the result
    // by case. The comparison adds 1 or 0.
    std::vector<std::size_t> passes(task.cases.size(), 0);
    for (const SubmissionResult& submission : submissions)
        for (std::size_t c = 0; c < passes.size() && c < submission.cases.size(); ++c)
            passes[c] += submission.cases[c].status == CaseStatus::Pass;
    return passes;
}

// "2 entries of the folders are not .ZUR files and were not checked: a.txt, b.png".
std::string otherFilesText(const std::vector<std::string>& otherFiles) {
    // The noun and both verbs change with the number, so the whole phrase is chosen at once.
    // Callers leave the sentence out when the list is empty.
    return std::to_string(otherFiles.size()) +
           (otherFiles.size() == 1 ? " entry of the folders is not a .ZUR file and was"
                                   : " entries of the folders are not .ZUR files and were") +
           " not checked: " + joined(otherFiles, ", ");
}

// What a failing case comes to: the first differing output line, or the message with its
// line.
std::string explanation(const TaskCase& taskCase, const CaseResult& result) {
    // The comparison mode and the count of cut lines go along so that the search for the
    // difference follows the rules of this case. When it finds no difference, the code goes on to
    // the message below.
    if (result.status == CaseStatus::Wrong) {
        const std::optional<Difference> difference = firstDifference(
            taskCase.output, result.output, taskCase.comparison, result.nonBlankLinesCut);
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
               const std::vector<SubmissionResult>& submissions,
               const std::vector<std::string>& otherFiles) {
    // The columns are measured first and printed afterwards, because a row can only be aligned
    // once the widest entry is known.
    out << "Task \"" << visible(task.title) << "\": " << task.cases.size() << " case"
        << (task.cases.size() == 1 ? "" : "s") << ", " << submissions.size() << " submission"
        << (submissions.size() == 1 ? "" : "s") << ", " << mostPoints(task) << " point"
        << (mostPoints(task) == 1 ? "" : "s") << "\n\n";

    // Starts from the heading, so the column is at least as wide as that. File names are measured
    // after visible(), as they are printed: an escape character in a name takes four columns.
    std::size_t fileWidth = displayWidth("submission");
    for (const SubmissionResult& submission : submissions)
        fileWidth = std::max(fileWidth, displayWidth(visible(submission.file)));
    // Each case has its own column, as wide as its number or its longest status. From here on
    // results are read by the task's index without a check, so every submission must hold a result
    // for every case.
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < task.cases.size(); ++c) {
        std::size_t width = std::to_string(c + 1).size();
        for (const SubmissionResult& submission : submissions)
            width = std::max(width, statusName(submission.cases[c].status).size());
        widths.push_back(width);
    }
    // The column is six wide; a longer entry such as "100/100" pushes the points of its row to the
    // right.
    const std::size_t passedWidth = displayWidth("passed");
    out << padded("submission", fileWidth);
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        out << "  " << padded(std::to_string(c + 1), widths[c]);
    out << "  passed  points\n";
    for (const SubmissionResult& submission : submissions) {
        out << padded(visible(submission.file), fileWidth);
        for (std::size_t c = 0; c < task.cases.size(); ++c)
            out << "  " << padded(statusName(submission.cases[c].status), widths[c]);
        out << "  "
            << padded(std::to_string(submission.passed()) + "/" +
                          std::to_string(submission.cases.size()),
                      passedWidth)
            << "  " << pointsText(task, submission) << "\n";
    }

    // The table heads its columns with numbers only, and this line tells which case each number
    // stands for.
    out << "\nCases:";
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        out << (c ? ";" : "") << " " << c + 1 << " " << visible(task.cases[c].name)
            << (task.cases[c].hidden ? " (hidden)" : "");
    out << "\n";

    // Set until the first note or failed case is printed, which puts one blank line before the
    // whole block. When there is nothing to tell, no blank line is written for it.
    bool first = true;
    for (const SubmissionResult& submission : submissions) {
        for (const std::string& note : notesOf(task, submission)) {
            out << (first ? "\n" : "") << visible(submission.file) << ": note: " << visible(note)
                << "\n";
            first = false;
        }
        // Passed cases are skipped; the others get a heading with the status and an indented line
        // with the explanation.
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            if (result.status == CaseStatus::Pass)
                continue;
            out << (first ? "\n" : "") << visible(submission.file) << ", case " << c + 1 << " \""
                << visible(task.cases[c].name) << "\": " << statusName(result.status) << "\n  "
                << visible(explanation(task.cases[c], result)) << "\n";
            first = false;
        }
    }

    // The number of cases is submissions times cases of the task: 3 submissions of 4 cases make
    // 12.
    out << "\n"
        << submissionsPassed(submissions) << " of " << submissions.size()
        << " submissions passed every case; " << casesPassed(submissions) << " of "
        << submissions.size() * task.cases.size() << " cases passed\n";
    if (!otherFiles.empty())
        out << visible(otherFilesText(otherFiles)) << "\n";

    out << "\nPassed per case:\n";
    const std::vector<std::size_t> passes = passesPerCase(task, submissions);
    std::size_t nameWidth = 0;
    for (const TaskCase& taskCase : task.cases)
        nameWidth = std::max(nameWidth, displayWidth(visible(taskCase.name)));
    // The last number is the longest, so its digits set the width: with 10 cases, "1" to "9" get
    // one blank each.
    const std::size_t numberWidth = std::to_string(task.cases.size()).size();
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        out << "  " << padded(std::to_string(c + 1), numberWidth) << "  "
            << padded(visible(task.cases[c].name), nameWidth) << "  " << passes[c] << " of "
            << submissions.size() << "\n";
}

// --- json --------------------------------------------------------------------------------

double roundedSeconds(double seconds) {
    // Rounds to whole microseconds: 0.12345678 becomes 123456.78, then 123457, then 0.123457.
    return std::round(seconds * 1e6) / 1e6;
}

// Builds the whole document in memory and writes it in one go at the end. ordered_json keeps keys
// in the order of insertion, so the order of the assignments below is the order in the output.
void writeJson(std::ostream& out, const Task& task,
               const std::vector<SubmissionResult>& submissions,
               const std::vector<std::string>& otherFiles) {
    using nlohmann::ordered_json;
    ordered_json list = ordered_json::array();
    for (const SubmissionResult& submission : submissions) {
        ordered_json cases = ordered_json::array();
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            ordered_json one;
            one["name"] = task.cases[c].name;
            one["hidden"] = task.cases[c].hidden;
            one["status"] = statusName(result.status);
            one["steps"] = result.steps;
            one["seconds"] = roundedSeconds(result.seconds);
            one["expected"] = task.cases[c].output;
            one["output"] = result.output;
            one["output_lines"] = result.outputLines;
            // A default ordered_json is null. The key is there in any case, so a reader can tell
            // "no message" without testing whether the key exists; "line" works the same way.
            one["message"] = result.message ? ordered_json(*result.message) : ordered_json();
            one["line"] = result.line ? ordered_json(*result.line) : ordered_json();
            one["answers_asked"] = result.answersAsked;
            cases.push_back(std::move(one));
        }
        // The counts come from the submission and the points from the task's scoring, so readers
        // need not work them out from the cases.
        ordered_json one;
        one["file"] = submission.file;
        one["passed"] = submission.passed();
        one["total"] = submission.cases.size();
        one["points"] = pointsOf(task, submission);
        one["max_points"] = mostPoints(task);
        const std::vector<std::string> notes = notesOf(task, submission);
        // "note" holds all notes as one string, or null when there are none, while "notes" is a
        // list that may be empty. Both come from the same call and so agree.
        one["note"] = notes.empty() ? ordered_json() : ordered_json(joined(notes, "; "));
        one["notes"] = notes;
        one["cases"] = std::move(cases);
        list.push_back(std::move(one));
    }
    ordered_json report;
    report["task"] = task.title;
    report["passed"] = submissionsPassed(submissions);
    report["total"] = submissions.size();
    report["submissions"] = std::move(list);
    ordered_json perCase = ordered_json::array();
    const std::vector<std::size_t> passes = passesPerCase(task, submissions);
    // Each inner pair begins with a string, which makes nlohmann build an object from the braces
    // and not an array of arrays.
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        perCase.push_back({{"name", task.cases[c].name},
                           {"hidden", task.cases[c].hidden},
                           {"passed", passes[c]},
                           {"total", submissions.size()}});
    report["cases"] = std::move(perCase);
    report["other_files"] = otherFiles;
    // An indent of two, with text outside ASCII left as UTF-8. The replace handler writes U+FFFD
    // for invalid bytes, where the default handler would throw; that is why the strings above go
    // in without validUtf8.
    out << report.dump(2, ' ', false, ordered_json::error_handler_t::replace) << "\n";
}

// --- junit -------------------------------------------------------------------------------

// Text for XML: escaped, and the characters XML 1.0 cannot hold (most control characters,
// which a program's output may contain, and U+FFFE and U+FFFF) as U+FFFD. In an attribute
// a line break or tab would be read back as a blank, so it goes as a character reference;
// so does a carriage return anywhere, which a reader would drop.
std::string xml(std::string_view text, bool attribute = false) {
    // As an attribute, "a<b" with a line feed after it becomes a&lt;b&#10; while as element text
    // the line feed stays as it is.
    std::string result;
    eachValidCodePoint(text, [&result, attribute](char32_t code, std::string_view bytes) {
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
        case U'\r':
            result += "&#13;";
            break;
        case U'\n':
        case U'\t':
            result += attribute ? (code == U'\n' ? "&#10;" : "&#9;") : std::string(bytes);
            break;
        default:
            // Tab, line feed and carriage return have been dealt with above, so what is left under
            // 0x20 is what XML 1.0 forbids even as a reference. DEL and the C1 controls are
            // allowed and go through.
            if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
                result += "\uFFFD";
            else
                result += bytes;
        }
    });
    return result;
}

// For values between double quotes; text between tags calls xml() without the flag and so keeps
// its line breaks.
std::string attribute(std::string_view text) {
    return xml(text, true);
}

// Fixed notation with six decimals, so 0.5 gives "0.500000". Without std::fixed a short time such
// as 0.00001 would come out as 1e-05.
std::string secondsAttribute(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(6) << seconds;
    return text.str();
}

// Every line gets its own line feed, the last one too, so lists can be put one after the other; an
// empty list gives an empty string.
std::string listing(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The start value is 0.0 because std::accumulate sums in the type of its start: with a plain 0
// each sum would be cut to a whole number.
double secondsOf(const SubmissionResult& submission) {
    return std::accumulate(
        submission.cases.begin(), submission.cases.end(), 0.0,
        [](double sum, const CaseResult& result) { return sum + result.seconds; });
}

// Counts what JUnit calls errors; these cases have to be taken out of the failures.
std::size_t unreadableCases(const SubmissionResult& submission) {
    return static_cast<std::size_t>(
        std::count_if(submission.cases.begin(), submission.cases.end(),
                      [](const CaseResult& c) { return c.status == CaseStatus::Unreadable; }));
}

// A case that could not run is an error, one that ran and did not pass a failure, as test
// runners count them.
void writeJUnit(std::ostream& out, const Task& task,
                const std::vector<SubmissionResult>& submissions,
                const std::vector<std::string>& otherFiles) {
    // The root element carries the totals as attributes, so they must be worked out before any
    // suite is written.
    const double total = std::accumulate(
        submissions.begin(), submissions.end(), 0.0,
        [](double sum, const SubmissionResult& submission) { return sum + secondsOf(submission); });
    const std::size_t tests = submissions.size() * task.cases.size();
    // Failures are what is left after passes and errors: of 10 tests with 6 passed and 1
    // unreadable, 3 failed. The subtraction is unsigned, so every submission must have as many
    // results as the task has cases.
    const std::size_t errors = std::accumulate(
        submissions.begin(), submissions.end(), std::size_t{0},
        [](std::size_t sum, const SubmissionResult& s) { return sum + unreadableCases(s); });
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites name=\"" << attribute(task.title) << "\" tests=\"" << tests
        << "\" failures=\"" << tests - static_cast<std::size_t>(casesPassed(submissions)) - errors
        << "\" errors=\"" << errors << "\" time=\"" << secondsAttribute(total) << "\">\n";
    for (const SubmissionResult& submission : submissions) {
        // The same sum as for the whole class, but taken from this submission's own results.
        const std::size_t suiteErrors = unreadableCases(submission);
        out << "  <testsuite name=\"" << attribute(submission.file) << "\" tests=\""
            << submission.cases.size() << "\" failures=\""
            << submission.cases.size() - static_cast<std::size_t>(submission.passed()) - suiteErrors
            << "\" errors=\"" << suiteErrors << "\" time=\""
            << secondsAttribute(secondsOf(submission)) << "\">\n"
            << "    <properties>\n      <property name=\"points\" value=\""
            << pointsOf(task, submission) << "\"/>\n      <property name=\"max_points\" value=\""
            << mostPoints(task) << "\"/>\n";
        // Each note becomes a property of its own, so the name "note" can occur several times in a
        // suite.
        for (const std::string& note : notesOf(task, submission))
            out << "      <property name=\"note\" value=\"" << attribute(note) << "\"/>\n";
        out << "    </properties>\n";
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            out << "    <testcase classname=\"" << attribute(submission.file) << "\" name=\""
                << attribute(task.cases[c].name) << "\" time=\"" << secondsAttribute(result.seconds)
                << "\">\n";
            if (task.cases[c].hidden)
                out << "      <properties>\n        <property name=\"hidden\" value=\"true\"/>\n"
                    << "      </properties>\n";
            if (result.status != CaseStatus::Pass) {
                // The opening and the closing tag both use this name, so the choice is made once.
                // The message attribute holds the short explanation, and the body the full
                // expected and printed lines.
                const char* element = result.status == CaseStatus::Unreadable ? "error" : "failure";
                out << "      <" << element << " type=\"" << statusName(result.status)
                    << "\" message=\"" << attribute(explanation(task.cases[c], result)) << "\">"
                    << xml("expected:\n" + listing(task.cases[c].output) + "output:\n" +
                           listing(result.output))
                    << "</" << element << ">\n";
            }
            // Written for passed cases as well, so a program's output can be read whatever the
            // status.
            out << "      <system-out>" << xml(listing(result.output)) << "</system-out>\n"
                << "    </testcase>\n";
        }
        out << "  </testsuite>\n";
    }
    if (!otherFiles.empty()) {
        // A comment cannot hold "--".
        std::string comment = xml(otherFilesText(otherFiles));
        // The search goes on from the same place, since the replacement may leave a new pair
        // further on: "---" turns into hyphen, U+2010, hyphen and is done, while "----" needs a
        // second round. The blank before the closing mark keeps a final hyphen in the text apart
        // from it.
        for (std::size_t at = comment.find("--"); at != std::string::npos;
             at = comment.find("--", at))
            comment.replace(at, 2, "-\u2010");
        out << "  <!-- " << comment << " -->\n";
    }
    out << "</testsuites>\n";
}

// --- tap ---------------------------------------------------------------------------------

// A TAP description, visible and on one line: "#" would start a directive.
std::string tapDescription(std::string_view text) {
    // The backslash is doubled after visible() has run, so an escape character reads \\x1b and
    // "task #1" reads "task \#1". Going byte by byte is fine here, because no byte of a longer
    // UTF-8 sequence equals an ASCII character.
    std::string result;
    for (const char c : visible(text)) {
        if (c == '#' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

// A YAML double-quoted scalar. What YAML does not print goes escaped: controls as \xNN,
// which TAP readers know too; U+FFFE and U+FFFF, which YAML refuses even escaped by some
// readers, as U+FFFD.
std::string yamlString(std::string_view text) {
    // The quotes go round every text, so that a line such as 12 or true is read back as a string.
    // A tab becomes \x09, and a quote or a backslash gets a backslash in front.
    std::string result = "\"";
    eachValidCodePoint(text, [&result](char32_t code, std::string_view bytes) {
        if (code == U'"' || code == U'\\')
            result += "\\" + std::string(bytes);
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            result += "\\x" + hex(code, 2);
        else if (code == 0xFFFE || code == 0xFFFF)
            result += "\uFFFD";
        else
            result += bytes;
    });
    return result + "\"";
}

// An empty list is written as [] because a key with nothing after it would be read as null. The
// deeper indent of the items puts them under the key.
void yamlLines(std::ostream& out, std::string_view key, const std::vector<std::string>& lines) {
    out << "  " << key << ":" << (lines.empty() ? " []" : "") << "\n";
    for (const std::string& line : lines)
        out << "    - " << yamlString(line) << "\n";
}

void writeTap(std::ostream& out, const Task& task, const std::vector<SubmissionResult>& submissions,
              const std::vector<std::string>& otherFiles) {
    // The plan line promises the number of test points before any is written, so the loops below
    // must print exactly one for each case of each submission.
    out << "TAP version 13\n1.." << submissions.size() * task.cases.size() << "\n";
    std::size_t number = 0;
    for (const SubmissionResult& submission : submissions) {
        out << "# " << tapDescription(submission.file) << ": " << pointsText(task, submission)
            << " points\n";
        for (const std::string& note : notesOf(task, submission))
            out << "# " << tapDescription(submission.file) << ": note: " << tapDescription(note)
                << "\n";
        for (std::size_t c = 0; c < task.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            const bool passed = result.status == CaseStatus::Pass;
            // The number runs on across submissions, as the plan demands: with 4 cases each, the
            // second submission starts at 5.
            out << (passed ? "ok " : "not ok ") << ++number << " - "
                << tapDescription(submission.file + ": " + task.cases[c].name) << "\n";
            if (passed)
                continue;
            // The indented block from --- to ... belongs to the test point just above it, so
            // nothing may be printed between them. Passed cases have no block.
            out << "  ---\n  status: " << statusName(result.status)
                << (task.cases[c].hidden ? "\n  hidden: true" : "")
                << "\n  message: " << yamlString(explanation(task.cases[c], result)) << "\n";
            if (result.line)
                out << "  line: " << *result.line << "\n";
            out << "  steps: " << result.steps << "\n";
            yamlLines(out, "expected", task.cases[c].output);
            yamlLines(out, "output", result.output);
            out << "  ...\n";
        }
    }
    // Lines that begin with # are comments in TAP, so the totals do not count as test points.
    out << "# " << submissionsPassed(submissions) << " of " << submissions.size()
        << " submissions passed every case; " << casesPassed(submissions) << " of "
        << submissions.size() * task.cases.size() << " cases passed\n";
    if (!otherFiles.empty())
        out << "# " << tapDescription(otherFilesText(otherFiles)) << "\n";
}

// --- csv ---------------------------------------------------------------------------------

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break, its quotes
// doubled. A leading "=", "+", "-" or "@" would make a spreadsheet program read a formula,
// so such a field gets a leading apostrophe, as spreadsheet programs show text.
std::string csvField(std::string_view text) {
    // The apostrophe goes in before the test for quoting, so it lands inside the quotes: =A1,B1
    // becomes "'=A1,B1". The same rule turns a plain -5 into '-5.
    std::string field(text);
    if (!field.empty() && std::string_view("=+-@").find(field[0]) != std::string_view::npos)
        field.insert(0, 1, '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quotedField = "\"";
    // Doubles each quote: a"b becomes "a""b".
    for (const char c : field) {
        if (c == '"')
            quotedField += '"';
        quotedField += c;
    }
    return quotedField + "\"";
}

void writeCsv(std::ostream& out, const Task& task, const std::vector<SubmissionResult>& submissions,
              const std::vector<std::string>& otherFiles) {
    // Escapes each field by itself and ends the row with the CR LF of RFC 4180. An empty list of
    // fields gives a blank line.
    const auto row = [&out](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i ? "," : "") << csvField(fields[i]);
        out << "\r\n";
    };
    // The byte order mark tells spreadsheet programs that the Cyrillic is UTF-8.
    out << "\xEF\xBB\xBF";
    // The fields of each submission below must follow this order. The notes come last, after one
    // column per case.
    std::vector<std::string> header = {"file", "passed", "cases", "points", "max_points"};
    for (const TaskCase& taskCase : task.cases)
        header.push_back(validUtf8(taskCase.name));
    header.emplace_back("notes");
    row(header);
    for (const SubmissionResult& submission : submissions) {
        std::vector<std::string> fields = {
            validUtf8(submission.file), std::to_string(submission.passed()),
            std::to_string(submission.cases.size()), std::to_string(pointsOf(task, submission)),
            std::to_string(mostPoints(task))};
        // Takes the submission's own results one by one, so there must be as many as the header
        // has cases, or the notes would land in the wrong column.
        for (const CaseResult& result : submission.cases)
            fields.emplace_back(statusName(result.status));
        fields.push_back(validUtf8(joined(notesOf(task, submission), "; ")));
        row(fields);
    }
    // Below the gradebook, a table of its own: how the class did on each case, and what in
    // the folders was not checked.
    row({});
    // This table has columns of its own: its rows do not line up with the header of the gradebook.
    row({"case", "name", "passed", "submissions", "hidden"});
    const std::vector<std::size_t> passes = passesPerCase(task, submissions);
    for (std::size_t c = 0; c < task.cases.size(); ++c)
        row({std::to_string(c + 1), validUtf8(task.cases[c].name), std::to_string(passes[c]),
             std::to_string(submissions.size()), task.cases[c].hidden ? "yes" : "no"});
    // These rows follow the cases directly, with "not checked" standing where a case has its
    // number.
    for (const std::string& file : otherFiles)
        row({"not checked", validUtf8(file)});
}

} // namespace

// The match is exact, so "JSON" in capitals gives nullopt, as does any unknown name; the caller
// decides how to answer that.
std::optional<ReportFormat> reportFormatNamed(std::string_view name) {
    if (name == "text")
        return ReportFormat::Text;
    if (name == "json")
        return ReportFormat::Json;
    if (name == "junit")
        return ReportFormat::JUnit;
    if (name == "tap")
        return ReportFormat::Tap;
    if (name == "csv")
        return ReportFormat::Csv;
    return std::nullopt;
}

// A new format needs a branch here and a name in reportFormatNamed; a value without a branch would
// write nothing. Whether the stream took all the output is left for the caller to check.
void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions,
                 const std::vector<std::string>& otherFiles) {
    switch (format) {
    case ReportFormat::Text:
        writeText(out, task, submissions, otherFiles);
        break;
    case ReportFormat::Json:
        writeJson(out, task, submissions, otherFiles);
        break;
    case ReportFormat::JUnit:
        writeJUnit(out, task, submissions, otherFiles);
        break;
    case ReportFormat::Tap:
        writeTap(out, task, submissions, otherFiles);
        break;
    case ReportFormat::Csv:
        writeCsv(out, task, submissions, otherFiles);
        break;
    }
}

} // namespace zuro
