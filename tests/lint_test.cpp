// The lint: which lines it warns about and which it leaves alone, on a table of lines and on
// every program the learner is shown (the examples and the manual's examples).

#include "commands.h"
#include "cp1251.h"
#include "lint.h"
#include "program_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LintCase {
    const char* name;
    const char* line;     // UTF-8; converted to Windows-1251 as the editor saves it
    // The piece is searched for anywhere in the warning, so several cases can use the same line to
    // check different parts of one message.
    const char* expected; // a piece of the warning; nullptr for no warning
};

// gtest finds this function by argument-dependent lookup, so it must stay in the same namespace as
// LintCase.
void PrintTo(const LintCase& c, std::ostream* out) {
    *out << c.name;
}

class LintLine : public ::testing::TestWithParam<LintCase> {};

// One body serves both tables below: a null `expected` demands an empty warning, and otherwise the
// warning must contain the piece. The line is converted first because the lint reads Windows-1251,
// while its warnings come back in UTF-8 and are searched as they are.
TEST_P(LintLine, WarnsOrStaysQuiet) {
    const std::string warning = zuro::lintLine(zuro::utf8ToCp1251(GetParam().line));
    if (!GetParam().expected)
        EXPECT_EQ(warning, "");
    else
        EXPECT_NE(warning.find(GetParam().expected), std::string::npos) << warning;
}

// Many cases turn on the fourth character, which the machine takes as the separator whatever it
// is. «ЗАГ12» is thus ЗАГ with the operand 2, and «ПСТПривет» loses its «П», so both lines need a
// warning although they start with a right name. Case names become part of the test names, so they
// must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Warnings, LintLine,
    ::testing::Values(
        LintCase{"LatinCapitalA", "ЗAГ 2", "латинская буква «A»: «ЗAГ» — не команда"},
        LintCase{"LatinLetterSuggestsTheLine", "ЗAГ 2", "имелось в виду «ЗАГ 2»"},
        LintCase{"SeveralLatinLetters", "OЧC", "латинские буквы «O», «C»"},
        LintCase{"SameLatinLetterTwice", "BЫB", "латинская буква «B»: «BЫB»"},
        LintCase{"LatinFirstLetter", "EСЛ 0", "латинская буква «E»"},
        LintCase{"LatinSmallLetter", "Зaг 2", "латинская буква «a» и строчные буквы"},
        LintCase{"SmallLetters", "заг 2", "строчные буквы: «заг» — не команда"},
        LintCase{"SmallLettersOfACommandWithoutOperand", "выв", "имелось в виду «ВЫВ»"},
        LintCase{"SmallLettersAndAMissingBlank", "заг5", "имелось в виду «ЗАГ 5»"},
        LintCase{"MissingBlankBeforeTheOperand", "ЗАГ5", "пропущен пробел — «ЗАГ 5»"},
        LintCase{"MissingBlankBeforeANegativeOperand", "ПРИ-5", "пропущен пробел — «ПРИ -5»"},
        LintCase{"MissingBlankBeforeTheLastDigits", "ЗАГ12", "четвёртый знак «1»"},
        LintCase{"MissingBlankBeforeACellNumber", "ЗАГ№3", "пропущен пробел — «ЗАГ №3»"},
        LintCase{"MissingLetter", "ЗА 5", "«ЗА 5» — не команда"},
        LintCase{"MissingLetterSuggestion", "ЗА 5", "имелось в виду «ЗАГ 5»"},
        LintCase{"ExtraLetter", "ЗААГ 5", "имелось в виду «ЗАГ 5»"},
        LintCase{"BlankInsideTheName", "П СТ привет", "имелось в виду «ПСТ привет»"},
        LintCase{"NotAnInteger", "ПРИ пять",
                 "операнд «пять» команды ПРИ — не целое число: шаг завершится ошибкой"},
        LintCase{"TrailingBlank", "ЗАГ 5 ", "(в конце пробел)"},
        LintCase{"NoOperand", "ВНЗ", "у команды ВНЗ нет операнда"},
        LintCase{"OnlyTheSeparator", "ЕСЛ ", "у команды ЕСЛ нет операнда"},
        LintCase{"DecimalOutOfRange", "УМН 2147483648",
                 "операнд «2147483648» команды УМН — не целое число"},
        LintCase{"IndirectNotAnInteger", "ЗАГ №к", "номер ячейки «к» после «№» — не целое число"},
        LintCase{"IndirectOutsideTheCells", "ПРИ №32001", "ячейки 32001 нет"},
        LintCase{"StoreOutsideTheCells", "ПЕР -1", "ячейки -1 нет"},
        LintCase{"DivisionByZero", "ДЕЛ 0", "деление на ноль"},
        LintCase{"DivisionByHexZero", "ДЕЛ $0", "деление на ноль"},
        LintCase{"TextGluedToTheName", "ПСТПривет", "четвёртый знак «П» принят за разделитель"},
        LintCase{"TextGluedSuggestsTheBlank", "ПСТПривет", "«ПСТ Привет»"},
        LintCase{"PromptGluedToTheName", "ВВДЧисло?", "«ВВД Число?»"},
        LintCase{"DigitGluedToAText", "ПСТ1", "четвёртый знак «1»"},
        LintCase{"BlanksBeforeTheName", "  ЗАГ 2", "перед именем команды пробелы"},
        LintCase{"TabBeforeTheName", "\tВЫВ", "перед именем команды табуляция"},
        LintCase{"DigitThreeForZe", "3АГ 2", "цифра «3» вместо буквы: «3АГ»"},
        LintCase{"DigitThreeSuggestsTheLine", "3АГ 2", "имелось в виду «ЗАГ 2»"},
        LintCase{"DigitZeroForO", "0ЧС", "имелось в виду «ОЧС»"},
        LintCase{"SwappedLetters", "ЗГА 5", "имелось в виду «ЗАГ 5»"},
        LintCase{"ChangedLetter", "ЗАК 5", "имелось в виду «ЗАГ 5»"},
        LintCase{"PhraseStartingWithACommandWithoutOperand", "ВЫВОДИМ ОТВЕТ",
                 "«ВЫВОДИМ» начинается с имени команды ВЫВ, и строка выполнится как ВЫВ; "
                 "если это пояснение, начните строку со «*»"},
        LintCase{"PhraseStartingWithACommandWithAnOperand", "ЗАГРУЗИМ 5 В АККУМУЛЯТОР",
                 "«ЗАГРУЗИМ» начинается с имени команды ЗАГ"},
        LintCase{"PhraseStartingWithAJump", "ВНЗУ ИДЁМ", "выполнится как ВНЗ"},
        LintCase{"PhraseStartingWithACondition", "ЕСЛИ НОЛЬ, ТО ВСЁ", "выполнится как ЕСЛ"}),
    [](const auto& info) { return std::string(info.param.name); });

