// Ticks in batches, as the headless runs make them, against one tick a call: the same
// program, answers and step limit must leave the same record behind, for every size of
// batch and with a trace or a watcher listening.

#include "error.h"
#include "fake_window.h"
#include "integer_text.h"
#include "machine.h"
#include "run_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zuro {
namespace {

using testing::cp;
using testing::RecordingWindow;
using Lines = std::vector<std::string>;

struct BatchCase {
    const char* name;
    std::vector<const char*> program; // UTF-8
    std::vector<const char*> answers; // given in turn, over and over, to each input request
    uint64_t stepLimit = UINT64_MAX;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
    *out << c.name;
}

// Tells the record of every line performed and every cell written.
class RecordingWatcher : public StepWatcher {
public:
    explicit RecordingWatcher(Lines& record) : record_(record) {}
    void linePerformed(int32_t line) override { record_.push_back("line " + integerToText(line)); }
    void cellWriting(int32_t cell, int32_t oldValue) override {
        record_.push_back("cell " + integerToText(cell) + " was " + integerToText(oldValue));
    }

private:
    Lines& record_;
};

enum class Listener { None, Trace, Watcher };

// Ticks `batch` at a time, or one tick() a call for a batch of 0, until the run has made
// `maxSteps` steps or no tick is due and no answer awaited. Returns the window's events, each
// failure with the steps and the line it is reported at, what a listener heard, and the
// machine and the cycle at the end.
Lines drive(const BatchCase& c, uint64_t batch, Listener listener, uint64_t maxSteps) {
    auto machine = std::make_unique<Machine>();
    RecordingWindow window;
    RunCycle cycle(*machine, window, [] { return 2024u; });
    Lines& record = window.events; // the listeners' and the failures' lines in their place
    RecordingWatcher watcher(record);
    if (listener == Listener::Watcher)
        machine->watcher = &watcher;
    if (listener == Listener::Trace)
        cycle.setBeforeStep(
            [&] { record.push_back("trace " + integerToText(machine->lineCounter())); });
    cycle.setStepLimit(c.stepLimit);
    Lines program;
    for (const char* line : c.program)
        program.push_back(cp(line));
    cycle.runStart(program);

    std::size_t answer = 0;
    // Each call makes a step at least when steps are counted right; the bound on the calls
    // keeps a miscount from running forever.
    for (uint64_t calls = 0; cycle.steps() < maxSteps && calls < 10 * maxSteps; ++calls) {
        try {
            if (cycle.state() == RunState::WaitingForInput && !c.answers.empty()) {
                cycle.output().setEntry(cp(c.answers[answer++ % c.answers.size()]));
                cycle.inputAnswer();
            } else if (!cycle.ticksDue()) {
                break;
            } else if (batch == 0) {
                cycle.tick();
            } else {
                cycle.tickMany(std::min(batch, maxSteps - cycle.steps()));
            }
        } catch (const ZuroError& error) {
            record.push_back(std::string("fail ") + error.what() + " at step " +
                             std::to_string(cycle.steps()) + ", line " +
                             integerToText(cycle.stepLine()));
        }
    }
    record.push_back("AKK " + integerToText(machine->AKK) + ", counter " +
                     integerToText(machine->lineCounter()) + ", steps " +
                     std::to_string(cycle.steps()) + ", line " + integerToText(cycle.stepLine()) +
                     ", state " + std::to_string(static_cast<int>(cycle.state())));
    for (int32_t i = 1; i < kCellCount; ++i)
        if (machine->PAMYAT[i] != 0)
            record.push_back("cell " + integerToText(i) + " = " +
                             integerToText(machine->PAMYAT[i]));
    return record;
}

class Batch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(Batch, LeavesWhatSingleTicksLeave) {
    constexpr uint64_t kMaxSteps = 300;
    for (const Listener listener : {Listener::None, Listener::Trace, Listener::Watcher}) {
        const Lines single = drive(GetParam(), 0, listener, kMaxSteps);
        for (const uint64_t batch : {1u, 2u, 7u, 1000u}) {
            ASSERT_EQ(drive(GetParam(), batch, listener, kMaxSteps), single)
                << "batches of " << batch << ", listener " << static_cast<int>(listener);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Batch,
    ::testing::Values(
        BatchCase{"CountedLoopToItsEnd",
                  {"ЗАГ 3", "* начало", "* пропуск", "ВЫВ", "МИН 1", "ЕСЛ 0", "ВВХ 5", "ПСТ конец"},
                  {}},
        BatchCase{"FailuresOnEveryPass",
                  {"ПРИ 1", "ДЕЛ №9", "ПРИ x", "ЗАГ №40000", "ЕСЛ 1", "ДЕЛ 0", "ВЫВ", "ВВХ 7"},
                  {}},
        BatchCase{"FailureAfterAJump", {"ВНЗ 2", "*", "ДЕЛ 0", "ВВХ 3"}, {}},
        BatchCase{"FailureInTheSubStep", {"ЕСЛ 1", "ДЕЛ 0", "ВВХ 2"}, {}},
        BatchCase{"AnswersValidRejectedAndEmpty",
                  {"ВВД Число?", "ВЫВ", "ЕСЛ 0", "ВВХ 3", "ПСТ ноль"},
                  {"2", "x", "7", "", "0"}},
        BatchCase{"InputInTheSubStep", {"ЕСЛ 1", "ВВД Q?", "ВЫВ", "ВВХ 3"}, {"5", "y"}},
        BatchCase{"UnansweredInput", {"ПСТ a", "ВВД Q?", "ПСТ b"}, {}},
        BatchCase{"StepLimit", {"ПРИ 1", "ВВХ 1"}, {}, 25},
        BatchCase{"StepLimitAtTheEnd", {"ПСТ a", "ПСТ b"}, {}, 2},
        BatchCase{"JumpPastTheEnd", {"ЗАГ 1", "ВНЗ 5", "ПСТ a"}, {}},
        BatchCase{"JumpBelowLineOne", {"ПСТ a", "ВВХ 5", "ПСТ b"}, {}},
        BatchCase{"RestartThroughLineZero", {"ПРИ 1", "ВЫВ", "ОЧТ", "ПЕР 0"}, {}},
        BatchCase{"StoresAndIndirectReads",
                  {"ПРИ 3", "ПЕР №0", "ПЕР 9", "ЗАГ №9", "ПРИ №0", "ВЫВ", "ВВХ 5"},
                  {}},
        BatchCase{"RandomAndClearing", {"ЗАГ 100", "РАЗ", "ВЫВ", "ОЧС", "ПСТ b", "ВВХ 4"}, {}},
        BatchCase{"MovesLandingOnEveryKindOfLine",
                  {"ПРИ 1", "ВНЗ 2", "ВВХ 9", "ВВХ 1", "ВНЗ 3", "ПСТ б", "ВВХ 2", "ЕСЛ 3", "ВНЗ 1",
                   "ВВХ 9", "ДЕЛ 0", "ВВХ 11"},
                  {}},
        BatchCase{"SubStepMovesAndLandings",
                  {"ПРИ 1", "ЕСЛ 50", "ВНЗ 2", "* ", "ЕСЛ 0", "ПРИ 1", "ЕСЛ 3", "ВВХ 6", "ЕСЛ 9",
                   "ВНЗ 0", "ЕСЛ 7", "ВВХ 11", "ВВХ 12"},
                  {}},
        BatchCase{"CellZeroAndIndirectOperands",
                  {"ЗАГ №0", "ПЕР 50", "ЕСЛ №0", "ПРИ №50", "УМН №0", "МИН №50", "ВЫВ", "ЕСЛ №1",
                   "ВНЗ №0", "ВВХ №50", "ЗАГ №32001", "ВВХ 11"},
                  {}},
        BatchCase{"DivisionAndStoresAtTheirEdges",
                  {"ЗАГ -2147483648", "ДЕЛ -1", "ДЕЛ 7", "ПЕР 32000", "ПЕР 32001", "ПЕР -1",
                   "ДЕЛ №3", "ЗАГ 5", "ПЕР 0", "ВЫВ", "ПЕР №0", "ВВХ 12"},
                  {}},
        BatchCase{"EmptyProgram", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The interrupt is looked at before each tick: a batch stops at the first tick after it
// turns, and makes none when it stood from the start.
class CountingWindow : public RecordingWindow {
public:
    std::atomic<bool>* interrupt = nullptr;
    std::size_t interruptAfter = 0;
    void appendLine(std::string_view line) override {
        RecordingWindow::appendLine(line);
        if (appendedLines == interruptAfter)
            interrupt->store(true, std::memory_order_relaxed);
    }
};

TEST(BatchInterrupt, StopsBeforeTheNextTick) {
    auto machine = std::make_unique<Machine>();
    CountingWindow window;
    std::atomic<bool> interrupt{false};
    window.interrupt = &interrupt;
    window.interruptAfter = 3;
    RunCycle cycle(*machine, window, [] { return 1u; });
    cycle.runStart({cp("ПРИ 1"), cp("ВЫВ"), cp("ВВХ 2")});

    EXPECT_EQ(cycle.tickMany(1000, &interrupt), 6u); // the third «ВЫВ» is the sixth tick
    EXPECT_EQ(cycle.steps(), 6u);
    EXPECT_EQ(window.outputUtf8(), (Lines{"1", "2", "3"}));
    EXPECT_TRUE(cycle.ticksDue());

    EXPECT_EQ(cycle.tickMany(1000, &interrupt), 0u);
    EXPECT_EQ(cycle.steps(), 6u);
    interrupt = false;
    EXPECT_EQ(cycle.tickMany(4, &interrupt), 4u);
    EXPECT_EQ(cycle.steps(), 10u);
}

// The batch stops at the tick that ends the run, which it counts; a run that is not
// ticking makes no tick at all.
TEST(BatchEnd, CountsTheEndingTickAndNoMore) {
    auto machine = std::make_unique<Machine>();
    RecordingWindow window;
    RunCycle cycle(*machine, window, [] { return 1u; });
    EXPECT_EQ(cycle.tickMany(10), 0u);
    cycle.runStart({cp("ПСТ a"), cp("ПСТ b")});
    EXPECT_EQ(cycle.tickMany(10), 3u);
    EXPECT_EQ(cycle.state(), RunState::Ended);
    EXPECT_EQ(window.outputUtf8(), (Lines{"a", "b", "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"}));
    EXPECT_EQ(cycle.tickMany(10), 0u);
}

} // namespace
} // namespace zuro
