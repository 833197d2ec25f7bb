#include "lint.h"

#include "blanks.h"
#include "commands.h"
#include "cp1251.h"
#include "error.h"
#include "integer_text.h"
#include "machine.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace zuro {

namespace {

constexpr std::string_view kStepFails = ": шаг завершится ошибкой";
constexpr std::size_t kShownCharacters = 30;

Operand operandOf(Command command) {
    return infoOf(command).operand;
}

std::optional<int32_t> integerOf(std::string_view text) {
    try {
        return textToInteger(text);
    } catch (const ZuroError&) {
        return std::nullopt;
    }
}

bool isCell(int32_t number) {
    return number >= 0 && number < kCellCount;
}

// A piece of a program line as the learner reads it, cut short when long.
std::string shown(std::string_view line) {
    if (line.size() <= kShownCharacters)
        return "«" + cp1251ToUtf8(line) + "»";
    return "«" + cp1251ToUtf8(line.substr(0, kShownCharacters)) + "…»";
}

// "операнд «пять» команды ПРИ — не целое число".
std::string notAnInteger(std::string_view before, std::string_view text, std::string_view after) {
    std::string warning = std::string(before) + " «" + cp1251ToUtf8(text) + "»" +
                          std::string(after) + " — не целое число";
    if (!text.empty() && text.back() == ' ' &&
        integerOf(text.substr(0, text.find_last_not_of(' ') + 1)))
        warning += " (в конце пробел)";
    return warning + std::string(kStepFails);
}

std::string noSuchCell(int32_t number) {
    return "ячейки " + integerToText(number) + " нет, номера ячеек — от 0 до 32000" +
           std::string(kStepFails);
}

// Why the step of a line that names `command` would fail whatever the machine holds; empty
// when it would not. The operand starts at character 5; "№" there makes the rest a cell
// number.
std::string operandFault(Command command, std::string_view line) {
    const std::string_view name = infoOf(command).name.view();
    const std::string_view operand = line.size() >= 5 ? line.substr(4) : std::string_view();
    if (operand.empty())
        return "у команды " + cp1251ToUtf8(name) + " нет операнда, а нужно целое число" +
               std::string(kStepFails);
    if (operand[0] == kIndirectMark) {
        const std::string_view cellText = operand.substr(1);
        const std::optional<int32_t> cell = integerOf(cellText);
        if (!cell)
            return notAnInteger("номер ячейки", cellText, " после «№»");
        return isCell(*cell) ? std::string() : noSuchCell(*cell);
    }
    const std::optional<int32_t> value = integerOf(operand);
    if (!value)
        return notAnInteger("операнд", operand, " команды " + cp1251ToUtf8(name));
    if (command == Command::PER && !isCell(*value))
        return noSuchCell(*value);
    if (command == Command::DEL && *value == 0)
        return "деление на ноль" + std::string(kStepFails);
    return {};
}

bool runsCleanly(std::string_view line) {
    const std::optional<Command> command = commandOf(line);
    return command &&
           (operandOf(*command) != Operand::Integer || operandFault(*command, line).empty());
}

// «ЗАГ5» with the separator put back: «ЗАГ 5».
std::string withSeparator(std::string_view line) {
    std::string spaced(line.substr(0, 3));
    spaced += ' ';
    spaced += line.substr(3);
    return spaced;
}

// The line as it was meant, when it runs cleanly or does so with the separator put back.
std::optional<std::string> meantLine(std::string_view line) {
    if (runsCleanly(line))
        return std::string(line);
    if (std::string spaced = withSeparator(line); runsCleanly(spaced))
        return spaced;
    return std::nullopt;
}

bool beginsAnOperand(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '$' || c == kIndirectMark;
}

bool startsACommand(char first) {
    return std::any_of(kCommands.begin(), kCommands.end(),
                       [first](const CommandInfo& info) { return info.name.bytes[0] == first; });
}

// A letter of either alphabet, or a digit: a character a text is unlikely to begin with
// straight after the command name.
bool isLetterOrDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

// Latin letters that look like Cyrillic ones, capital and small, and their Cyrillic twins
// in the same order.
constexpr std::string_view kLatinLookAlikes = "ABCEHKMOPTXYabcehkmoptxy";
constexpr Cp1251Literal kCyrillicTwins = U"АВСЕНКМОРТХУавсенкмортху";
static_assert(kLatinLookAlikes.size() == kCyrillicTwins.view().size());

// Digits that look like Cyrillic capitals: 3 for З, 0 for О.
constexpr std::string_view kDigitLookAlikes = "30";
constexpr Cp1251Literal kDigitTwins = U"ЗО";
static_assert(kDigitLookAlikes.size() == kDigitTwins.view().size());

std::optional<char> twinIn(char c, std::string_view lookAlikes, std::string_view twins) {
    const std::size_t at = lookAlikes.find(c);
    if (at == std::string_view::npos)
        return std::nullopt;
    return twins[at];
}

std::optional<char> cyrillicTwin(char latin) {
    return twinIn(latin, kLatinLookAlikes, kCyrillicTwins.view());
}

// The capital of a small Cyrillic letter in Windows-1251; other bytes unchanged.
char capital(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xE0)
        return static_cast<char>(byte - 0x20);
    if (byte == 0xB8) // ё
        return static_cast<char>(0xA8);
    return c;
}