// These lines sit close to ones that must warn and mark where the lint has to stop. «ВЫВОД» alone
// is quiet while «ВЫВОДИМ ОТВЕТ» is not; «ПЕР 0» is quiet while «ПЕР -1» is not; cell 32000 exists
// while 32001 does not. A colon or a dash as separator is also accepted. A rule made broader
// should be checked against this table first.
INSTANTIATE_TEST_SUITE_P(
    Silences, LintLine,
    ::testing::Values(
        LintCase{"Empty", "", nullptr}, LintCase{"StarComment", "* ЗAГ 2 заг 2", nullptr},
        LintCase{"BlankBeforeAComment", " * ЗАГ 2", nullptr},
        LintCase{"BlankBeforeAWord", "  привет", nullptr},
        LintCase{"LongWordNearNoName", "ОЧИСТИ", nullptr},
        LintCase{"CommentStartingWithADigit", "1. сложение", nullptr},
        LintCase{"LatinWordNearNoCommand", "Hello", nullptr},
        LintCase{"WordThatRaisedNamesACommandWithABadOperand", "Привет", nullptr},
        LintCase{"WordThatNamesNoCommandOneLetterAway", "Пример", nullptr},
        LintCase{"Decimal", "ЗАГ 42", nullptr}, LintCase{"Negative", "МИН -7", nullptr},
        LintCase{"LeadingBlanksInTheOperand", "ЗАГ   7", nullptr},
        LintCase{"OtherSeparator", "ЗАГ:7", nullptr}, LintCase{"Hex", "ЗАГ $1F", nullptr},
        LintCase{"HexWithPrefix", "УМН 0x1f", nullptr}, LintCase{"Indirect", "ЗАГ №0", nullptr},
        LintCase{"IndirectLastCell", "ПЕР №32000", nullptr},
        LintCase{"StoreIntoTheCounter", "ПЕР 0", nullptr},
        LintCase{"DivisionByMinusOne", "ДЕЛ -1", nullptr},
        LintCase{"TextWithLatinLetters", "ПСТ Hello, мир", nullptr},
        LintCase{"PromptAfterAColon", "ВВД:Число?", nullptr},
        LintCase{"TextAfterADash", "ПСТ-", nullptr},
        LintCase{"CommandWithoutOperandAndText", "ВЫВ результат", nullptr},
        LintCase{"EveryCommandWithoutOperand", "ОЧТ", nullptr},
        LintCase{"RandomWithText", "РАЗ от 1 до AKK", nullptr},
        LintCase{"WordStartingWithACommandAlone", "ВЫВОД", nullptr},
        LintCase{"PrintWithAComment", "ВЫВ ОТВЕТ", nullptr},
        LintCase{"CommentedPhrase", "* ВЫВОДИМ ОТВЕТ", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A suggestion is a line whose first three characters are a whole command name, the rest of
// the mistyped line kept: never two names spliced together.
TEST(LintLine, EverySuggestionStartsWithAWholeCommandName) {
    // The marker ends with the opening quote, so the suggestion starts right after it.
    const std::string marker = "имелось в виду «";
    for (const char* line : {"ЗГА 5", "ЗА 5", "ЗААГ 5", "ЗАК 5", "П СТ привет", "3АГ 2", "выв",
                             "ОТЧ", "ВЫ", "УНМ 3", "ПРЕ 1", "ЕЛС 0", "ПCТ x"}) {
        const std::string warning = zuro::lintLine(zuro::utf8ToCp1251(line));
        const std::size_t at = warning.find(marker);
        // This has to stop the test: with `at` equal to npos the substr below would start from a
        // wrapped position.
        ASSERT_NE(at, std::string::npos) << line << ": " << warning;
        // The suggestion runs from the marker to the last closing quote of the warning, so it has
        // to be the last quoted piece there. From a warning ending in «ЗАГ 5» this cuts out the
        // text ЗАГ 5. All positions are byte offsets in the UTF-8 warning, and only the cut piece
        // is converted back for the lint.
        const std::string suggestion = zuro::utf8ToCp1251(
            warning.substr(at + marker.size(), warning.rfind("»") - at - marker.size()));
        EXPECT_TRUE(zuro::commandOf(suggestion)) << line << " → " << warning;
        // A learner who types the suggestion in must not get a second warning, so the lint is run
        // again on its own advice.
        EXPECT_EQ(zuro::lintLine(suggestion), "") << line << " → " << warning;
    }
}

TEST(LintProgram, NumbersTheWarningsByLine) {
    const std::vector<std::string> lines = {
        "* удвоение", zuro::utf8ToCp1251("ВВД Число?"), zuro::utf8ToCp1251("умн 2"),
        "",           zuro::utf8ToCp1251("ВЫВ"),        zuro::utf8ToCp1251("ДЕЛ 0")};
    const std::vector<zuro::LintWarning> warnings = zuro::lintProgram(lines);
    // An ASSERT rather than an EXPECT, because the lines below index both warnings.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].line, 3);
    EXPECT_EQ(warnings[1].line, 6);
    EXPECT_NE(warnings[1].text.find("деление на ноль"), std::string::npos);
}

// A jump with a constant operand whose landing line is above line 1: the learner counted
// more lines than stand above it.
TEST(LintProgram, WarnsAboutAJumpAboveTheFirstLine) {
    const struct {
        std::vector<std::string> program;
        int32_t line; // of the warning; 0 for none
        const char* expected;
    } table[] = {
        {{"ВВХ 5"}, 1, "переход «ВВХ 5» в строке 1 садится на строку -4, выше первой"},
        {{"ПСТ А", "ВВХ 2"}, 2, "садится на строку 0, выше первой"},
        {{"ПСТ А", "ВНЗ -3"}, 2, "садится на строку -1"},
        {{"ПСТ А", "ПСТ Б", "ВВХ 1"}, 0, nullptr},
        {{"ПСТ А", "ВВХ 1"}, 0, nullptr},
        {{"ПСТ А", "ВНЗ 5"}, 0, nullptr},
        {{"ПСТ А", "ВВХ №3"}, 0, nullptr},
        {{"ПСТ А", "ВВХ -2"}, 0, nullptr},
    };
    for (const auto& row : table) {
        std::vector<std::string> lines;
        for (const std::string& line : row.program)
            lines.push_back(zuro::utf8ToCp1251(line));
        const std::vector<zuro::LintWarning> warnings = zuro::lintProgram(lines);
        if (!row.expected) {
            // The streamed message is evaluated only when the check fails, that is when there is
            // at least one warning, so warnings[0] exists by then.
            EXPECT_TRUE(warnings.empty()) << row.program.back() << ": " << warnings[0].text;
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << row.program.back();
        EXPECT_EQ(warnings[0].line, row.line);
        EXPECT_NE(warnings[0].text.find(row.expected), std::string::npos) << warnings[0].text;
    }
}

// Joins the warnings into one text, one numbered line for each, and gives an empty string for a
// quiet program. Comparing that text with "" makes a failed test print every warning at once
// instead of only their number.
std::string warningsText(const std::vector<std::string>& lines) {
    std::string text;
    for (const zuro::LintWarning& warning : zuro::lintProgram(lines))
        text += std::to_string(warning.line) + ": " + warning.text + "\n";
    return text;
}

TEST(LintExamples, EveryExampleProgramIsQuiet) {
    int checked = 0;
    // The iterator does not go into subfolders, and the extension is compared with its case, so a
    // file ending in .zur would be passed over.
    for (const auto& entry : fs::directory_iterator(ZURO_EXAMPLES)) {
        if (entry.path().extension() != ".ZUR")
            continue;
        ++checked;
        const auto lines = zuro::programLines(zuro::readProgramFile(entry.path().string()));
        EXPECT_EQ(warningsText(lines), "") << entry.path();
    }
    // Without this the test would pass on a folder that holds no programs.
    EXPECT_GT(checked, 0);
}

// The manual's examples as its reader meets them: a header line "ПРИМЕР...:", then the
// program lines up to "ВВЕСТИ:", "ОКНО ОШИБКИ:", a line beginning "НА ЭКРАНЕ" or a blank
// line. An example that shows an error box demonstrates a failing step, so it may warn.
TEST(LintExamples, EveryManualExampleWithoutAnErrorIsQuiet) {
    const auto lines = zuro::programLines(zuro::readProgramFile(ZURO_MANUAL));
    int checked = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string header = zuro::cp1251ToUtf8(lines[i]);
        // A header needs both the opening word and the closing colon, so a sentence that merely
        // begins with «ПРИМЕР» is not taken for one.
        if (!header.starts_with("ПРИМЕР") || !header.ends_with(":"))
            continue;
        std::vector<std::string> program;
        bool showsAnError = false;
        // `j` is shared by the two loops below: the first collects the program and stops at the
        // line that ends it, and the second goes on from that same line.
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string line = zuro::cp1251ToUtf8(lines[j]);
            if (line.empty() || line.starts_with("ВВЕСТИ:") || line.starts_with("НА ЭКРАНЕ") ||
                line == "ОКНО ОШИБКИ:")
                break;
            // The original Windows-1251 line is kept, as the lint expects; the UTF-8 copy serves
            // only the comparisons with the literals.
            program.push_back(lines[j]);
        }
        // Starts at the line that stopped the first loop, so an error box directly after the
        // program is seen too, and reads on to the blank line that closes the example. If a blank
        // line already ended the program, the loop does nothing and the example counts as one
        // without an error.
        for (; j < lines.size() && !lines[j].empty(); ++j)
            showsAnError |= zuro::cp1251ToUtf8(lines[j]) == "ОКНО ОШИБКИ:";
        if (showsAnError || program.empty())
            continue;
        ++checked;
        // The number in the message is the header's line in the manual, counted from 1, while the
        // numbers inside the warnings count from the first line of the example's program.
        EXPECT_EQ(warningsText(program), "") << header << " (line " << i + 1 << ")";
    }
    EXPECT_GT(checked, 0) << "no example found in the manual";
}

} // namespace
