/*
 * Puts the results of a check into Russian words for a pupil or a teacher. submissionFeedback
 * fills the totals and calls caseFeedback for each case; that one either withholds the details of
 * a hidden case or lets explain work out the explanation, the differing line, the hint and the
 * notes. feedbackText then lays the finished structure out as plain text and decides nothing about
 * what may be seen, so whatever a pupil must not see has to be left out before it.
 */
#include "feedback.h"

#include "blanks.h"
#include "code_points.h"
#include "difference.h"
#include "notes.h"

#include <algorithm>

namespace zuro {

namespace {

// A missing line stays nullopt instead of becoming an empty string, so that shownLine can still
// tell "no such line" from a line that is empty.
std::optional<std::string> visibleOrMissing(const std::optional<std::string>& line) {
    if (!line)
        return std::nullopt;
    return withVisibleBlanks(*line);
}

std::string withoutLeadingBlanks(std::string_view line) {
    const std::size_t start = line.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string() : std::string(line.substr(start));
}

std::string withoutBlanks(std::string_view line) {
    std::string result;
    for (const char c : line)
        if (!isBlank(c))
            result += c;
    return result;
}

// The text with Cyrillic and Latin capitals made small, and Latin letters that look like
// Cyrillic ones made those: what the pupil's eye reads alike.
std::u32string readAlike(std::string_view text, bool foldLookAlikes) {
    // The two strings pair by position and must stay equally long. They pair letters whose
    // capitals look alike as well, such as h with н and b with в, since smallLetters has already
    // lowered H and B by the time they are looked up.
    static constexpr std::u32string_view kLatin = U"abcehkmoptxy";
    static constexpr std::u32string_view kCyrillic = U"авсенкмортху";
    std::u32string result = smallLetters(text);
    if (foldLookAlikes)
        for (char32_t& code : result)
            if (const std::size_t at = kLatin.find(code); at != std::u32string_view::npos)
                code = kCyrillic[at];
    return result;
}

std::string tabsAsSpaces(std::string text) {
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// One sign is allowed, and a sign alone is no integer. The range is not looked at, so a number too
// long for 32 bits passes as well.
bool isInteger(std::string_view text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "лишний пробел в конце строки", "не хватает табуляции в начале строки"...
std::string blanksHint(std::string_view longer, std::string_view shorter, bool extra, bool atEnd) {
    // Expects two lines that differ in blanks at the named end, and takes the surplus by length
    // alone: "5  " against "5" at the end leaves two spaces, hence the plural. One tab among the
    // surplus is enough for the hint to speak of tabs.
    const std::string_view blanks =
        atEnd ? longer.substr(shorter.size()) : longer.substr(0, longer.size() - shorter.size());
    const bool tabs = blanks.find('\t') != std::string_view::npos;
    const bool many = blanks.size() > 1;
    std::string what;
    if (extra)
        what = tabs ? (many ? "лишние табуляции" : "лишняя табуляция")
                    : (many ? "лишние пробелы" : "лишний пробел");
    else
        what =
            tabs ? "не хватает табуляции" : (many ? "не хватает пробелов" : "не хватает пробела");
    return what + (atEnd ? " в конце строки" : " в начале строки");
}

// A plain hint for a line the pupil printed differently from the expected one.
std::string lineHint(const Difference& difference, const CaseResult& result) {
    // The tests go from the narrowest cause to the widest, and the first that fits gives the hint,
    // so their order matters. Both sides must come with their real blanks, not the visible marks,
    // or the tests on blanks would find none.
    if (!difference.got)
        return result.output.empty() && result.outputLines == 0
                   ? "программа ничего не вывела"
                   : "программа вывела меньше строк, чем нужно";
    if (!difference.expected)
        return "программа вывела лишнюю строку";
    const std::string& expected = *difference.expected;
    const std::string& got = *difference.got;
    const bool extra = got.size() > expected.size();
    const std::string& longer = extra ? got : expected;
    const std::string& shorter = extra ? expected : got;
    // Comes before the tests on the ends: a tab in place of a space leaves the lengths equal, and
    // blanksHint would have no surplus to describe.
    if (tabsAsSpaces(expected) == tabsAsSpaces(got))
        return "табуляция вместо пробела или пробел вместо табуляции";
    if (withoutTrailingBlanks(expected) == withoutTrailingBlanks(got))
        return blanksHint(longer, shorter, extra, true);
    if (withoutLeadingBlanks(expected) == withoutLeadingBlanks(got))
        return blanksHint(longer, shorter, extra, false);
    // Catches what neither end explains, such as "1 2" printed as "12", or blanks wrong at both
    // ends at once.
    if (withoutBlanks(expected) == withoutBlanks(got))
        return "пробелы стоят не там, где нужно";
    // Must precede the look-alike test, which ignores case too and would blame Latin letters for a
    // plain "ДА" against "да". "СОМ" typed in Latin letters fails here and matches there.
    if (readAlike(expected, false) == readAlike(got, false))
        return "перепутаны заглавные и строчные буквы";
    if (readAlike(expected, true) == readAlike(got, true))
        return "латинские буквы вместо русских";
    if (isInteger(expected) && isInteger(got))
        return "число не то: нужно " + expected + ", а вышло " + got;
    // No hint fits; the texts built from the feedback leave an empty hint out.
    return {};
}

// "строка 4: " before what happened there, when the run was on a line.
std::string onLine(const CaseResult& result) {
    return result.line ? "строка " + std::to_string(*result.line) + ": " : std::string();
}

struct ErrorInRussian {
    std::string_view english;
    std::string_view russian;
    std::string_view hint;
};

// The messages of a failed step, as the run window's error box shows them.
constexpr ErrorInRussian kErrors[] = {
    {"Division by zero", "деление на ноль", "на ноль делить нельзя: проверьте делитель"},
    {"Integer overflow", "переполнение", "число вышло за пределы от -2147483648 до 2147483647"},
    {"Range check error", "нет такой ячейки или строки",
     "номера ячеек — от 0 до 32000, номера строк — от 1 до 32000"},
};
constexpr std::string_view kNotAnInteger = " is not a valid integer value";

void explainError(const CaseResult& result, CaseFeedback& feedback) {
    // The final dot goes first, because the table and kNotAnInteger are both matched without it.
    std::string message = result.message.value_or("");
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    std::string what = message;
    // Stands for a message that matches nothing below, which is then shown in its own words.
    feedback.hint = "шаг этой строки завершился ошибкой";
    for (const ErrorInRussian& error : kErrors)
        if (message == error.english) {
            what = error.russian;
            feedback.hint = error.hint;
        }
    // The 2 stands for the quotes. For "'12a' is not a valid integer value" the sizes give 34 - 29
    // - 2 = 3 characters from index 1, which is 12a. The test asks for at least one character
    // between the quotes, so the subtraction cannot wrap around.
    if (message.size() > kNotAnInteger.size() + 2 && message.front() == '\'' &&
        message.ends_with(kNotAnInteger)) {
        const std::string text = message.substr(1, message.size() - kNotAnInteger.size() - 2);
        what = "«" + withVisibleBlanks(text) + "» — не целое число";
        feedback.hint = "операнд или ответ должен быть целым числом";
    }
    feedback.explanation = onLine(result) + what;
}

std::string secondsInRussian(double seconds) {
    std::string number = secondsText(seconds);
    // Russian writes a decimal comma.
    std::replace(number.begin(), number.end(), '.', ',');
    return number + " с";
}

void explain(const TaskCase& taskCase, const CaseResult& result, CaseFeedback& feedback) {
    const std::size_t given = taskCase.input.size();
    // An unreadable file never ran, so the answers it did not ask for say nothing about the
    // program. The note is added ahead of the switch, so a case that passes can carry it too.
    const bool answersLeft = result.status != CaseStatus::Unreadable && result.answersAsked < given;
    if (answersLeft)
        feedback.notes.push_back(unusedAnswersInRussian(result.answersAsked, given));
    switch (result.status) {
    case CaseStatus::Pass:
        return;
    case CaseStatus::Wrong:
        break;
    case CaseStatus::Error:
        explainError(result, feedback);
        break;
    case CaseStatus::Steps: {
        const std::string steps = russianCount(taskCase.steps, "шаг", "шага", "шагов");
        feedback.explanation = onLine(result) + "предел в " + steps + " остановил программу";
        feedback.hint = "программа не остановилась за " + steps;
        break;
    }
    case CaseStatus::Time:
        feedback.explanation = onLine(result) + "предел времени " +
                               secondsInRussian(taskCase.seconds) + " остановил программу";
        feedback.hint = "программа не остановилась за " + secondsInRussian(taskCase.seconds);
        break;
    case CaseStatus::Input:
        feedback.explanation = onLine(result) + "программа спросила «" + result.prompt +
                               "», а ответов больше нет: проверка даёт " +
                               russianCount(given, "ответ", "ответа", "ответов");
        feedback.hint = "программа спрашивает больше чисел, чем нужно";
        break;
    // Returns before the comparison: without a run there is no output, and the first expected line
    // would be reported as missing.
    case CaseStatus::Unreadable:
        feedback.explanation = "файл не удалось проверить: " + result.message.value_or("");
        feedback.hint = "сдайте файл программы ЗУРО (.ZUR)";
        return;
    }
    // A checked case carries the difference its run found on every line; the kept output
    // may be cut, so it is compared here only for a result that carries none.
    const std::optional<Difference> difference =
        result.difference ? result.difference
                          : firstDifference(taskCase.output, result.output, taskCase.comparison,
                                            result.nonBlankLinesCut);
    // Also reached by cases that stopped on an error or a limit, so the pupil sees how far the
    // output was right. Only the copies in feedback get visible blanks; lineHint below needs the
    // lines as they were.
    if (difference) {
        feedback.differenceLine = difference->line;
        feedback.expected = visibleOrMissing(difference->expected);
        feedback.got = visibleOrMissing(difference->got);
    }
    // The other statuses keep the explanation and hint the switch gave them.
    if (result.status != CaseStatus::Wrong)
        return;
    // Unasked answers take precedence over the look of the line. With 2 given, asking 1 gives "не
    // все числа" and asking none "ни одного числа"; with 1 given and none asked, the singular is
    // used.
    if (answersLeft)
        feedback.hint = result.answersAsked > 0 ? "программа спросила не все числа"
                        : given == 1 ? "программа не спросила число"
                                     : "программа не спросила ни одного числа";
    else if (difference)
        feedback.hint = lineHint(*difference, result);
    if (difference)
        feedback.explanation =
            "строка вывода " + std::to_string(difference->line) + " не такая, как нужно";
}

std::string pointsInRussian(uint64_t points) {
    return russianCount(points, "балл", "балла", "баллов");
}

} // namespace

// A new status needs a branch here and one in explain; without them its text is empty and its case
// gets no explanation.
std::string_view statusInRussian(CaseStatus status) {
    switch (status) {
    case CaseStatus::Pass:
        return "пройден";
    case CaseStatus::Wrong:
        return "неверный вывод";
    case CaseStatus::Error:
        return "ошибка";
    case CaseStatus::Steps:
        return "предел шагов";
    case CaseStatus::Time:
        return "предел времени";
    case CaseStatus::Input:
        return "не хватило ответов";
    case CaseStatus::Unreadable:
        return "файл не проверен";
    }
    return "";
}

// An empty line shows as «», a missing one as the words of kNoLineInRussian.
std::string shownLine(const std::optional<std::string>& line) {
    return line ? "«" + *line + "»" : std::string(kNoLineInRussian);
}

std::string withVisibleBlanks(std::string_view line) {
    std::string result;
    // Going byte by byte is sound for UTF-8: the bytes of a longer sequence are all 0x80 or above,
    // so none is taken for a blank or a control character.
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ')
            result += "·";
        else if (c == '\t')
            result += "→";
        else if (byte < 0x20) {
            // U+2400 and on: the pictures of the control characters.
            const char32_t picture = 0x2400 + byte;
            // The picture's code point written as three UTF-8 bytes: for byte 0x07 it is U+2407,
            // which gives E2 90 87.
            result += static_cast<char>(0xE0 | (picture >> 12));
            result += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (picture & 0x3F));
        } else if (byte == 0x7F)
            result += "␡";
        else
            result += c;
    }
    return result;
}

CaseFeedback caseFeedback(const TaskCase& taskCase, const CaseResult& result, FeedbackView view) {
    CaseFeedback feedback;
    feedback.name = taskCase.name;
    feedback.passed = result.status == CaseStatus::Pass;
    feedback.points = taskCase.points;
    // Returns before the line, the difference, the notes or the kind of failure are filled in, so
    // a hidden case tells a pupil only its name, its points and whether it passed. checkSheet
    // relies on withheld to pass over such a case.
    if (taskCase.hidden && view == FeedbackView::Pupil) {
        feedback.withheld = true;
        feedback.status = feedback.passed ? statusInRussian(CaseStatus::Pass) : kFailedInRussian;
        return feedback;
    }
    feedback.status = statusInRussian(result.status);
    if (result.line && result.status != CaseStatus::Pass)
        feedback.programLine = result.line;
    explain(taskCase, result, feedback);
    return feedback;
}

SubmissionFeedback submissionFeedback(const Task& task, const SubmissionResult& submission,
                                      FeedbackView view) {
    // The totals cover hidden cases in either view; only the details in caseFeedback depend on it.
    SubmissionFeedback feedback;
    feedback.title = task.title;
    feedback.file = submission.file;
    feedback.passed = submission.passed();
    feedback.total = submission.cases.size();
    feedback.points = pointsOf(task, submission);
    feedback.mostPoints = mostPoints(task);
    for (const FileNote& note : submission.notes)
        feedback.notes.push_back(noteInRussian(note));
    // Results pair with the task's cases by index, and the shorter list ends the loop.
    for (std::size_t c = 0; c < task.cases.size() && c < submission.cases.size(); ++c)
        feedback.cases.push_back(caseFeedback(task.cases[c], submission.cases[c], view));
    return feedback;
}

std::string feedbackText(const SubmissionFeedback& feedback) {
    std::string text = "Задача «" + feedback.title + "»\nФайл: " + feedback.file + "\n" +
                       "Пройдено проверок: " + std::to_string(feedback.passed) + " из " +
                       std::to_string(feedback.total) + ", " + pointsInRussian(feedback.points) +
                       " из " + std::to_string(feedback.mostPoints) + "\n";
    for (const std::string& note : feedback.notes)
        text += "Заметка: " + note + "\n";
    for (std::size_t c = 0; c < feedback.cases.size(); ++c) {
        const CaseFeedback& one = feedback.cases[c];
        text += "\n" + std::to_string(c + 1) + ". «" + one.name + "»: " + one.status + " (" +
                pointsInRussian(one.passed ? one.points : 0) + " из " + std::to_string(one.points) +
                ")\n";
        if (!one.explanation.empty())
            text += "   " + one.explanation + "\n";
        // expected and got already have their blanks made visible, so they are printed as they
        // are.
        if (one.differenceLine)
            text += "   строка вывода " + std::to_string(*one.differenceLine) + ":\n" +
                    "     нужно: " + shownLine(one.expected) + "\n" +
                    "     вышло: " + shownLine(one.got) + "\n";
        if (!one.hint.empty())
            text += "   Подсказка: " + one.hint + "\n";
        for (const std::string& note : one.notes)
            text += "   Заметка: " + note + "\n";
    }
    return text;
}

} // namespace zuro