// The line with its command field written as the step expects it: Cyrillic letters for
// Latin look-alikes, capitals for small letters. Collects the Latin letters it replaced
// and whether it raised any letter.
struct Respelt {
    std::string line;
    std::vector<char> latinLetters;
    std::vector<char> digits;
    bool raised = false;
};

void noteOnce(std::vector<char>& characters, char c) {
    if (std::find(characters.begin(), characters.end(), c) == characters.end())
        characters.push_back(c);
}

Respelt respelt(std::string_view line) {
    Respelt result{std::string(line), {}, {}, false};
    for (std::size_t i = 0; i < std::min<std::size_t>(3, line.size()); ++i) {
        char& c = result.line[i];
        if (const std::optional<char> twin = twinIn(c, kDigitLookAlikes, kDigitTwins.view())) {
            noteOnce(result.digits, c);
            c = *twin;
        }
        if (const std::optional<char> twin = cyrillicTwin(c)) {
            noteOnce(result.latinLetters, c);
            c = *twin;
        }
        const char raised = capital(c);
        result.raised |= raised != c;
        c = raised;
    }
    return result;
}

// Whether two short words are one typing slip apart: a character added, dropped or
// changed, or two neighbours swapped.
bool oneSlipApart(std::string_view typed, std::string_view name) {
    if (typed == name)
        return false;
    if (typed.size() == name.size()) {
        std::size_t first = 0;
        while (typed[first] == name[first])
            ++first;
        const std::string_view restTyped = typed.substr(first + 1);
        const std::string_view restName = name.substr(first + 1);
        if (restTyped == restName)
            return true; // one changed
        return first + 1 < typed.size() && typed[first] == name[first + 1] &&
               typed[first + 1] == name[first] && typed.substr(first + 2) == name.substr(first + 2);
    }
    const std::string_view longer = typed.size() > name.size() ? typed : name;
    const std::string_view shorter = typed.size() > name.size() ? name : typed;
    if (longer.size() != shorter.size() + 1)
        return false;
    for (std::size_t i = 0; i < longer.size(); ++i) {
        std::string dropped(longer);
        dropped.erase(i, 1);
        if (dropped == shorter)
            return true;
    }
    return false;
}

