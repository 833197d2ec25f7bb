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

// The code points of a UTF-8 text, each with the bytes it came from; a byte that starts no
// valid sequence stands for U+FFFD.
template <typename Visit> void eachValidCodePoint(std::string_view text, Visit visit) {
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

// Printable ASCII alone, as most file names are: nothing in it to escape, a byte a character.
bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

std::size_t displayWidth(std::string_view text) {
    if (plainAscii(text))
        return text.size();
    std::size_t width = 0;
    eachValidCodePoint(text, [&width](char32_t, std::string_view) { ++width; });
    return width;
}

// The text and blanks up to the width, written straight into the report: a class's table
// makes no string of each cell.
struct Padded {
    std::string_view text;
    std::size_t width;
};

Padded padded(std::string_view text, std::size_t width) {
    return {text, width};
}

std::ostream& operator<<(std::ostream& out, const Padded& cell) {
    out << cell.text;
    for (std::size_t blanks = cell.width - std::min(cell.width, displayWidth(cell.text)); blanks;
         --blanks)
        out.put(' ');
    return out;
}

// Characters that a terminal obeys instead of showing: C0 and C1 controls and DEL, and the
// marks that reverse the text's direction or break its line.
bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069) || code == 0x2028 || code == 0x2029;
}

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
    if (plainAscii(text))
        return std::string(text);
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

std::string quoted(const std::optional<std::string>& line) {
    return line ? "\"" + *line + "\"" : std::string("no line");
}

std::string pointsText(const Task& task, const SubmissionResult& submission) {
    return std::to_string(pointsOf(task, submission)) + "/" + std::to_string(mostPoints(task));
}

// What the teacher should know beside the statuses: the notes on the file, and the answers
// each case gives that its run never asked for.
std::vector<std::string> notesOf(const Task& task, const SubmissionResult& submission) {
    std::vector<std::string> notes;
    for (const FileNote& note : submission.notes)
        notes.push_back(noteInEnglish(note));
    for (std::size_t c = 0; c < task.cases.size() && c < submission.cases.size(); ++c) {
        const CaseResult& result = submission.cases[c];
        if (result.status != CaseStatus::Unreadable &&
            result.answersAsked < task.cases[c].input.size())
            notes.push_back(
                "case " + std::to_string(c + 1) + " \"" + task.cases[c].name +
                "\": " + unusedAnswersInEnglish(result.answersAsked, task.cases[c].input.size()));
    }
    return notes;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < texts.size(); ++i)
        text += (i ? std::string(separator) : std::string()) + texts[i];
    return text;
}

// "2 entries of the folders are not .ZUR files and were not checked: a.txt, b.png".
std::string otherFilesText(const std::vector<std::string>& otherFiles) {
    return std::to_string(otherFiles.size()) +
           (otherFiles.size() == 1 ? " entry of the folders is not a .ZUR file and was"
                                   : " entries of the folders are not .ZUR files and were") +
           " not checked: " + joined(otherFiles, ", ");
}

// What a failing case comes to: the first differing output line, or the message with its
// line.
std::string explanation(const CaseResult& result) {
    if (result.status == CaseStatus::Wrong && result.difference) {
        const Difference& difference = *result.difference;
        std::string text = "output line " + std::to_string(difference.line) + ": expected " +
                           quoted(difference.expected) + ", got " + quoted(difference.got);
        if (difference.got && result.gotCharacters > kBytesKeptBeyondExpected)
            text += " (its first " + std::to_string(kBytesKeptBeyondExpected) + " of " +
                    std::to_string(result.gotCharacters) + " characters)";
        return text;
    }
    std::string text;
    if (result.status == CaseStatus::Error && result.line)
        text = "line " + std::to_string(*result.line) + ": ";
    text += result.message.value_or("");
    if (result.status != CaseStatus::Error && result.line)
        text += " at line " + std::to_string(*result.line);
    return text;
}

// Counts kept as the results go by, for the ends of the reports.
struct Tally {
    std::size_t submissions = 0;
    std::size_t submissionsPassed = 0;
    std::size_t casesPassed = 0;
    std::vector<std::size_t> passesPerCase; // how many submissions passed each case

