/*
 * Checks how the interpreter's step, KOMMAND, performs one stored line, at four levels. The
 * command lookup is held against a separate list, single steps run on a prepared machine and a
 * recording window, whole programs go through RunCycle, and random programs are stepped on two
 * machines that must stay equal, one by KOMMAND and one by a plain loop over the command names. A
 * line's text goes through cp into PROG, the step changes AKK, the cells, the line counter and the
 * window, and the expectations read those back.
 */
#include "commands.h"
#include "error.h"
#include "fake_window.h"
#include "integer_text.h"
#include "machine.h"
#include "run_cycle.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <random>

namespace zuro {
namespace {

using testing::cp;
using testing::RecordingWindow;

// The output line that closes a program which has run to its end. The programs in the Paths table
// expect it last, after their own output. The endless loop in ProgramLoop is still running when it
// is checked and does not get it.
const std::string kEnd = "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";

// The language's commands as the manual lists them, kept apart from the interpreter's
// table so that the two check each other.
struct ListedCommand {
    // The letters as this source spells them. They pass through cp before they are compared with
    // the interpreter's bytes, where a name takes three.
    const char* name;
    // An Integer operand may be given directly or, with №, through a cell. Text is taken as it
    // stands, so «ПСТ №5» prints «№5». None means that whatever follows the name is ignored:
    // «ВЫВОД» performs ВЫВ.
    Operand operand;
};
// The order counts as much as the entries. Position i is compared with kCommands[i] and cast to
// Command in the lookup test. It is also the order in which a step makes its tests, which decides
// whether the command on a line reached by a jump still runs in the same step: ВВХ is at 0, ЗАГ at
// 9 and ЕСЛ last, at 15. A command added to the interpreter's table needs an entry here at the
// same position, because the loops below run to kCommandCount.
constexpr ListedCommand kListed[] = {
    {"ВВХ", Operand::Integer}, {"ВНЗ", Operand::Integer}, {"РАЗ", Operand::None},
    {"ПРИ", Operand::Integer}, {"МИН", Operand::Integer}, {"УМН", Operand::Integer},
    {"ДЕЛ", Operand::Integer}, {"НОН", Operand::None},    {"ПСТ", Operand::Text},
    {"ЗАГ", Operand::Integer}, {"ПЕР", Operand::Integer}, {"ОЧТ", Operand::None},
    {"ОЧС", Operand::None},    {"ВЫВ", Operand::None},    {"ВВД", Operand::Text},
    {"ЕСЛ", Operand::Integer}};

// Compares by position, so two commands exchanged in the interpreter's table fail here even though
// the set of names is unchanged.
TEST(CommandTable, EachCommandReadsWhatTheManualSays) {
    for (int i = 0; i < kCommandCount; ++i) {
        EXPECT_EQ(kCommands[i].name.view(), cp(kListed[i].name)) << i;
        EXPECT_EQ(kCommands[i].operand, kListed[i].operand) << kListed[i].name;
    }
}

// Every field of three bytes, the zero bytes included, names the command it spells and
// no other, whatever follows it.
TEST(CommandTable, LookupAgreesWithComparingTheNamesOneByOne) {
    // Converted once, ahead of the loop over millions of fields, so that the loop only compares
    // bytes.
    std::array<std::string, kCommandCount> names;
    std::array<bool, 256> startsAName{}; // spares the comparisons for most fields
    for (int i = 0; i < kCommandCount; ++i) {
        names[i] = cp(kListed[i].name);
        // The cast keeps the index within 0 to 255. Where char is signed, a byte from 128 up would
        // otherwise become a negative index.
        startsAName[static_cast<unsigned char>(names[i][0])] = true;
    }
    // Three bytes for the field and one behind it. The x stays there throughout, so a field that
    // is found also shows that a name is accepted with a letter right after it.
    std::string line = "...x";
    int found = 0;
    // 24 bits cover the 16,777,216 possible fields. The top byte of the key goes first into the
    // line, so key >> 16 is the field's leading byte and can serve as the index into startsAName.
    for (uint32_t key = 0; key < (1u << 24); ++key) {
        line[0] = static_cast<char>(key >> 16);
        line[1] = static_cast<char>(key >> 8);
        line[2] = static_cast<char>(key);
        // Stays empty when no name fits, and commandOf must then return an empty result too.
        std::optional<Command> expected;
        // The flag is part of the loop's condition, so for a leading byte that begins no name the
        // loop ends before its first comparison.
        for (int i = 0; i < kCommandCount && startsAName[key >> 16]; ++i)
            if (line.compare(0, 3, names[i]) == 0)
                expected = static_cast<Command>(i);
        // An assertion, so the test ends at the first wrong field instead of reporting up to
        // millions of them. The field is shown as a hexadecimal number because its bytes need not
        // be printable.
        ASSERT_EQ(commandOf(line), expected) << "field " << std::hex << key;
        found += expected.has_value();
    }
    // Agreement field by field could also come about if two names had turned into the same bytes.
    // The count rules that out, since such a pair would share one field and the sum would fall
    // short.
    EXPECT_EQ(found, kCommandCount);
    // Fields cut short must find nothing and must not be read past their end. The size is passed
    // with the pointer, because a view built from the pointer alone would stop at the first zero
    // byte and be empty each time.
    for (const std::size_t size : {0, 1, 2})
        EXPECT_EQ(commandOf(std::string_view("\0\0", size)), std::nullopt) << size;
    // Two letters of ВЫВ are not enough: a name is not recognised by its beginning.
    EXPECT_EQ(commandOf(cp("ВЫ")), std::nullopt);
}

// One step on a store holding `lines` from line 1, starting at `counter` with `akk`, 17 in
// cell 5 and the output area holding the line «old».
struct StepCase {
    // Becomes part of the test's name through caseName, so it may hold letters and digits but no
    // blanks, and may not occur twice in one table.
    const char* name;
    std::vector<const char*> lines;
    int32_t counter;
    int32_t akk;
    int32_t akkAfter;
    int32_t counterAfter;
    // The whole output area, not just what was added. A step that prints nothing still expects
    // «old», and ОЧС expects an empty list.
    std::vector<std::string> output;
    int32_t cell = -1; // a cell to check afterwards, with its expected value
    int32_t cellValue = 0;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

// Gives each test a machine and a window of its own, as googletest builds a new fixture object for
// each one. A test calls load first and then step as often as it needs. The counter and AKK are
// set anew for each step, while the cells, the random state and the window carry over from one
// step to the next.
class Step : public ::testing::Test {
protected:
    // Element i becomes line i + 1, as lines count from 1. Cell 5 gets 17 so that №5 gives
    // something other than 5: «ПРИ №5» takes AKK from 1 to 18, where «ПРИ 5» would give 6. The
    // output area starts with a line in it, which shows whether a command adds to the area, clears
    // it or leaves it alone.
    void load(const std::vector<const char*>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            machine->PROG.write(static_cast<int32_t>(i + 1), cp(lines[i]));
        machine->PAMYAT[5] = 17;
        window.output = {"old"};
    }

