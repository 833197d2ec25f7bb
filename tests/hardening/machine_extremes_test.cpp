// The machine at its edges: the line counter driven to the ends of its 32-bit range by
// jumps, by "ПЕР" into cell 0 and through indirect operands; cell numbers just inside and
// just outside the cells; programs that fill the store or overflow it; lines and answers
// of a mebibyte.

#include "commands.h"
#include "cp1251.h"
#include "error.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zuro {
namespace {

using Lines = std::vector<std::string>;

constexpr std::size_t kMiB = 1u << 20;
// The end message is stored in Windows-1251, while the expected outputs below are UTF-8 literals,
// so it is converted once here to compare with what outputUtf8() returns.
const std::string kEnd = cp1251ToUtf8(kEndMessage.view());

using testing::cp;

using Window = testing::RecordingWindow;

// gtest builds a new fixture for each test, but several run() calls inside one test share the same
// machine, window and cycle. Nothing here empties `failures`, so a second run() adds to the list
// left by the first.
class Extremes : public ::testing::Test {
protected:
    // Runs the program (Windows-1251 lines) from its start for at most `ticks` ticks, or to
    // its end; failed steps are collected in `failures`.
    void run(Lines program, int ticks) {
        window.editor = std::move(program);
        cycle.runStart(window.editor);
        // With `ticks` at 0 the program is loaded and started but no tick is made, which lets a
        // test look at the store alone.
        for (int i = 0; i < ticks && cycle.ticksDue(); ++i)
            tick();
    }

    // One tick; true when it ended the run.
    bool tick() {
        try {
            cycle.tick();
        } catch (const ZuroError& error) {
            // A failing step does not stop the loop in run(): its text is kept and the next tick
            // goes on, so one program can collect several failures.
            failures.emplace_back(error.what());
        }
        return !cycle.ticksDue();
    }