    explicit Tally(const Task& task) : passesPerCase(task.cases.size(), 0) {}

    void add(const SubmissionResult& submission) {
        ++submissions;
        casesPassed += static_cast<std::size_t>(submission.passed());
        submissionsPassed += submission.passed() == static_cast<int>(submission.cases.size());
        for (std::size_t c = 0; c < passesPerCase.size() && c < submission.cases.size(); ++c)
            passesPerCase[c] += submission.cases[c].status == CaseStatus::Pass;
    }

    std::string summary(const Task& task) const {
        return std::to_string(submissionsPassed) + " of " + std::to_string(submissions) +
               " submissions passed every case; " + std::to_string(casesPassed) + " of " +
               std::to_string(submissions * task.cases.size()) + " cases passed";
    }
};

} // namespace

// One format's report: its beginning, a part for each submission and its end.
class FormatWriter {
public:
    FormatWriter(std::ostream& out, const Task& task, const std::vector<std::string>& otherFiles)
        : out_(out), task_(task), otherFiles_(otherFiles), tally_(task) {}
    virtual ~FormatWriter() = default;

    virtual void begin(const std::vector<Submission>& submissions) = 0;
    virtual void add(const SubmissionResult& submission) = 0;
    virtual void finish() = 0;

protected:
    std::ostream& out_;
    const Task& task_;
    const std::vector<std::string> otherFiles_;
    Tally tally_;
};

namespace {

// Text kept aside in a temporary file until the report's end, so that memory does not grow
// with the class; in memory when no temporary file can be made.
class Spool {
public:
    Spool() : file_(std::tmpfile()) {}
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() {
        if (file_)
            std::fclose(file_);
    }

    // A file that refuses more (a full disk) gives its text back to memory.
    void write(std::string_view text) {
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) == text.size()) {
            filed_ += text.size();
            return;
        }
        if (file_) {
            std::ostringstream filed;
            copyFile(filed);
            memory_ = filed.str().substr(0, filed_);
            std::fclose(file_);
            file_ = nullptr;
        }
        memory_ += text;
    }

    void copyTo(std::ostream& out) {
        copyFile(out);
        out << memory_;
    }

private:
    void copyFile(std::ostream& out) {
        if (!file_)
            return;
        std::rewind(file_);
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            out.write(buffer, static_cast<std::streamsize>(got));
    }

    std::FILE* file_;
    std::size_t filed_ = 0;
    std::string memory_;
};

// --- text --------------------------------------------------------------------------------

// The table's columns are as wide as the file names and the statuses a case ends in; only
// "unreadable", wider than the others, stands out of its column.
class TextWriter : public FormatWriter {
public:
    using FormatWriter::FormatWriter;

    void begin(const std::vector<Submission>& submissions) override {
        out_ << "Task \"" << visible(task_.title) << "\": " << task_.cases.size() << " case"
             << (task_.cases.size() == 1 ? "" : "s") << ", " << submissions.size() << " submission"
             << (submissions.size() == 1 ? "" : "s") << ", " << mostPoints(task_) << " point"
             << (mostPoints(task_) == 1 ? "" : "s") << "\n\n";
        fileWidth_ = displayWidth("submission");
        for (const Submission& submission : submissions)
            fileWidth_ = std::max(fileWidth_, displayWidth(visible(submission.file)));
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            widths_.push_back(std::max(std::to_string(c + 1).size(), kStatusWidth));
        out_ << padded("submission", fileWidth_);
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            out_ << "  " << padded(std::to_string(c + 1), widths_[c]);
        out_ << "  passed  points\n";
    }