    // The failure's message, or nothing when the step succeeded.
    std::optional<std::string> step(int32_t counter, int32_t akk) {
        // lineCounter gives access to the counter itself, so it can be assigned to. Cell 0 is the
        // same counter seen as a cell: «ПЕР 0» moves it and «ЗАГ №0» loads it.
        machine->lineCounter() = counter;
        machine->AKK = akk;
        try {
            // ZuroError is the one exception turned into a result. Anything else thrown here
            // leaves the function and makes the test fail.
            KOMMAND(*machine, window);
        } catch (const ZuroError& error) {
            // The text is copied into a string of its own, since the error object does not outlive
            // the handler.
            return std::string(error.what());
        }
        return std::nullopt;
    }

    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    RecordingWindow window;
};

// Step already derives from ::testing::Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring a second Test base with it.
class StepTable : public Step, public ::testing::WithParamInterface<StepCase> {};

// Performs a single step that must succeed. The sub-step of ЕСЛ belongs to the same call, so its
// effects are part of what is compared.
TEST_P(StepTable, PerformsTheLine) {
    const StepCase& c = GetParam();
    load(c.lines);
    const auto failure = step(c.counter, c.akk);
    // Ends the test when the step failed, as the comparisons below would then add nothing. The
    // message is evaluated only when the assertion fails, so an empty optional is not
    // dereferenced.
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(machine->AKK, c.akkAfter);
    EXPECT_EQ(machine->lineCounter(), c.counterAfter);
    EXPECT_EQ(window.outputUtf8(), c.output);
    if (c.cell >= 0) {
        EXPECT_EQ(machine->PAMYAT[c.cell], c.cellValue) << "cell " << c.cell;
    }
    // None of the cases in the three tables of this test holds ВВД, so the input panel has to stay
    // hidden.
    EXPECT_FALSE(window.panelVisible);
}

// googletest takes letters, digits and underscores in these names and needs them to differ within
// a suite, which is why the commands appear here in Latin letters.
std::string caseName(const ::testing::TestParamInfo<StepCase>& info) {
    return info.param.name;
}

// The output area after a step that prints nothing: what load put there.
const std::vector<std::string> kOld = {"old"};

INSTANTIATE_TEST_SUITE_P(EachCommand, StepTable,
                         ::testing::Values(StepCase{.name = "VVKh",
                                                    .lines = {"* a", "* b", "ВВХ 1"},
                                                    .counter = 3,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 2,
                                                    .output = kOld},
                                           StepCase{.name = "VVKhNegative",
                                                    .lines = {"ВВХ -2"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 3,
                                                    .output = kOld},
                                           StepCase{.name = "VVKhWraps",
                                                    .lines = {"ВВХ -2147483648"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = INT32_MIN + 1,
                                                    .output = kOld},
                                           StepCase{.name = "VNZ",
                                                    .lines = {"ВНЗ 2"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 3,
                                                    .output = kOld},
                                           StepCase{.name = "VNZZero",
                                                    .lines = {"ВНЗ 0"},
                                                    .counter = 1,
                                                    .akk = 4,
                                                    .akkAfter = 4,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "VNZDoublesTheCounter",
                                                    .lines = {"*", "*", "*", "ВНЗ №0"},
                                                    .counter = 4,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 8,
                                                    .output = kOld},
                                           StepCase{.name = "PRI",
                                                    .lines = {"ПРИ 5"},
                                                    .counter = 1,
                                                    .akk = 10,
                                                    .akkAfter = 15,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "PRIWraps",
                                                    .lines = {"ПРИ 1"},
                                                    .counter = 1,
                                                    .akk = INT32_MAX,
                                                    .akkAfter = INT32_MIN,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "PRIIndirect",
                                                    .lines = {"ПРИ №5"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 18,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "MIN",
                                                    .lines = {"МИН 5"},
                                                    .counter = 1,
                                                    .akk = 3,
                                                    .akkAfter = -2,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "MINWraps",
                                                    .lines = {"МИН 1"},
                                                    .counter = 1,
                                                    .akk = INT32_MIN,
                                                    .akkAfter = INT32_MAX,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "UMN",
                                                    .lines = {"УМН -3"},
                                                    .counter = 1,
                                                    .akk = 7,
                                                    .akkAfter = -21,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "UMNKeepsLow32Bits",
                                                    .lines = {"УМН 2"},
                                                    .counter = 1,
                                                    .akk = INT32_MAX,
                                                    .akkAfter = -2,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "UMNOverflowsToZero",
                                                    .lines = {"УМН 65536"},
                                                    .counter = 1,
                                                    .akk = 65536,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "DEL",
                                                    .lines = {"ДЕЛ -2"},
                                                    .counter = 1,
                                                    .akk = 7,
                                                    .akkAfter = -3,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "DELNegativeByNegative",
                                                    .lines = {"ДЕЛ -2"},
                                                    .counter = 1,
                                                    .akk = -7,
                                                    .akkAfter = 3,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "DELTruncatesTowardZero",
                                                    .lines = {"ДЕЛ 2"},
                                                    .counter = 1,
                                                    .akk = -7,
                                                    .akkAfter = -3,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "DELSmallestByOne",
                                                    .lines = {"ДЕЛ 1"},
                                                    .counter = 1,
                                                    .akk = INT32_MIN,
                                                    .akkAfter = INT32_MIN,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "DELLargestByMinusOne",
                                                    .lines = {"ДЕЛ -1"},
                                                    .counter = 1,
                                                    .akk = INT32_MAX,
                                                    .akkAfter = -INT32_MAX,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "NON",
                                                    .lines = {"НОН"},
                                                    .counter = 1,
                                                    .akk = 4,
                                                    .akkAfter = 4,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "NONIgnoresItsText",
                                                    .lines = {"НОН x y z"},
                                                    .counter = 1,
                                                    .akk = 4,
                                                    .akkAfter = 4,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "PST",
                                                    .lines = {"ПСТ Привет"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", "Привет"}},
                                           StepCase{.name = "PSTKeepsBlanks",
                                                    .lines = {"ПСТ  two  "},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", " two  "}},
                                           StepCase{.name = "PSTNeverIndirect",
                                                    .lines = {"ПСТ №5"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", "№5"}},
                                           StepCase{.name = "PSTAnySeparator",
                                                    .lines = {"ПСТ№5"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", "5"}},
                                           StepCase{.name = "PSTNoText",
                                                    .lines = {"ПСТ"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", ""}},
                                           StepCase{.name = "PSTSeparatorOnly",
                                                    .lines = {"ПСТ "},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = {"old", ""}},
                                           StepCase{.name = "ZAG",
                                                    .lines = {"ЗАГ 10"},
                                                    .counter = 1,
                                                    .akk = 3,
                                                    .akkAfter = 10,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "ZAGTheCounter",
                                                    .lines = {"*", "*", "*", "ЗАГ №0"},
                                                    .counter = 4,
                                                    .akk = 0,
                                                    .akkAfter = 4,
                                                    .counterAfter = 4,
                                                    .output = kOld},
                                           StepCase{.name = "PER",
                                                    .lines = {"ПЕР 7"},
                                                    .counter = 1,
                                                    .akk = 99,
                                                    .akkAfter = 99,
                                                    .counterAfter = 1,
                                                    .output = kOld,
                                                    .cell = 7,
                                                    .cellValue = 99},
                                           StepCase{.name = "PERIndirect",
                                                    .lines = {"ПЕР №5"},
                                                    .counter = 1,
                                                    .akk = 99,
                                                    .akkAfter = 99,
                                                    .counterAfter = 1,
                                                    .output = kOld,
                                                    .cell = 17,
                                                    .cellValue = 99},
                                           StepCase{.name = "PERLastCell",
                                                    .lines = {"ПЕР 32000"},
                                                    .counter = 1,
                                                    .akk = -8,
                                                    .akkAfter = -8,
                                                    .counterAfter = 1,
                                                    .output = kOld,
                                                    .cell = 32000,
                                                    .cellValue = -8},
                                           StepCase{.name = "PERIntoTheCounter",
                                                    .lines = {"ПЕР 0"},
                                                    .counter = 1,
                                                    .akk = 9,
                                                    .akkAfter = 9,
                                                    .counterAfter = 9,
                                                    .output = kOld},
                                           StepCase{.name = "OChT",
                                                    .lines = {"ОЧТ"},
                                                    .counter = 1,
                                                    .akk = 5,
                                                    .akkAfter = 0,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "OChS",
                                                    .lines = {"ОЧС"},
                                                    .counter = 1,
                                                    .akk = 5,
                                                    .akkAfter = 5,
                                                    .counterAfter = 1,
                                                    .output = {}},
                                           StepCase{.name = "VYV",
                                                    .lines = {"ВЫВ"},
                                                    .counter = 1,
                                                    .akk = -42,
                                                    .akkAfter = -42,
                                                    .counterAfter = 1,
                                                    .output = {"old", "-42"}},
                                           StepCase{.name = "VYVIgnoresItsText",
                                                    .lines = {"ВЫВОД"},
                                                    .counter = 1,
                                                    .akk = 42,
                                                    .akkAfter = 42,
                                                    .counterAfter = 1,
                                                    .output = {"old", "42"}},
                                           StepCase{.name = "SmallLetters",
                                                    .lines = {"при 5"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "LatinLookAlike",
                                                    .lines = {"BBX 1"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "LeadingBlank",
                                                    .lines = {" ПРИ 5"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "Misspelt",
                                                    .lines = {"ПРЕ 5"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "Comment",
                                                    .lines = {"* ПРИ 5"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "ShortLine",
                                                    .lines = {"ПР"},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld},
                                           StepCase{.name = "EmptyLine",
                                                    .lines = {""},
                                                    .counter = 1,
                                                    .akk = 1,
                                                    .akkAfter = 1,
                                                    .counterAfter = 1,
                                                    .output = kOld}),
                         caseName);

// A command that moves the counter lets the landing line's command run in the same step
// only when that command comes later in the table.
INSTANTIATE_TEST_SUITE_P(
    ReReading, StepTable,
    ::testing::Values(
        StepCase{.name = "JumpDownPerformsLaterCommand",
                 .lines = {"*", "*", "*", "*", "ВНЗ 2", "*", "ПРИ 1"},
                 .counter = 5,
                 .akk = 0,
                 .akkAfter = 1,
                 .counterAfter = 7,
                 .output = kOld},
        StepCase{.name = "JumpDownSkipsEarlierCommand",
                 .lines = {"*", "*", "*", "*", "ВНЗ 2", "*", "ВВХ 3"},
                 .counter = 5,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = 7,
                 .output = kOld},
        StepCase{.name = "JumpBackPerformsLineAbove",
                 .lines = {"ПРИ 1", "ВВХ 1"},
                 .counter = 2,
                 .akk = 0,
                 .akkAfter = 1,
                 .counterAfter = 1,
                 .output = kOld},
        StepCase{.name = "JumpOnToOutput",
                 .lines = {"ВНЗ 1", "ПСТ a"},
                 .counter = 1,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = 2,
                 .output = {"old", "a"}},
        StepCase{.name = "StoreIntoCounterPerformsLaterCommand",
                 .lines = {"*", "*", "ЗАГ 10", "ПЕР 0", "*", "*", "*", "*", "*", "ОЧТ"},
                 .counter = 4,
                 .akk = 10,
                 .akkAfter = 0,
                 .counterAfter = 10,
                 .output = kOld},
        StepCase{.name = "StoreIntoCounterSkipsEarlierCommand",
                 .lines = {"*", "*", "ЗАГ 10", "ПЕР 0", "*", "*", "*", "*", "*", "ПРИ 1"},
                 .counter = 4,
                 .akk = 10,
                 .akkAfter = 10,
                 .counterAfter = 10,
                 .output = kOld},
        StepCase{.name = "ChainOfJumps",
                 .lines = {"*", "*", "ВНЗ 4", "*", "ВВХ 2", "*", "ЗАГ 9"},
                 .counter = 5,
                 .akk = 0,
                 .akkAfter = 9,
                 .counterAfter = 7,
                 .output = kOld},
        StepCase{.name = "ChainEndsAtATestAlreadyMade",
                 .lines = {"*", "*", "ВНЗ 4", "*", "ВВХ 2", "*", "ВНЗ 1"},
                 .counter = 5,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = 7,
                 .output = kOld},
        StepCase{.name = "ConditionalAfterAJump",
                 .lines = {"ВНЗ 1", "ЕСЛ 0", "ПСТ A", "ПСТ B"},
                 .counter = 1,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = 3,
                 .output = kOld},
        StepCase{.name = "OwnLineIsNotPerformedTwice",
                 .lines = {"ПЕР 0"},
                 .counter = 1,
                 .akk = 1,
                 .akkAfter = 1,
                 .counterAfter = 1,
                 .output = kOld},
        StepCase{.name = "JumpBelowLineOne",
                 .lines = {"*", "ВВХ 5"},
                 .counter = 2,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = -3,
                 .output = kOld},
        StepCase{.name = "JumpPastTheStore",
                 .lines = {"ВНЗ 40000"},
                 .counter = 1,
                 .akk = 0,
                 .akkAfter = 0,
                 .counterAfter = 40001,
                 .output = kOld}),
    caseName);

// «ЕСЛ v»: equal skips the next line; different performs it now, in a sub-step that knows no
// "ЕСЛ", and moves one further.
INSTANTIATE_TEST_SUITE_P(Conditional, StepTable,
                         ::testing::Values(StepCase{.name = "EqualSkipsTheNextLine",
                                                    .lines = {"ЕСЛ 0", "ПСТ A", "ПСТ B"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 2,
                                                    .output = kOld},
                                           StepCase{.name = "DifferentPerformsTheNextLine",
                                                    .lines = {"ЕСЛ 0", "ПСТ A", "ПСТ B"},
                                                    .counter = 1,
                                                    .akk = 5,
                                                    .akkAfter = 5,
                                                    .counterAfter = 3,
                                                    .output = {"old", "A"}},
                                           StepCase{.name = "IndirectValue",
                                                    .lines = {"ЕСЛ №5", "ПСТ A"},
                                                    .counter = 1,
                                                    .akk = 17,
                                                    .akkAfter = 17,
                                                    .counterAfter = 2,
                                                    .output = kOld},
                                           StepCase{.name = "SubStepKnowsNoConditional",
                                                    .lines = {"ЕСЛ 1", "ЕСЛ 0", "ПСТ A"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 3,
                                                    .output = kOld},
                                           StepCase{.name = "SubStepJumpGoesOneFurther",
                                                    .lines = {"ЕСЛ 1", "ВНЗ 2", "*", "*", "ПСТ x"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 5,
                                                    .output = kOld},
                                           StepCase{.name = "SubStepJumpPerformsLandingLine",
                                                    .lines = {"ЕСЛ 1", "ВНЗ 2", "*", "ПСТ y"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 5,
                                                    .output = {"old", "y"}},
                                           StepCase{.name = "SubStepOnAComment",
                                                    .lines = {"ЕСЛ 1", "* nothing"},
                                                    .counter = 1,
                                                    .akk = 0,
                                                    .akkAfter = 0,
                                                    .counterAfter = 3,
                                                    .output = kOld}),
                         caseName);

// ВВД only puts the question. The step returns with the panel shown instead of waiting for an
// answer, and AKK keeps its 3.
TEST_F(Step, InputRequestShowsThePrompt) {
    load({"ВВД Число?"});
    // The list is compared as a whole below, so it has to start empty and then hold just what the
    // step did.
    window.events.clear();
    ASSERT_FALSE(step(1, 3));
    EXPECT_EQ(window.events, std::vector<std::string>{"show Число?"});
    EXPECT_TRUE(window.panelVisible);
    // The prompt is the text behind the separator, kept in the interpreter's own bytes, whereas
    // the event above spells it the way this source does.
    EXPECT_EQ(window.prompt, cp("Число?"));
    EXPECT_EQ(machine->AKK, 3);
}

TEST_F(Step, InputRequestInTheSubStep) {
    load({"ЕСЛ 1", "ВВД Q?", "ПСТ no"});
    ASSERT_FALSE(step(1, 0));
    EXPECT_TRUE(window.panelVisible);
    EXPECT_EQ(machine->lineCounter(), 3);
    EXPECT_EQ(window.outputUtf8(), kOld);
}

// Line 0 does not exist: a jump onto it performs nothing more.
TEST_F(Step, LandingOnLineZeroPerformsNothing) {
    load({"ВВХ 1"});
    ASSERT_FALSE(step(1, 0));
    EXPECT_EQ(machine->lineCounter(), 0);
    EXPECT_EQ(machine->AKK, 0);
    ASSERT_FALSE(step(0, 0));
    EXPECT_EQ(machine->AKK, 0);
}

// The step works from each line's decoding; a line written since it was last performed is
// performed as it now reads, a command, an operand or a fault gone or come.
struct RewriteCase {
    const char* name;
    // Performed once before the rewrite, and allowed to fail: two of the cases start from «ПРИ x».
    const char* before;
    const char* after;
    int32_t akkAfter;    // from AKK 1, after the rewritten line's step
    const char* failure; // of the rewritten line's step, nullptr for none
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the same
// namespace as its type.
void PrintTo(const RewriteCase& c, std::ostream* out) {
    *out << c.name;
}

class StepRewrite : public Step, public ::testing::WithParamInterface<RewriteCase> {};

TEST_P(StepRewrite, PerformsTheLineAsItNowReads) {
    const RewriteCase& c = GetParam();
    load({c.before});
    // Performs the old text so that its decoding exists before the line is rewritten. The result
    // is dropped, because a faulty old line fails here as intended.
    step(1, 1);
    // The write alone must be enough for the next step to notice the new text. Nothing else tells
    // the machine about the change.
    machine->PROG.write(1, cp(c.after));
    // AKK is set back to 1, so what the first performance left in it does not count: «ПРИ 1»
    // followed by «ПРИ 5» gives 6, not 7.
    const auto failure = step(1, 1);
    // The null pointer is turned into an empty optional by hand, since a std::string must not be
    // built from a null pointer.
    EXPECT_EQ(failure, c.failure ? std::optional<std::string>(c.failure) : std::nullopt);
    EXPECT_EQ(machine->AKK, c.akkAfter);
}

// The pairs change the operand, the command, the № sign, or whether the line can be performed at
// all. From «ЗАГ 5» to «ЗАГ №5» the result becomes 17, the value load put into cell 5. Where the
// new text is faulty or no command, AKK stays at the 1 it was given.
INSTANTIATE_TEST_SUITE_P(
    Writes, StepRewrite,
    ::testing::Values(
        RewriteCase{"OtherOperand", "ПРИ 1", "ПРИ 5", 6, nullptr},
        RewriteCase{"OtherCommand", "ПРИ 1", "УМН 5", 5, nullptr},
        RewriteCase{"DirectToIndirect", "ЗАГ 5", "ЗАГ №5", 17, nullptr},
        RewriteCase{"IndirectToDirect", "ЗАГ №5", "ЗАГ 5", 5, nullptr},
        RewriteCase{"CommandToComment", "ЗАГ 9", "* ЗАГ 9", 1, nullptr},
        RewriteCase{"CommentToCommand", "* ЗАГ 9", "ЗАГ 9", 9, nullptr},
        RewriteCase{"FaultMended", "ПРИ x", "ПРИ 2", 3, nullptr},
        RewriteCase{"FaultMade", "ПРИ 2", "ПРИ y", 1, "'y' is not a valid integer value"},
        RewriteCase{"OtherFault", "ПРИ x", "ПРИ №y", 1, "'y' is not a valid integer value"},
        RewriteCase{"Emptied", "ЗАГ 9", "", 1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The cell behind an indirect operand is read, and its number checked, each time the line
// is performed; a faulty operand fails each time with the same text.
TEST_F(Step, EachPerformanceReadsItsCellAgain) {
    load({"ПРИ №7", "ЗАГ №№", "ПЕР №6", "ЗАГ №40000"});
    machine->PAMYAT[7] = 2;
    ASSERT_FALSE(step(1, 0));
    EXPECT_EQ(machine->AKK, 2);
    // The cell changes but the line does not. A value remembered along with the line's decoding
    // would give 2 again instead of 40.
    machine->PAMYAT[7] = 40;
    ASSERT_FALSE(step(1, 0));
    EXPECT_EQ(machine->AKK, 40);
    // For a store, the cell holds the number of the cell to write to. With -1 the step fails; with
    // 8 the same line puts AKK's 5 into cell 8, so the earlier failure has not marked the line as
    // faulty.
    machine->PAMYAT[6] = -1;
    EXPECT_EQ(step(3, 5), "Range check error");
    machine->PAMYAT[6] = 8;
    ASSERT_FALSE(step(3, 5));
    EXPECT_EQ(machine->PAMYAT[8], 5);
    // Two rounds, so that the second meets lines which have already failed once and must fail
    // again with the same text.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(step(2, 0), "'№' is not a valid integer value") << i;
        EXPECT_EQ(step(4, 0), "Range check error") << i;
    }
}

// A step that must fail. It has no field for AKK afterwards, because the test expects the starting
// value to be still there.
struct FailureCase {
    const char* name;
    std::vector<const char*> lines;
    int32_t counter;
    int32_t akk;
    // The exact text of the error. For a bad number it quotes the part after the separator, and
    // after № if there is one, so «ЗАГ» without an operand reports ''.
    const char* message;
    // Not necessarily the starting line, as a jump or ЕСЛ may have moved the counter before the
    // failure came.
    int32_t counterAfter;
    std::vector<std::string> output;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class StepFailure : public Step, public ::testing::WithParamInterface<FailureCase> {};

// A failure ends the step: AKK and the cells keep their values, what earlier tests of the
// step did stays done.
TEST_P(StepFailure, EndsTheStepAndChangesNothingMore) {
    const FailureCase& c = GetParam();
    load(c.lines);
    // A copy of the whole store, taken after load so that the 17 in cell 5 is part of it, and
    // before the step can write anything.
    const auto cellsBefore = machine->PAMYAT;
    const auto failure = step(c.counter, c.akk);
    // Has to come before the next line, which dereferences the optional.
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, c.message);
    EXPECT_EQ(machine->AKK, c.akk);
    EXPECT_EQ(machine->lineCounter(), c.counterAfter);
    EXPECT_EQ(window.outputUtf8(), c.output);
    // Cell 0 is left out because it is the line counter: the step helper sets it after the copy
    // was made, and a jump may move it. It has its own expectation above. The assertion stops at
    // the first cell that differs instead of listing thousands.
    for (int32_t i = 1; i < kCellCount; ++i)
        ASSERT_EQ(machine->PAMYAT[i], cellsBefore[i]) << "cell " << i;
}

// What was done before the failure stays. In «ЕСЛ 1», «ДЕЛ 0» with AKK 0 the counter goes to 2,
// the sub-step fails there, and the increment to 3 is not reached. In «ЕСЛ 1», «ВНЗ 1», «ДЕЛ 0» it
// goes to 2, the jump takes it to 3, and the division fails on that line. Dividing INT32_MIN by -1
// is an error and does not wrap, unlike the other arithmetic, since 2147483648 does not fit.
INSTANTIATE_TEST_SUITE_P(
    Failures, StepFailure,
    ::testing::Values(FailureCase{.name = "DivisionByZero",
                                  .lines = {"ДЕЛ 0"},
                                  .counter = 1,
                                  .akk = 7,
                                  .message = "Division by zero",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "DivisionOverflow",
                                  .lines = {"ДЕЛ -1"},
                                  .counter = 1,
                                  .akk = INT32_MIN,
                                  .message = "Integer overflow",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "BadOperand",
                                  .lines = {"ПРИ x"},
                                  .counter = 1,
                                  .akk = 4,
                                  .message = "'x' is not a valid integer value",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "MissingOperand",
                                  .lines = {"ЗАГ"},
                                  .counter = 1,
                                  .akk = 4,
                                  .message = "'' is not a valid integer value",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "JumpWithBadOperand",
                                  .lines = {"ВНЗ два"},
                                  .counter = 1,
                                  .akk = 0,
                                  .message = "'два' is not a valid integer value",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "StoreBeyondTheCells",
                                  .lines = {"ПЕР 32001"},
                                  .counter = 1,
                                  .akk = 5,
                                  .message = "Range check error",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "StoreBelowTheCells",
                                  .lines = {"ПЕР -1"},
                                  .counter = 1,
                                  .akk = 5,
                                  .message = "Range check error",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "StoreThroughABadCell",
                                  .lines = {"ПЕР №40000"},
                                  .counter = 1,
                                  .akk = 5,
                                  .message = "Range check error",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "LoadBeyondTheCells",
                                  .lines = {"ЗАГ №32001"},
                                  .counter = 1,
                                  .akk = 3,
                                  .message = "Range check error",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "ConditionalWithBadOperand",
                                  .lines = {"ЕСЛ z", "ПСТ A"},
                                  .counter = 1,
                                  .akk = 0,
                                  .message = "'z' is not a valid integer value",
                                  .counterAfter = 1,
                                  .output = kOld},
                      FailureCase{.name = "SubStepFailureSkipsTheFinalIncrement",
                                  .lines = {"ЕСЛ 1", "ДЕЛ 0"},
                                  .counter = 1,
                                  .akk = 0,
                                  .message = "Division by zero",
                                  .counterAfter = 2,
                                  .output = kOld},
                      FailureCase{.name = "JumpStaysWhenTheLandingLineFails",
                                  .lines = {"ВНЗ 2", "*", "ПРИ x"},
                                  .counter = 1,
                                  .akk = 4,
                                  .message = "'x' is not a valid integer value",
                                  .counterAfter = 3,
                                  .output = kOld},
                      FailureCase{.name = "SubStepJumpStaysWhenTheLandingLineFails",
                                  .lines = {"ЕСЛ 1", "ВНЗ 1", "ДЕЛ 0"},
                                  .counter = 1,
                                  .akk = 3,
                                  .message = "Division by zero",
                                  .counterAfter = 3,
                                  .output = kOld}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected values were worked out apart from the machine, from S := S × 134775813 + 1
// (mod 2^32) and the high half of range × S, starting from S = 12345.
TEST_F(Step, RandomFollowsTheGeneratorsSequence) {
    load({"РАЗ"});
    // Set once. Each draw goes on from the state the draw before it left, so the rows below depend
    // on their order.
    machine->randomState = 12345;
    // akk is the range handed to РАЗ, result is what the step leaves in AKK, and state is S after
    // the draw.
    struct Draw {
        int32_t akk;
        int32_t result;
        uint32_t state;
    };
    // In the first row 12345 × 134775813 + 1 leaves 1655067934 modulo 2^32. A hundred times that
    // has the high half 38, and РАЗ adds 1, giving 39. Range 0 gives 0 + 1 = 1. Range -1 counts as
    // the unsigned 4294967295: the high half is the state less one, so the result is the state
    // itself, 2721613530, which reads as -1573353766 in a signed accumulator.
    const Draw draws[] = {
        {100, 39, 1655067934u}, {100, 29, 1242767767u},         {6, 1, 342459380u},
        {0, 1, 2377737157u},    {-1, -1573353766, 2721613530u}, {INT32_MAX, 733578530, 1467157059u},
    };
    for (const Draw& draw : draws) {
        ASSERT_FALSE(step(1, draw.akk));
        // The state is checked beside the result because a small range hides most of it: a 1 out
        // of 6 could come from a great many states.
        EXPECT_EQ(machine->randomState, draw.state) << "range " << draw.akk;
        EXPECT_EQ(machine->AKK, draw.result) << "range " << draw.akk;
    }
    EXPECT_EQ(machine->lineCounter(), 1);
}

TEST_F(Step, RandomStaysWithinOneToTheAccumulator) {
    load({"РАЗ"});
    // A fixed start makes the 2000 draws the same in each run, so the counts below cannot fail by
    // chance.
    machine->randomState = 7;
    // Indexed by the drawn value itself, 1 to 6. Element 0 is not used.
    std::array<int, 7> seen{};
    for (int i = 0; i < 2000; ++i) {
        ASSERT_FALSE(step(1, 6));
        // Assertions and not expectations, because the value is used as an index into seen right
        // after them.
        ASSERT_GE(machine->AKK, 1);
        ASSERT_LE(machine->AKK, 6);
        ++seen[static_cast<std::size_t>(machine->AKK)];
    }
    // An even spread would give about 333 of each value. The bound of 200 leaves wide room and
    // still catches a value that hardly turns up.
    for (int value = 1; value <= 6; ++value)
        EXPECT_GT(seen[static_cast<std::size_t>(value)], 200) << value;
}

// Whole programs through the run cycle, for the conditional's paths and the jumps.
struct ProgramCase {
    const char* name;
    std::vector<const char*> lines;
    // The complete output area at the end of the run, with kEnd as its last line.
    std::vector<std::string> output;
};

void PrintTo(const ProgramCase& c, std::ostream* out) {
    *out << c.name;
}

// Does not build on Step: these programs go through the editor and the run cycle, so no cell,
// counter or accumulator is prepared by hand.
class Program : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(Program, PrintsItsOutput) {
    auto machine = std::make_unique<Machine>();
    RecordingWindow window;
    // The lines are put into the window's editor, and runStart receives them from there. The test
    // itself does not write to PROG.
    for (const char* line : GetParam().lines)
        window.editor.push_back(cp(line));
    // The callback hands over the same number whenever it is asked, so it brings nothing variable
    // into the run.
    RunCycle cycle(*machine, window, [] { return 1u; });
    cycle.runStart(window.editor);
    // Plays the part of the timer for as long as the cycle wants ticks. The limit keeps a program
    // that does not end from hanging the test; such a program then fails the check of the state
    // below.
    for (int ticks = 0; cycle.ticksDue() && ticks < 1000; ++ticks)
        cycle.tick();
    EXPECT_EQ(cycle.state(), RunState::Ended);
    EXPECT_EQ(window.outputUtf8(), GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Program,
    ::testing::Values(
        ProgramCase{"EqualPrintsTheSecondLine",
                    {"ЗАГ 0", "ЕСЛ 0", "ПСТ A", "ПСТ B", "ПСТ after"},
                    {"B", "after", kEnd}},
        ProgramCase{"DifferentPrintsTheFirstLine",
                    {"ЗАГ 5", "ЕСЛ 0", "ПСТ A", "ПСТ B", "ПСТ after"},
                    {"A", "after", kEnd}},
        // Line 5 is performed in the sub-step, line 6 skipped by the final increment.
        ProgramCase{"JumpInTheSubStep",
                    {"ЗАГ 1", "ЕСЛ 0", "ВНЗ 2", "ПСТ a", "ПСТ b", "ПСТ c", "ПСТ d", "ПСТ e"},
                    {"b", "d", "e", kEnd}},
        ProgramCase{"SameJumpInAPlainStep",
                    {"ЗАГ 1", "НОН", "ВНЗ 2", "ПСТ a", "ПСТ b", "ПСТ c", "ПСТ d", "ПСТ e"},
                    {"b", "c", "d", "e", kEnd}},
        ProgramCase{
            "CountedLoop",
            {"ЗАГ 3", "* начало", "* пропуск", "ВЫВ", "МИН 1", "ЕСЛ 0", "ВВХ 5", "ПСТ конец"},
            {"3", "2", "1", "конец", kEnd}},
        ProgramCase{"StoreIntoTheCounter",
                    {"*", "*", "ЗАГ 10", "ПЕР 0", "*", "*", "*", "*", "*", "ВЫВ", "ПСТ eleven"},
                    {"10", "eleven", kEnd}},
        ProgramCase{"ClearThenPrint", {"ПСТ gone", "ОЧС", "ПСТ X"}, {"X", kEnd}},
        ProgramCase{"JumpPastTheEnd", {"ПСТ a", "ВНЗ 5", "ПСТ never"}, {"a", kEnd}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramLoop, JumpBackRepeatsForever) {
    auto machine = std::make_unique<Machine>();
    RecordingWindow window;
    window.setEditor({"ВЫВ", "ПРИ 1", "ВВХ 1"});
    RunCycle cycle(*machine, window, [] { return 1u; });
    cycle.runStart(window.editor);
    // A fixed number of ticks, as this program has no end to wait for.
    for (int ticks = 0; ticks < 11; ++ticks)
        cycle.tick();
    EXPECT_EQ(cycle.state(), RunState::Running);
    EXPECT_EQ(machine->AKK, 10);
    // The jump's landing line and not 3: the move to the following line has not been made yet when
    // the tick is over.
    EXPECT_EQ(machine->lineCounter(), 2);
    EXPECT_EQ(window.outputUtf8(), std::vector<std::string>{"0"});
}

// The step written the plain way: the sixteen tests in table order, the command field read
// afresh before each one, and the same effects. The machine's step finds the matching
// command by a quicker lookup; over many random programs both must leave the same machine
// and the same window behind.
void plainTests(Machine& m, RunWindow& window, int count);

void plainSubStep(Machine& m, RunWindow& window) {
    plainTests(m, window, kCommandCount - 1);
}

// Tests the first count names against the current line. An error thrown by performCommand leaves
// the loop at once: the later tests are not made and the effects of the earlier ones stand, which
// is how a failing step has to behave.
void plainTests(Machine& m, RunWindow& window, int count) {
    for (int i = 0; i < count; ++i) {
        // The field is asked for again on each pass because the command before may have moved the
        // counter. One read ahead of the loop would still name the jump, and the landing line's
        // command would be missed.
        if (m.KOD(m.lineCounter()) == kCommandNames[i].view())
            performCommand(static_cast<Command>(i), m, window, plainSubStep);
    }
}

// Makes one line of a random program. The numbers come from the caller's generator, so the same
// seed leads to the same lines.
std::string randomLine(std::mt19937& random) {
    static const char* const names[] = {"ВВХ", "ВНЗ", "РАЗ", "ПРИ", "МИН", "УМН", "ДЕЛ", "НОН",
                                        "ПСТ", "ЗАГ", "ПЕР", "ОЧТ", "ОЧС", "ВЫВ", "ВВД", "ЕСЛ"};
    // Of the twenty kinds, 0 to 15 are the commands with an operand, chosen through the index into
    // names. The other four are lines that are empty, a comment, or a command without its operand.
    const int kind = static_cast<int>(random() % 20);
    if (kind == 16)
        return "* comment";
    if (kind == 17)
        return "";
    // Kind 18 is a bare name and kind 19 a name with just a separator behind it. For ЗАГ a missing
    // operand is an error, for ПСТ it means an empty line of output.
    if (kind >= 18)
        return cp(names[random() % 16]) + (kind == 18 ? "" : " ");
    // Six operands in ten are plain numbers, three go through one of the cells 0 to 7, where №0 is
    // the counter, and one is extreme: x is no number, and 40000 lies beyond both the cells and
    // the program. The commands without an operand get one as well and have to ignore it.
    const int operand = static_cast<int>(random() % 10);
    std::string text;
    // Gives -3 to 13. The cast comes before the subtraction because the generator's numbers are
    // unsigned, and 0 - 3 would otherwise wrap to a huge value.
    if (operand < 6)
        text = std::to_string(static_cast<int>(random() % 17) - 3);
    else if (operand < 9)
        text = cp("№") + std::to_string(random() % 8);
    else
        text = random() % 2 ? "x" : "40000";
    return cp(names[kind]) + " " + text;
}

// Steps 3000 random programs of twelve lines on both machines, 40 steps each, and compares after
// each step, so that a difference shows up at the step that made it. The machines are kept from
// program to program. Their lines are written over, which also tries out the renewal of decoded
// lines, while AKK, the random state and the cells are set again or cleared.
TEST(StepEquivalence, SameResultsAsTheStepWrittenThePlainWay) {
    auto fast = std::make_unique<Machine>();
    auto plain = std::make_unique<Machine>();
    // A fixed seed. std::mt19937 gives the same sequence on each platform, so the program and step
    // named in a failure can be found again.
    std::mt19937 random(20240601);
    constexpr int32_t kLines = 12;
    int failures = 0;
    // Counts steps that end on another line than they began on.
    int moves = 0;
    for (int program = 0; program < 3000; ++program) {
        // New windows for each program, so their events begin empty and hold what this program
        // did.
        RecordingWindow fastWindow;
        RecordingWindow plainWindow;
        for (int32_t n = 1; n <= kLines; ++n) {
            // Drawn once and written to both machines. A second call would advance the generator
            // and give them different programs.
            const std::string line = randomLine(random);
            fast->PROG.write(n, line);
            plain->PROG.write(n, line);
        }
        // Values from 0 to 11 in the low cells, which include those that №0 to №7 read. Jumps
        // through a cell then often land within the program. Cell 0 is overwritten by the counter
        // before the first step.
        for (int32_t i = 0; i <= 20; ++i)
            fast->PAMYAT[i] = plain->PAMYAT[i] = static_cast<int32_t>(random() % 12);
        // -2 to 4, near the usual operands, so that ЕСЛ meets both equal and different values. The
        // chained assignments use one draw for both machines.
        fast->AKK = plain->AKK = static_cast<int32_t>(random() % 7) - 2;
        fast->randomState = plain->randomState = static_cast<uint32_t>(random());
        int32_t next = 1;
        for (int steps = 0; steps < 40; ++steps) {
            fast->lineCounter() = plain->lineCounter() = next;
            // An empty text stands for a step that succeeded. Each step has a try block of its
            // own, so the plain one also runs when the fast one has failed, and the two texts can
            // be compared.
            std::string fastFailure;
            std::string plainFailure;
            try {
                KOMMAND(*fast, fastWindow);
            } catch (const ZuroError& error) {
                fastFailure = error.what();
            }
            try {
                plainTests(*plain, plainWindow, kCommandCount);
            } catch (const ZuroError& error) {
                plainFailure = error.what();
            }
            ASSERT_EQ(fastFailure, plainFailure) << "program " << program << " step " << steps;
            ASSERT_EQ(fast->AKK, plain->AKK) << "program " << program << " step " << steps;
            // Catches a РАЗ performed once too often or too rarely even where the drawn numbers
            // happen to agree.
            ASSERT_EQ(fast->randomState, plain->randomState);
            // Starts at cell 0, so the line counter is compared along with the low cells, and next
            // can be taken from either machine afterwards.
            for (int32_t i = 0; i <= 20; ++i)
                ASSERT_EQ(fast->PAMYAT[i], plain->PAMYAT[i]) << "cell " << i;
            // The whole list since the program began, so the order of what the windows were told
            // has to match and not only how they end up.
            ASSERT_EQ(fastWindow.events, plainWindow.events) << "program " << program;
            failures += !fastFailure.empty();
            // Counts a step whose counter differs from its starting line, whether through a jump,
            // a store into cell 0 or ЕСЛ.
            moves += fast->lineCounter() != next;
            // Goes on to the line after the counter, as the run cycle does between steps. This
            // happens after a failure as well, so a faulty line does not use up the rest of the
            // program's steps.
            next = fast->lineCounter() + 1;
            if (next < 1 || next > kLines)
                next = 1;
        }
        // A store through a cell can reach any cell; all of them are compared once the
        // program is done, and cleared for the next.
        ASSERT_TRUE(fast->PAMYAT == plain->PAMYAT) << "program " << program;
        // The next program sets only cells 0 to 20, so values stored above them would otherwise
        // carry over into it.
        fast->PAMYAT.fill(0);
        plain->PAMYAT.fill(0);
    }
    // The programs exercised both failures and moved counters, not only straight lines.
    EXPECT_GT(failures, 1000);
    // Out of 120,000 steps. If a change to randomLine made the programs too tame, this check would
    // fail even though the two machines agree.
    EXPECT_GT(moves, 10000);
}

} // namespace
} // namespace zuro