    Lines outputUtf8() const {
        Lines lines;
        for (const std::string& line : window.output)
            lines.push_back(cp1251ToUtf8(line));
        return lines;
    }

    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    Window window;
    // The cycle is built from the machine and the window, so both must stay declared above it:
    // members are initialized in declaration order.
    RunCycle cycle{*machine, window, [] { return 1u; }};
    Lines failures;
};

struct CounterCase {
    const char* name;
    std::vector<const char*> program; // UTF-8
    int ticks;
    Lines output;
    int32_t counter;
    Lines failures;
    std::vector<std::pair<int32_t, int32_t>> cells; // cell, value
};

void PrintTo(const CounterCase& c, std::ostream* out) {
    *out << c.name;
}

class CounterExtremes : public Extremes, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(CounterExtremes, NeverLeavesTheStoreOrTheCells) {
    const CounterCase& c = GetParam();
    Lines program;
    for (const char* line : c.program)
        program.push_back(cp(line));
    run(program, c.ticks);
    EXPECT_EQ(outputUtf8(), c.output);
    EXPECT_EQ(machine->lineCounter(), c.counter);
    EXPECT_EQ(failures, c.failures);
    // The cell number becomes an array index without a check, so a case may list only cells that
    // exist; a negative number would turn into a huge index.
    for (const auto& [cell, value] : c.cells)
        EXPECT_EQ(machine->PAMYAT[static_cast<std::size_t>(cell)], value) << "cell " << cell;
}

const Lines kRange = {"Range check error"};

INSTANTIATE_TEST_SUITE_P(
    Programs, CounterExtremes,
    ::testing::Values(
        // The counter at the bottom of its range reads empty lines and climbs one a tick.
        CounterCase{.name = "CounterSetToTheSmallest",
                    .program = {"ЗАГ -2147483648", "ПЕР 0", "ПСТ не сюда"},
                    .ticks = 3,
                    .output = {},
                    .counter = INT32_MIN + 1,
                    .failures = {},
                    .cells = {}},
        // At the top it is past every program's end.
        CounterCase{.name = "CounterSetToTheLargestEndsTheRun",
                    .program = {"ЗАГ 2147483647", "ПЕР 0", "ПСТ не сюда"},
                    .ticks = 3,
                    .output = {kEnd},
                    .counter = INT32_MAX,
                    .failures = {},
                    .cells = {}},
        CounterCase{.name = "JumpDownWrapsAround",
                    .program = {"ВНЗ 2147483647", "ПСТ не сюда"},
                    .ticks = 2,
                    .output = {},
                    .counter = INT32_MIN + 1,
                    .failures = {},
                    .cells = {}},
        CounterCase{.name = "JumpUpToTheLargest",
                    .program = {"НОН", "ВВХ -2147483645", "ПСТ не сюда"},
                    .ticks = 3,
                    .output = {kEnd},
                    .counter = INT32_MAX,
                    .failures = {},
                    .cells = {}},
        CounterCase{.name = "IndirectJumpToTheStoresLastLine",
                    .program = {"ЗАГ 31997", "ПЕР 32000", "ВНЗ №32000"},
                    .ticks = 4,
                    .output = {kEnd},
                    .counter = 32000,
                    .failures = {},
                    .cells = {}},
        CounterCase{.name = "IndirectJumpPastTheStore",
                    .program = {"ЗАГ 31998", "ПЕР 32000", "ВНЗ №32000", "ПСТ не сюда"},
                    .ticks = 4,
                    .output = {kEnd},
                    .counter = 32001,
                    .failures = {},
                    .cells = {}},
        // The conditional's final step wraps the counter after its sub-step's jump.
        CounterCase{.name = "ConditionalWrapsTheCounter",
                    .program = {"ЗАГ 1", "ЕСЛ 0", "ВНЗ 2147483644"},
                    .ticks = 2,
                    .output = {},
                    .counter = INT32_MIN,
                    .failures = {},
                    .cells = {}},
        CounterCase{.name = "CellNumbersAtTheEdges",
                    .program = {"ЗАГ 7", "ПЕР 32000", "ЗАГ №32000", "ВЫВ", "ПЕР №-2147483648",
                                "ЗАГ №2147483647", "ЗАГ 32001", "ПЕР 1", "ПЕР №1", "ЗАГ №0", "ВЫВ",
                                "ПЕР -2147483648", "ПЕР 2147483647"},
                    .ticks = 13,
                    .output = {"7", "10"},
                    .counter = 13,
                    .failures = {"Range check error", "Range check error", "Range check error",
                                 "Range check error", "Range check error"},
                    .cells = {{32000, 7}, {1, 32001}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Extremes, ProgramThatFillsTheStore) {
    Lines program(kStoreLines, cp("ПСТ мимо"));
    program[0] = cp("ВНЗ 31998");
    program[31998] = cp("ПСТ предпоследняя");
    program[31999] = cp("ПСТ последняя");
    run(program, 10);
    EXPECT_EQ(machine->DLINA, kStoreLines + 1);
    EXPECT_EQ(outputUtf8(), (Lines{"предпоследняя", "последняя", kEnd}));
    EXPECT_TRUE(failures.empty());

    // One line fewer: the store's last line is this run's empty line.
    run(Lines(kStoreLines - 1, cp("ОЧТ")), 0);
    // DLINA is one more than the number of program lines, the extra one being the empty line after
    // them.
    EXPECT_EQ(machine->DLINA, kStoreLines);
    EXPECT_EQ(machine->line(kStoreLines), "");
    EXPECT_EQ(machine->line(kStoreLines - 1), cp("ОЧТ"));
}

TEST_F(Extremes, ProgramBeyondTheStoreRunsOnThroughEmptyLines) {
    Lines program;
    program.push_back(cp("ВНЗ 31999"));
    // Line n prints n, so the output tells which line ran. Lines from 32001 on do not fit the
    // store and must print nothing.
    for (int n = 2; n <= 40000; ++n)
        program.push_back(cp("ПСТ ") + std::to_string(n));
    // The jump reaches 1 + 31999 = 32000, and the landing line runs within the same tick, so a
    // single tick already prints.
    run(program, 1);
    EXPECT_EQ(machine->DLINA, 40001);
    EXPECT_EQ(outputUtf8(), Lines{"32000"});
    int ticks = 1;
    while (!tick())
        ++ticks;
    EXPECT_EQ(ticks + 1, 8002);
    EXPECT_EQ(machine->lineCounter(), 40000);
    EXPECT_EQ(outputUtf8(), (Lines{"32000", kEnd}));
    EXPECT_TRUE(failures.empty());
}

struct LongOperand {
    const char* name;
    std::string line; // Windows-1251
    // 33 for a line that must fail, since a failed step leaves the accumulator as it was.
    int32_t akk;
    // Empty when the line must succeed.
    std::string failure;
};

void PrintTo(const LongOperand& c, std::ostream* out) {
    *out << c.name;
}

class LongOperands : public Extremes, public ::testing::WithParamInterface<LongOperand> {};

TEST_P(LongOperands, AreReadWhole) {
    // Cell 3 holds 44; the accumulator holds 33 when the long line fails.
    run({cp("ЗАГ 44"), cp("ПЕР 3"), cp("ЗАГ 33"), GetParam().line}, 4);
    EXPECT_EQ(machine->AKK, GetParam().akk);
    EXPECT_EQ(failures, GetParam().failure.empty() ? Lines{} : Lines{GetParam().failure});
}

// Leading zeros add length but no value: with "7" after them the operand has 1048577 digits and
// still reads as 7. They do not hide an overflow either, as 2147483648 is one above INT32_MAX with
// or without them.
const std::string kZeros(kMiB, '0');
const std::string kOnes(kMiB, '1');

INSTANTIATE_TEST_SUITE_P(
    Mebibyte, LongOperands,
    ::testing::Values(LongOperand{"LeadingZeros", cp("ЗАГ ") + kZeros + "7", 7, ""},
                      LongOperand{"LeadingSpaces", cp("ЗАГ ") + std::string(kMiB, ' ') + "-5", -5,
                                  ""},
                      LongOperand{"HexLeadingZeros", cp("ЗАГ $") + kZeros + "1F", 31, ""},
                      LongOperand{"IndirectLeadingZeros", cp("ЗАГ №") + kZeros + "3", 44, ""},
                      LongOperand{"ZerosDoNotWidenTheRange", cp("ЗАГ ") + kZeros + "2147483648", 33,
                                  "'" + kZeros + "2147483648' is not a valid integer value"},
                      LongOperand{"TooManyDigits", cp("ЗАГ ") + kOnes, 33,
                                  "'" + kOnes + "' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Extremes, LongTextsReachTheWindowWhole) {
    // A Cyrillic letter is a single byte in Windows-1251, so one char repeated kMiB times is a
    // text of that many letters.
    const std::string text(kMiB, cp("Ж")[0]);
    run({cp("ПСТ ") + text, cp("ВВД ") + text}, 2);
    // «ВВД» sends its text to the panel as the prompt, so only «ПСТ» adds an output line.
    ASSERT_EQ(window.output.size(), 1u);
    EXPECT_EQ(window.output[0], text);
    EXPECT_TRUE(window.panelVisible);
    EXPECT_EQ(window.prompt, text);
}

TEST_F(Extremes, LongAnswers) {
    // The single tick runs «ВВД ?» alone, so AKK is checked before any later line could change it.
    run({cp("ВВД ?"), cp("ВЫВ"), cp("ВВХ 1")}, 1);
    ASSERT_TRUE(window.panelVisible);
    cycle.output().setEntry(kZeros + "42");
    cycle.inputAnswer();
    EXPECT_EQ(machine->AKK, 42);
    EXPECT_EQ(cycle.output().entry(), "");
    EXPECT_FALSE(window.panelVisible);

    // A rejected answer of a mebibyte is quoted whole and stays in the entry field.
    run({cp("ВВД ?"), cp("ВЫВ")}, 1);
    cycle.output().setEntry(kOnes);
    try {
        cycle.inputAnswer();
        // ADD_FAILURE lets the test go on where FAIL would leave it, so the checks of the entry
        // field and the panel below are made in either case.
        ADD_FAILURE() << "the answer was accepted";
    } catch (const ZuroError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + kOnes + "' is not a valid integer value");
    }
    EXPECT_EQ(cycle.output().entry(), kOnes);
    EXPECT_TRUE(window.panelVisible);
    EXPECT_TRUE(cycle.ticksDue());
}

} // namespace
} // namespace zuro