    void add(const SubmissionResult& submission) override {
        tally_.add(submission);
        out_ << padded(visible(submission.file), fileWidth_);
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            out_ << "  " << padded(statusName(submission.cases[c].status), widths_[c]);
        out_ << "  "
             << padded(std::to_string(submission.passed()) + "/" +
                           std::to_string(submission.cases.size()),
                       displayWidth("passed"))
             << "  " << pointsText(task_, submission) << "\n";

        std::string text;
        for (const std::string& note : notesOf(task_, submission))
            text += visible(submission.file) + ": note: " + visible(note) + "\n";
        for (std::size_t c = 0; c < task_.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            if (result.status == CaseStatus::Pass)
                continue;
            text += visible(submission.file) + ", case " + std::to_string(c + 1) + " \"" +
                    visible(task_.cases[c].name) + "\": " + std::string(statusName(result.status)) +
                    "\n  " + visible(explanation(result)) + "\n";
        }
        explained_ |= !text.empty();
        explanations_.write(text);
    }

    void finish() override {
        out_ << "\nCases:";
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            out_ << (c ? ";" : "") << " " << c + 1 << " " << visible(task_.cases[c].name)
                 << (task_.cases[c].hidden ? " (hidden)" : "");
        out_ << "\n";
        if (explained_) {
            out_ << "\n";
            explanations_.copyTo(out_);
        }
        out_ << "\n" << tally_.summary(task_) << "\n";
        if (!otherFiles_.empty())
            out_ << visible(otherFilesText(otherFiles_)) << "\n";

        out_ << "\nPassed per case:\n";
        std::size_t nameWidth = 0;
        for (const TaskCase& taskCase : task_.cases)
            nameWidth = std::max(nameWidth, displayWidth(visible(taskCase.name)));
        const std::size_t numberWidth = std::to_string(task_.cases.size()).size();
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            out_ << "  " << padded(std::to_string(c + 1), numberWidth) << "  "
                 << padded(visible(task_.cases[c].name), nameWidth) << "  "
                 << tally_.passesPerCase[c] << " of " << tally_.submissions << "\n";
    }

private:
    static constexpr std::size_t kStatusWidth = 5; // "wrong", "error", "steps", "input"

    std::size_t fileWidth_ = 0;
    std::vector<std::size_t> widths_;
    Spool explanations_;
    bool explained_ = false;
};

// --- json --------------------------------------------------------------------------------

double roundedSeconds(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

// The report object, its submissions written one by one as nlohmann::json would indent
// them in place; the count of those that passed comes after them.
class JsonWriter : public FormatWriter {
public:
    using FormatWriter::FormatWriter;

    void begin(const std::vector<Submission>& submissions) override {
        out_ << "{\n  \"task\": " << dumped(ordered_json(task_.title))
             << ",\n  \"total\": " << submissions.size() << ",\n  \"submissions\": [";
    }

    void add(const SubmissionResult& submission) override {
        ordered_json cases = ordered_json::array();
        for (std::size_t c = 0; c < task_.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            ordered_json one;
            one["name"] = task_.cases[c].name;
            one["hidden"] = task_.cases[c].hidden;
            one["status"] = statusName(result.status);
            one["steps"] = result.steps;
            one["seconds"] = roundedSeconds(result.seconds);
            one["expected"] = task_.cases[c].output;
            one["output"] = result.output;
            one["output_lines"] = result.outputLines;
            one["message"] = result.message ? ordered_json(*result.message) : ordered_json();
            one["line"] = result.line ? ordered_json(*result.line) : ordered_json();
            one["answers_asked"] = result.answersAsked;
            cases.push_back(std::move(one));
        }
        ordered_json one;
        one["file"] = submission.file;
        one["passed"] = submission.passed();
        one["total"] = submission.cases.size();
        one["points"] = pointsOf(task_, submission);
        one["max_points"] = mostPoints(task_);
        const std::vector<std::string> notes = notesOf(task_, submission);
        one["note"] = notes.empty() ? ordered_json() : ordered_json(joined(notes, "; "));
        one["notes"] = notes;
        one["cases"] = std::move(cases);
        std::string text = dumped(one, 2);
        // Strings hold their line breaks escaped: every break is the layout's.
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + 5))
            text.insert(at + 1, "    ");
        out_ << (tally_.submissions ? ",\n    " : "\n    ") << text;
        tally_.add(submission);
    }

    void finish() override {
        ordered_json perCase = ordered_json::array();
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            perCase.push_back({{"name", task_.cases[c].name},
                               {"hidden", task_.cases[c].hidden},
                               {"passed", tally_.passesPerCase[c]},
                               {"total", tally_.submissions}});
        std::string cases = dumped(perCase, 2);
        for (std::size_t at = cases.find('\n'); at != std::string::npos;
             at = cases.find('\n', at + 3))
            cases.insert(at + 1, "  ");
        out_ << (tally_.submissions ? "\n  ]" : "]")
             << ",\n  \"passed\": " << tally_.submissionsPassed << ",\n  \"cases\": " << cases
             << ",\n  \"other_files\": " << dumped(ordered_json(otherFiles_)) << "\n}\n";
    }