// The nearest line that runs cleanly with a whole command name in place of the mistyped
// one: the word before the first blank one slip away from a name, or the name with a blank
// typed into it («П СТ»).
std::optional<std::string> oneSlipAway(std::string_view line) {
    for (std::size_t i = 1; i <= 2 && i < line.size(); ++i) {
        if (line[i] != ' ')
            continue;
        std::string joined(line);
        joined.erase(i, 1);
        if (runsCleanly(joined))
            return joined;
    }
    const std::string_view word = line.substr(0, std::min(line.find(' '), line.size()));
    if (word.size() < 2 || word.size() > 4)
        return std::nullopt;
    for (const CommandInfo& info : kCommands) {
        if (!oneSlipApart(word, info.name.view()))
            continue;
        const std::string candidate =
            std::string(info.name.view()) + std::string(line.substr(word.size()));
        if (runsCleanly(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool isLetter(char c) {
    return isLetterOrDigit(c) && !(c >= '0' && c <= '9');
}

// «ВЫВОДИМ ОТВЕТ»: a phrase whose first word begins with a command's name runs as that
// command; the learner meant a comment and left out its "*". A text command glued to its
// text («ПСТПривет») has a warning of its own.
std::string phraseWarning(Command command, std::string_view line) {
    if (operandOf(command) == Operand::Text || line.size() < 5 || !isLetter(line[3]) ||
        line.find(' ') == std::string_view::npos)
        return {};
    const std::string_view word = line.substr(0, line.find(' '));
    const std::string name = cp1251ToUtf8(infoOf(command).name.view());
    return shown(word) + " начинается с имени команды " + name + ", и строка выполнится как " +
           name + "; если это пояснение, начните строку со «*»";
}

// The line a jump lands on, when its operand is a constant: ВНЗ adds it to the line's
// number, ВВХ takes it away.
std::optional<int64_t> landingLine(std::string_view line, int32_t number) {
    const std::optional<Command> command = commandOf(line);
    if (!command || (*command != Command::VNZ && *command != Command::VVKh) || line.size() < 5 ||
        line[4] == kIndirectMark)
        return std::nullopt;
    const std::optional<int32_t> value = integerOf(line.substr(4));
    if (!value)
        return std::nullopt;
    return *command == Command::VNZ ? int64_t{number} + *value : int64_t{number} - *value;
}

std::string jumpWarning(std::string_view line, int32_t number) {
    const std::optional<int64_t> landing = landingLine(line, number);
    if (!landing || *landing >= 1)
        return {};
    return "переход " + shown(line) + " в строке " + std::to_string(number) +
           " садится на строку " + std::to_string(*landing) +
           ", выше первой: там строк нет, машина сделает пустые шаги и начнёт снова со строки 1";
}

std::string nameWarning(const Respelt& spelling, std::string_view line, std::string_view meant) {
    std::string what;
    if (!spelling.digits.empty()) {
        what = spelling.digits.size() == 1 ? "цифра " : "цифры ";
        for (std::size_t i = 0; i < spelling.digits.size(); ++i)
            what += (i ? ", «" : "«") + std::string(1, spelling.digits[i]) + "»";
        what += " вместо буквы";
    } else if (!spelling.latinLetters.empty()) {
        what = spelling.latinLetters.size() == 1 ? "латинская буква " : "латинские буквы ";
        for (std::size_t i = 0; i < spelling.latinLetters.size(); ++i)
            what += (i ? ", «" : "«") + std::string(1, spelling.latinLetters[i]) + "»";
        if (spelling.raised)
            what += " и строчные буквы";
    } else {
        what = "строчные буквы";
    }
    return "в имени команды " + what + ": " + shown(line.substr(0, 3)) +
           " — не команда, строка ничего не делает; видимо, имелось в виду " + shown(meant);
}

} // namespace

std::string lintLine(std::string_view line) {
    if (const std::optional<Command> command = commandOf(line)) {
        if (std::string warning = phraseWarning(*command, line); !warning.empty())
            return warning;
        // «ПСТПривет»: the fourth character is taken as the separator, so the text loses it.
        if (operandOf(*command) == Operand::Text && line.size() > 3 && isLetterOrDigit(line[3]))
            return "четвёртый знак " + shown(line.substr(3, 1)) +
                   " принят за разделитель, и текст начнётся без него: видимо, пропущен пробел "
                   "— " +
                   shown(withSeparator(line));
        if (operandOf(*command) != Operand::Integer)
            return {};
        // «ЗАГ5», «ЗАГ-5»: the fourth character is taken as the separator, and the operand
        // loses its first character.
        if (line.size() > 3 && beginsAnOperand(line[3])) {
            const std::string spaced = withSeparator(line);
            if (runsCleanly(spaced))
                return "четвёртый знак " + shown(line.substr(3, 1)) +
                       " принят за разделитель, операнд начинается после него: видимо, "
                       "пропущен пробел — " +
                       shown(spaced);
        }
        return operandFault(*command, line);
    }
    if (line.empty())
        return {};
    if (isBlank(line[0])) {
        const std::size_t start = line.find_first_not_of(kBlanks);
        if (start != std::string_view::npos && runsCleanly(line.substr(start)))
            return "перед именем команды " +
                   std::string(line[0] == '\t' ? "табуляция" : "пробелы") +
                   ": имя должно стоять с первого знака, иначе строка ничего не делает — " +
                   shown(line.substr(start));
        return {};
    }
    const Respelt spelling = respelt(line);
    if (!startsACommand(spelling.line[0]))
        return {};
    if (commandOf(spelling.line)) {
        // «Привет» raised is «ПРИвет», whose operand is no number: a word, not a command.
        const std::optional<std::string> meant = meantLine(spelling.line);
        return meant ? nameWarning(spelling, line, *meant) : std::string();
    }
    if (const std::optional<std::string> meant = oneSlipAway(spelling.line))
        return shown(line) + " — не команда, строка ничего не делает; видимо, имелось в виду " +
               shown(*meant);
    return {};
}

std::vector<LintWarning> lintProgram(const std::vector<std::string>& lines) {
    std::vector<LintWarning> warnings;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto number = static_cast<int32_t>(i + 1);
        std::string text = lintLine(lines[i]);
        if (text.empty())
            text = jumpWarning(lines[i], number);
        if (!text.empty())
            warnings.push_back({number, std::move(text)});
    }
    return warnings;
}

} // namespace zuro
