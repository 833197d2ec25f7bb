#include "lint.h"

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

// The command a line's first three characters name, as the step finds it.
std::optional<Command> commandNamed(std::string_view line) {
    const std::string_view field = line.substr(0, 3);
    for (int i = 0; i < kCommandCount; ++i)
        if (field == kCommandNames[i].view())
            return static_cast<Command>(i);
    return std::nullopt;
}

bool takesInteger(Command command) {
    switch (command) {
    case Command::RAZ:
    case Command::NON:
    case Command::PST:
    case Command::OChT:
    case Command::OChS:
    case Command::VYV:
    case Command::VVD:
        return false;
    default:
        return true;
    }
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
    const std::string_view name = kCommandNames[static_cast<int>(command)].view();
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
    const std::optional<Command> command = commandNamed(line);
    return command && (!takesInteger(*command) || operandFault(*command, line).empty());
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
    return std::any_of(kCommandNames.begin(), kCommandNames.end(),
                       [first](const auto& name) { return name.bytes[0] == first; });
}

// Latin letters that look like Cyrillic ones, capital and small, and their Cyrillic twins
// in the same order.
constexpr std::string_view kLatinLookAlikes = "ABCEHKMOPTXYabcehkmoptxy";
constexpr Cp1251Literal kCyrillicTwins = U"АВСЕНКМОРТХУавсенкмортху";
static_assert(kLatinLookAlikes.size() == kCyrillicTwins.view().size());

std::optional<char> cyrillicTwin(char latin) {
    const std::size_t at = kLatinLookAlikes.find(latin);
    if (at == std::string_view::npos)
        return std::nullopt;
    return kCyrillicTwins.view()[at];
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
    bool raised = false;
};

Respelt respelt(std::string_view line) {
    Respelt result{std::string(line), {}, false};
    for (std::size_t i = 0; i < std::min<std::size_t>(3, line.size()); ++i) {
        char& c = result.line[i];
        if (const std::optional<char> twin = cyrillicTwin(c)) {
            if (std::find(result.latinLetters.begin(), result.latinLetters.end(), c) ==
                result.latinLetters.end())
                result.latinLetters.push_back(c);
            c = *twin;
        }
        const char raised = capital(c);
        result.raised |= raised != c;
        c = raised;
    }
    return result;
}

// The nearest line that runs cleanly, one character added or removed before the operand:
// inside the command field or at the separator. Letters of the command names and the blank
// are the characters worth adding.
std::optional<std::string> oneCharacterAway(std::string_view line) {
    for (std::size_t i = 1; i <= 3 && i < line.size(); ++i) {
        std::string candidate(line);
        candidate.erase(i, 1);
        if (runsCleanly(candidate))
            return candidate;
    }
    std::string letters = " ";
    for (const auto& name : kCommandNames)
        for (std::size_t i = 0; i < 3; ++i)
            if (letters.find(name.bytes[i]) == std::string::npos)
                letters += name.bytes[i];
    for (std::size_t i = 1; i <= 3 && i <= line.size(); ++i)
        for (const char letter : letters) {
            std::string candidate(line);
            candidate.insert(i, 1, letter);
            if (runsCleanly(candidate))
                return candidate;
        }
    return std::nullopt;
}

std::string nameWarning(const Respelt& spelling, std::string_view line, std::string_view meant) {
    std::string what;
    if (!spelling.latinLetters.empty()) {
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
    if (const std::optional<Command> command = commandNamed(line)) {
        if (!takesInteger(*command))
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
    const Respelt spelling = respelt(line);
    if (!startsACommand(spelling.line[0]))
        return {};
    if (commandNamed(spelling.line)) {
        // «Привет» raised is «ПРИвет», whose operand is no number: a word, not a command.
        const std::optional<std::string> meant = meantLine(spelling.line);
        return meant ? nameWarning(spelling, line, *meant) : std::string();
    }
    if (const std::optional<std::string> meant = oneCharacterAway(spelling.line))
        return shown(line) + " — не команда, строка ничего не делает; видимо, имелось в виду " +
               shown(*meant);
    return {};
}

std::vector<LintWarning> lintProgram(const std::vector<std::string>& lines) {
    std::vector<LintWarning> warnings;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::string text = lintLine(lines[i]); !text.empty())
            warnings.push_back({static_cast<int32_t>(i + 1), std::move(text)});
    return warnings;
}

} // namespace zuro