private:
    using ordered_json = nlohmann::ordered_json;

    static std::string dumped(const ordered_json& value, int indent = -1) {
        return value.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
    }
};

// --- junit -------------------------------------------------------------------------------

// Text for XML: escaped, and the characters XML 1.0 cannot hold (most control characters,
// which a program's output may contain, and U+FFFE and U+FFFF) as U+FFFD. In an attribute
// a line break or tab would be read back as a blank, so it goes as a character reference;
// so does a carriage return anywhere, which a reader would drop.
std::string xml(std::string_view text, bool attribute = false) {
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
            if (code < 0x20 || code == 0xFFFE || code == 0xFFFF)
                result += "\uFFFD";
            else
                result += bytes;
        }
    });
    return result;
}

std::string attribute(std::string_view text) {
    return xml(text, true);
}

std::string secondsAttribute(double seconds) {
    std::ostringstream text;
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

std::size_t unreadableCases(const SubmissionResult& submission) {
    return static_cast<std::size_t>(
        std::count_if(submission.cases.begin(), submission.cases.end(),
                      [](const CaseResult& c) { return c.status == CaseStatus::Unreadable; }));
}

// A case that could not run is an error, one that ran and did not pass a failure, as test
// runners count them. The whole run's failures, errors and time would be known only at the
// end: test runners add them up from the suites.
class JUnitWriter : public FormatWriter {
public:
    using FormatWriter::FormatWriter;

    void begin(const std::vector<Submission>& submissions) override {
        out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             << "<testsuites name=\"" << attribute(task_.title) << "\" tests=\""
             << submissions.size() * task_.cases.size() << "\">\n";
    }

    void add(const SubmissionResult& submission) override {
        const std::size_t suiteErrors = unreadableCases(submission);
        out_ << "  <testsuite name=\"" << attribute(submission.file) << "\" tests=\""
             << submission.cases.size() << "\" failures=\""
             << submission.cases.size() - static_cast<std::size_t>(submission.passed()) -
                    suiteErrors
             << "\" errors=\"" << suiteErrors << "\" time=\""
             << secondsAttribute(secondsOf(submission)) << "\">\n"
             << "    <properties>\n      <property name=\"points\" value=\""
             << pointsOf(task_, submission) << "\"/>\n      <property name=\"max_points\" value=\""
             << mostPoints(task_) << "\"/>\n";
        for (const std::string& note : notesOf(task_, submission))
            out_ << "      <property name=\"note\" value=\"" << attribute(note) << "\"/>\n";
        out_ << "    </properties>\n";
        for (std::size_t c = 0; c < task_.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            out_ << "    <testcase classname=\"" << attribute(submission.file) << "\" name=\""
                 << attribute(task_.cases[c].name) << "\" time=\""
                 << secondsAttribute(result.seconds) << "\">\n";
            if (task_.cases[c].hidden)
                out_ << "      <properties>\n        <property name=\"hidden\" value=\"true\"/>\n"
                     << "      </properties>\n";
            if (result.status != CaseStatus::Pass) {
                const char* element = result.status == CaseStatus::Unreadable ? "error" : "failure";
                out_ << "      <" << element << " type=\"" << statusName(result.status)
                     << "\" message=\"" << attribute(explanation(result)) << "\">"
                     << xml("expected:\n" + listing(task_.cases[c].output) + "output:\n" +
                            listing(result.output))
                     << "</" << element << ">\n";
            }
            out_ << "      <system-out>" << xml(listing(result.output)) << "</system-out>\n"
                 << "    </testcase>\n";
        }
        out_ << "  </testsuite>\n";
        tally_.add(submission);
    }

    void finish() override {
        if (!otherFiles_.empty()) {
            // A comment cannot hold "--".
            std::string comment = xml(otherFilesText(otherFiles_));
            for (std::size_t at = comment.find("--"); at != std::string::npos;
                 at = comment.find("--", at))
                comment.replace(at, 2, "-\u2010");
            out_ << "  <!-- " << comment << " -->\n";
        }
        out_ << "</testsuites>\n";
    }
};

// --- tap ---------------------------------------------------------------------------------

// A TAP description, visible and on one line: "#" would start a directive.
std::string tapDescription(std::string_view text) {
    std::string result;
    for (const char c : visible(text)) {
        if (c == '#' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

// A YAML double-quoted scalar. What YAML does not print goes escaped: controls as \xNN,
// which TAP readers know too, and a blank after a colon, which TAP::Parser's reader would
// take for a key of a mapping; U+FFFE and U+FFFF, which YAML refuses even escaped by some
// readers, as U+FFFD.
std::string yamlString(std::string_view text) {
    std::string result = "\"";
    bool afterColon = false;
    eachValidCodePoint(text, [&result, &afterColon](char32_t code, std::string_view bytes) {
        if (code == U'"' || code == U'\\')
            result += "\\" + std::string(bytes);
        else if (code == U' ' && afterColon)
            result += "\\x20";
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            result += "\\x" + hex(code, 2);
        else if (code == 0xFFFE || code == 0xFFFF)
            result += "\uFFFD";
        else
            result += bytes;
        afterColon = code == U':';
    });
    return result + "\"";
}

void yamlLines(std::ostream& out, std::string_view key, const std::vector<std::string>& lines) {
    out << "  " << key << ":" << (lines.empty() ? " []" : "") << "\n";
    for (const std::string& line : lines)
        out << "    - " << yamlString(line) << "\n";
}

class TapWriter : public FormatWriter {
public:
    using FormatWriter::FormatWriter;

    void begin(const std::vector<Submission>& submissions) override {
        out_ << "TAP version 13\n1.." << submissions.size() * task_.cases.size() << "\n";
    }

    void add(const SubmissionResult& submission) override {
        out_ << "# " << tapDescription(submission.file) << ": " << pointsText(task_, submission)
             << " points\n";
        for (const std::string& note : notesOf(task_, submission))
            out_ << "# " << tapDescription(submission.file) << ": note: " << tapDescription(note)
                 << "\n";
        for (std::size_t c = 0; c < task_.cases.size(); ++c) {
            const CaseResult& result = submission.cases[c];
            const bool passed = result.status == CaseStatus::Pass;
            out_ << (passed ? "ok " : "not ok ") << ++number_ << " - "
                 << tapDescription(submission.file + ": " + task_.cases[c].name) << "\n";
            if (passed)
                continue;
            out_ << "  ---\n  status: " << statusName(result.status)
                 << (task_.cases[c].hidden ? "\n  hidden: true" : "")
                 << "\n  message: " << yamlString(explanation(result)) << "\n";
            if (result.line)
                out_ << "  line: " << *result.line << "\n";
            out_ << "  steps: " << result.steps << "\n";
            yamlLines(out_, "expected", task_.cases[c].output);
            yamlLines(out_, "output", result.output);
            out_ << "  ...\n";
        }
        tally_.add(submission);
    }

    void finish() override {
        out_ << "# " << tally_.summary(task_) << "\n";
        if (!otherFiles_.empty())
            out_ << "# " << tapDescription(otherFilesText(otherFiles_)) << "\n";
    }

private:
    std::size_t number_ = 0;
};

// --- csv ---------------------------------------------------------------------------------

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break, its quotes
// doubled. A leading "=", "+", "-" or "@" would make a spreadsheet program read a formula,
// so such a field gets a leading apostrophe, as spreadsheet programs show text.
std::string csvField(std::string_view text) {
    std::string field(text);
    if (!field.empty() && std::string_view("=+-@").find(field[0]) != std::string_view::npos)
        field.insert(0, 1, '\'');
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quotedField = "\"";
    for (const char c : field) {
        if (c == '"')
            quotedField += '"';
        quotedField += c;
    }
    return quotedField + "\"";
}

class CsvWriter : public FormatWriter {
public:
    using FormatWriter::FormatWriter;

    void begin(const std::vector<Submission>&) override {
        // The byte order mark tells spreadsheet programs that the Cyrillic is UTF-8.
        out_ << "\xEF\xBB\xBF";
        std::vector<std::string> header = {"file", "passed", "cases", "points", "max_points"};
        for (const TaskCase& taskCase : task_.cases)
            header.push_back(validUtf8(taskCase.name));
        header.emplace_back("notes");
        row(header);
    }

    void add(const SubmissionResult& submission) override {
        std::vector<std::string> fields = {
            validUtf8(submission.file), std::to_string(submission.passed()),
            std::to_string(submission.cases.size()), std::to_string(pointsOf(task_, submission)),
            std::to_string(mostPoints(task_))};
        for (const CaseResult& result : submission.cases)
            fields.emplace_back(statusName(result.status));
        fields.push_back(validUtf8(joined(notesOf(task_, submission), "; ")));
        row(fields);
        tally_.add(submission);
    }

    // Below the gradebook, a table of its own: how the class did on each case, and what in
    // the folders was not checked.
    void finish() override {
        row({});
        row({"case", "name", "passed", "submissions", "hidden"});
        for (std::size_t c = 0; c < task_.cases.size(); ++c)
            row({std::to_string(c + 1), validUtf8(task_.cases[c].name),
                 std::to_string(tally_.passesPerCase[c]), std::to_string(tally_.submissions),
                 task_.cases[c].hidden ? "yes" : "no"});
        for (const std::string& file : otherFiles_)
            row({"not checked", validUtf8(file)});
    }

private:
    void row(const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out_ << (i ? "," : "") << csvField(fields[i]);
        out_ << "\r\n";
    }
};

std::unique_ptr<FormatWriter> formatWriter(std::ostream& out, ReportFormat format, const Task& task,
                                           const std::vector<std::string>& otherFiles) {
    switch (format) {
    case ReportFormat::Text:
        return std::make_unique<TextWriter>(out, task, otherFiles);
    case ReportFormat::Json:
        return std::make_unique<JsonWriter>(out, task, otherFiles);
    case ReportFormat::JUnit:
        return std::make_unique<JUnitWriter>(out, task, otherFiles);
    case ReportFormat::Tap:
        return std::make_unique<TapWriter>(out, task, otherFiles);
    case ReportFormat::Csv:
        break;
    }
    return std::make_unique<CsvWriter>(out, task, otherFiles);
}

} // namespace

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

ReportWriter::ReportWriter(std::ostream& out, ReportFormat format, const Task& task,
                           const std::vector<Submission>& submissions,
                           const std::vector<std::string>& otherFiles)
    : writer_(formatWriter(out, format, task, otherFiles)), submissions_(submissions) {}

ReportWriter::~ReportWriter() = default;

void ReportWriter::begin() {
    if (!begun_)
        writer_->begin(submissions_);
    begun_ = true;
}

void ReportWriter::add(const SubmissionResult& submission) {
    begin();
    writer_->add(submission);
}

void ReportWriter::finish() {
    begin();
    writer_->finish();
}

void writeReport(std::ostream& out, ReportFormat format, const Task& task,
                 const std::vector<SubmissionResult>& submissions,
                 const std::vector<std::string>& otherFiles) {
    std::vector<Submission> files;
    files.reserve(submissions.size());
    for (const SubmissionResult& submission : submissions)
        files.push_back({submission.file, std::nullopt});
    ReportWriter writer(out, format, task, files, otherFiles);
    for (const SubmissionResult& submission : submissions)
        writer.add(submission);
    writer.finish();
}

std::string terminalText(std::string_view text) {
    return visible(text);
}

} // namespace zuro
