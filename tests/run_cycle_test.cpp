/*
 * Drives a run by hand, one tick at a time, with a real machine and a window that records what it
 * is told. A start resets the accumulator and the line counter and copies the editor's lines into
 * the program store; each tick then moves the counter on and performs a line, until a tick finds
 * the counter at the last line and ends the run. An input request stops the ticks until an answer
 * is tried. Cells and stored lines outlive a run, so several tests start twice on the same machine
 * to see what carries over.
 */
#include "error.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace zuro {
namespace {

using testing::cp;
using testing::cpLines;
using testing::RecordingWindow;

// The tick that ends a run appends this line to the output, so each time a run ends it appears
// once more.
const std::string kEnd = "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";
using Lines = std::vector<std::string>;

// gtest builds this fixture anew for each test, so state passes between runs only within one test.
// Failures come back as text, which lets a test compare the message and carry on ticking.
class Run : public ::testing::Test {
protected:
    // One tick; the failure's message, if the step failed.
    std::optional<std::string> tick() {
        try {
            // The result is dropped here; tests that care whether a tick stepped, ended or was
            // limited call cycle.tick() themselves.
            cycle.tick();
        } catch (const ZuroError& error) {
            return std::string(error.what());
        }
        return std::nullopt;
    }

    void ticks(int count) {
        // An ASSERT that fails in a helper leaves only the helper, so the calling test still goes
        // on with its next line.
        for (int i = 0; i < count; ++i)
            ASSERT_FALSE(tick());
    }

    // Types the text into the entry field and confirms it, as the panel's button does. Returns the
    // message if the answer is rejected, and nothing if it is taken.
    std::optional<std::string> answer(std::string_view utf8) {
        cycle.output().setEntry(cp(utf8));
        try {
            cycle.inputAnswer();
        } catch (const ZuroError& error) {
            return std::string(error.what());
        }
        return std::nullopt;
    }

    // Loads whatever the editor holds at this moment. Tests fill it with setEditor from UTF-8, or
    // set window.editor directly to text already in the machine's encoding.
    void start() { cycle.runStart(window.editor); }

    // Ticks while ticks are due, at most `limit` times.
    void runToEnd(int limit = 100000) {
        // A pending input request also makes ticks no longer due, so this returns there as well as
        // at the end. Reaching the limit is not reported; the caller's own checks must show how
        // far the run got.
        for (int i = 0; cycle.ticksDue() && i < limit; ++i)
            ASSERT_FALSE(tick());
    }

    // The cycle holds references to the machine and the window and calls back into `seeds`, so all
    // three are declared before it and outlive it.
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    RecordingWindow window;
    // Raised before each use: the first start gets 777 and the second 778.
    uint32_t seeds = 776;
    RunCycle cycle{*machine, window, [this] { return ++seeds; }};
};

TEST_F(Run, NotRunningBeforeTheFirstStart) {
    EXPECT_EQ(cycle.state(), RunState::NotRunning);
}

TEST_F(Run, StartClearsStartsTheTicksAndLoads) {
    // Leftovers are planted first, so the checks below can tell what a start clears from what it
    // keeps.
    machine->AKK = 5;
    machine->lineCounter() = 9;
    machine->PAMYAT[3] = 4;
    machine->PROG.write(4, cp("ПСТ stale"));
    machine->PROG.write(5, cp("ПСТ above"));
    window.output = {"Memo1"};
    window.setEditor({"ЗАГ 2", "УМН 21", "ВЫВ"});

    start();

    EXPECT_EQ(window.events, Lines{"clear"});
    EXPECT_TRUE(window.output.empty());
    EXPECT_EQ(machine->AKK, 0);
    EXPECT_EQ(machine->lineCounter(), 0);
    EXPECT_EQ(machine->PAMYAT[3], 4);
    EXPECT_EQ(machine->DLINA, 4);
    EXPECT_EQ(machine->PROG[1], cp("ЗАГ 2"));
    EXPECT_EQ(machine->PROG[3], cp("ВЫВ"));
    EXPECT_EQ(machine->PROG[4], "");
    EXPECT_EQ(machine->PROG[5], cp("ПСТ above"));
    EXPECT_EQ(machine->randomState, 777u);
    EXPECT_EQ(cycle.state(), RunState::Running);
}

TEST_F(Run, TypicalRunPrintsThenEndsWithTheMessage) {
    window.setEditor({"ЗАГ 2", "УМН 21", "ВЫВ"});
    start();
    ticks(3);
    EXPECT_EQ(window.outputUtf8(), Lines{"42"});
    EXPECT_EQ(cycle.state(), RunState::Running);
    window.events.clear();
    // The fourth tick finds the counter at DLINA - 1 = 3, so it performs nothing, appends the end
    // message and leaves the counter where it is.
    ticks(1);
    EXPECT_EQ(window.events, Lines{"end"});
    EXPECT_EQ(window.outputUtf8(), (Lines{"42", kEnd}));
    EXPECT_EQ(cycle.state(), RunState::Ended);
    EXPECT_EQ(machine->lineCounter(), 3);
}

TEST_F(Run, EmptyEditorEndsAtTheFirstTick) {
    machine->PROG.write(1, cp("ПСТ stale"));
    start();
    EXPECT_EQ(machine->DLINA, 1);
    EXPECT_EQ(machine->PROG[1], "");
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), Lines{kEnd});
    EXPECT_EQ(machine->lineCounter(), 0);
    EXPECT_EQ(cycle.state(), RunState::Ended);
}

TEST_F(Run, OneEmptyLinePerformsItThenEnds) {
    // One empty line is not the same as no lines: DLINA is 2, and a tick is spent on the line
    // before the run ends.
    window.editor = {""};
    start();
    ticks(1);
    EXPECT_EQ(machine->lineCounter(), 1);
    EXPECT_TRUE(window.output.empty());
    EXPECT_EQ(cycle.state(), RunState::Running);
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), Lines{kEnd});
}

TEST_F(Run, OneLineProgram) {
    window.setEditor({"ПСТ Привет"});
    start();
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), Lines{"Привет"});
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), (Lines{"Привет", kEnd}));
}

TEST_F(Run, AnswerBecomesTheAccumulator) {
    window.setEditor({"ВВД Число?", "ВЫВ"});
    start();
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::WaitingForInput);
    EXPECT_EQ(window.prompt, cp("Число?"));
    window.events.clear();
    ASSERT_FALSE(answer("42"));
    EXPECT_EQ(window.events, (Lines{"hide"}));
    EXPECT_EQ(machine->AKK, 42);
    EXPECT_EQ(cycle.output().entry(), "");
    EXPECT_EQ(cycle.state(), RunState::Running);
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), Lines{"42"});
}

TEST_F(Run, EmptyAnswerIsZero) {
    window.setEditor({"ЗАГ 5", "ВВД", "ВЫВ"});
    // The 5 is loaded first so that the 0 below must come from the answer and not from the reset
    // at the start.
    start();
    ticks(2);
    window.events.clear();
    ASSERT_FALSE(answer(""));
    EXPECT_EQ(window.events, (Lines{"hide"}));
    EXPECT_EQ(machine->AKK, 0);
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), Lines{"0"});
}

// A rejected answer leaves the panel up and the ticks due; the run goes on behind the panel,
// ends with it shown, and every later click on "ДА" lets one more tick append the end
// message.
TEST_F(Run, RejectedAnswerKeepsThePanelWhileTheRunGoesOn) {
    window.setEditor({"ЗАГ 5", "ВВД Сколько?", "ВЫВ", "ПСТ после"});
    start();
    ticks(2);
    ASSERT_EQ(cycle.state(), RunState::WaitingForInput);

    EXPECT_EQ(answer("abc"), "'abc' is not a valid integer value");
    // The answer is parsed before anything changes, so a rejected one leaves the accumulator, the
    // typed text and the panel as they were.
    EXPECT_EQ(machine->AKK, 5);
    EXPECT_EQ(cycle.output().entry(), "abc");
    EXPECT_TRUE(window.panelVisible);
    EXPECT_TRUE(cycle.ticksDue());
    EXPECT_EQ(cycle.state(), RunState::RunningPanelShown);

    // The panel is still up, yet the remaining lines run; "ВЫВ" prints the old 5, as no answer was
    // taken.
    ticks(2);
    EXPECT_EQ(window.outputUtf8(), (Lines{"5", "после"}));
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::EndedPanelShown);
    EXPECT_EQ(window.outputUtf8(), (Lines{"5", "после", kEnd}));

    // Even after the end, a rejected answer makes ticks due again. The counter is still at the
    // end, so the next tick only appends the message once more.
    EXPECT_EQ(answer("x"), "'x' is not a valid integer value");
    EXPECT_EQ(cycle.state(), RunState::RunningPanelShown);
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::EndedPanelShown);

    // A valid answer also hides the panel, so the run now ends as Ended. With this last tick the
    // end message stands three times.
    ASSERT_FALSE(answer("7"));
    EXPECT_EQ(machine->AKK, 7);
    EXPECT_FALSE(window.panelVisible);
    EXPECT_EQ(cycle.state(), RunState::Running);
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::Ended);
    EXPECT_EQ(window.outputUtf8(), (Lines{"5", "после", kEnd, kEnd, kEnd}));
}

TEST_F(Run, InputRequestInTheConditionalsSubStepWaits) {
    window.setEditor({"ЕСЛ 1", "ВВД Q?", "ПСТ no"});
    start();
    // The conditional performs the line after it within the same tick, so this one tick already
    // reaches the request, which must stop the ticks as it would on a line of its own.
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::WaitingForInput);
    EXPECT_FALSE(cycle.ticksDue());
}

TEST_F(Run, InputRequestWhileThePanelIsStillShown) {
    window.setEditor({"ВВД A", "ВВД B"});
    start();
    ticks(1);
    ASSERT_TRUE(answer("no"));
    ASSERT_EQ(cycle.state(), RunState::RunningPanelShown);
    ticks(1);
    EXPECT_EQ(cycle.state(), RunState::WaitingForInput);
    // The panel left up by the rejected answer is reused: its prompt changes to the new request's.
    EXPECT_EQ(window.prompt, "B");
}

TEST_F(Run, FailedStepIsReportedAndTheRunGoesOn) {
    window.setEditor({"ПСТ a", "ДЕЛ 0", "ПСТ b"});
    start();
    ticks(1);
    EXPECT_EQ(tick(), "Division by zero");
    EXPECT_EQ(cycle.state(), RunState::Running);
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), (Lines{"a", "b"}));
}

TEST_F(Run, ClosingStopsTheRunMidway) {
    window.setEditor({"ПСТ a", "ПСТ b", "ПСТ c"});
    start();
    ticks(1);
    window.events.clear();
    cycle.stop();
    // Stopping is silent: no end message and no change to the window, and the state is NotRunning,
    // not Ended.
    EXPECT_TRUE(window.events.empty());
    EXPECT_FALSE(cycle.ticksDue());
    EXPECT_EQ(cycle.state(), RunState::NotRunning);
}

// Each step is counted and its line noted before it runs; the limit stops the run at the
// tick that would perform one step more, with nothing of that step done: how zuro-run
// limits, traces and reports steps.
TEST_F(Run, StepsAreCountedTracedAndLimited) {
    window.setEditor({"ПСТ a", "ВВХ 1", "ПСТ never"});
    std::vector<int32_t> traced;
    cycle.setBeforeStep([&] { traced.push_back(machine->lineCounter()); });
    cycle.setStepLimit(3);
    start();
    EXPECT_EQ(cycle.tick(), TickResult::Stepped);
    EXPECT_EQ(cycle.tick(), TickResult::Stepped);
    EXPECT_EQ(cycle.stepLine(), 2) << "the line the step started on, not where it jumped";
    EXPECT_EQ(cycle.tick(), TickResult::Stepped);
    EXPECT_EQ(cycle.tick(), TickResult::Limited);
    EXPECT_EQ(cycle.steps(), 3u);
    // Three entries for four ticks: the limited tick never reaches the hook, and the hook sees the
    // counter before a jump changes it.
    EXPECT_EQ(traced, (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(window.outputUtf8(), (Lines{"a", "a", "a"}));
    EXPECT_EQ(cycle.state(), RunState::NotRunning);

    // The limit itself stays set across starts; only the count goes back to 0.
    start();
    EXPECT_EQ(cycle.steps(), 0u) << "a run start counts afresh";
    ticks(3);
    EXPECT_EQ(cycle.tick(), TickResult::Limited);
}

TEST_F(Run, TheTickAtTheEndSaysSo) {
    window.setEditor({"ПСТ a"});
    start();
    EXPECT_EQ(cycle.tick(), TickResult::Stepped);
    EXPECT_EQ(cycle.tick(), TickResult::Ended);
    EXPECT_EQ(window.outputUtf8(), (Lines{"a", kEnd}));
}

TEST_F(Run, ClosingWhileWaitingKeepsPanelAndEntryForTheNextRun) {
    window.setEditor({"ВВД Q?", "ВЫВ"});
    start();
    ticks(1);
    cycle.output().setEntry("12");
    cycle.stop();
    EXPECT_EQ(cycle.state(), RunState::NotRunning);

    window.events.clear();
    start();
    // No "hide" here: a start clears the output but does not touch a panel left open by the run
    // before.
    EXPECT_EQ(window.events, Lines{"clear"});
    EXPECT_TRUE(window.panelVisible);
    EXPECT_EQ(window.prompt, "Q?");
    EXPECT_EQ(cycle.output().entry(), "12");
    EXPECT_EQ(cycle.state(), RunState::RunningPanelShown);
}

// A 10-line run, then a 3-line run: line 4 is the second run's empty line, lines 5 to 10
// are the first program's, line 11 is the first run's empty line; the cells are kept.
TEST_F(Run, SecondRunKeepsCellsAndTheLinesAboveItsOwn) {
    const Lines first = cpLines({"ЗАГ 7", "ПЕР 100", "ПСТ 3", "ПСТ 4", "ПСТ 5", "ПСТ 6", "ПСТ 7",
                                 "ПСТ 8", "ПСТ 9", "ПСТ 10"});
    window.editor = first;
    start();
    runToEnd();
    ASSERT_EQ(machine->PAMYAT[100], 7);

    window.setEditor({"ПСТ x", "ПСТ y", "ЗАГ №100"});
    start();
    EXPECT_TRUE(window.output.empty());
    EXPECT_EQ(machine->AKK, 0);
    EXPECT_EQ(machine->lineCounter(), 0);
    EXPECT_EQ(machine->DLINA, 4);
    EXPECT_EQ(machine->PROG[3], cp("ЗАГ №100"));
    EXPECT_EQ(machine->PROG[4], "");
    for (int n = 5; n <= 10; ++n)
        EXPECT_EQ(machine->PROG[n], first[n - 1]) << "line " << n;
    EXPECT_EQ(machine->PROG[11], "");
    EXPECT_EQ(machine->PAMYAT[100], 7);
    runToEnd();
    EXPECT_EQ(window.outputUtf8(), (Lines{"x", "y", kEnd}));
    // The third line loads cell 100, which only the first run wrote.
    EXPECT_EQ(machine->AKK, 7);
}

TEST_F(Run, JumpPastTheEndPerformsAnEarlierRunsLine) {
    window.setEditor({"*", "*", "*", "*", "*", "*", "ПСТ seven", "*"});
    start();
    runToEnd();
    window.setEditor({"ЗАГ 1", "ВНЗ 5", "ПСТ a"});
    start();
    runToEnd();
    EXPECT_EQ(window.outputUtf8(), (Lines{"seven", kEnd}));
}

TEST_F(Run, BackwardJumpPastLineOneComesBackToIt) {
    window.setEditor({"ПСТ a", "ВВХ 5"});
    start();
    ticks(2);
    EXPECT_EQ(machine->lineCounter(), -3);
    ticks(3);
    EXPECT_EQ(window.outputUtf8(), Lines{"a"});
    ticks(1);
    EXPECT_EQ(window.outputUtf8(), (Lines{"a", "a"}));
}

// «ПЕР 0» with the accumulator at 0 sends the counter to 0, so the next tick performs
// line 1 again; a cell counts the rounds.
TEST_F(Run, ProgramRestartsItselfThroughLineZero) {
    // The accumulator has to be 0 when "ПЕР 0" is performed, so it cannot carry the count from
    // round to round; cell 50 does. After "done", the jump of 100 lands past the end and finishes
    // the run.
    window.setEditor({"ЗАГ №50", "ПРИ 1", "ПЕР 50", "ВЫВ", "ЕСЛ 3", "ВНЗ 2", "ПСТ done", "ВНЗ 100",
                      "*", "ОЧТ", "ПЕР 0"});
    start();
    runToEnd();
    EXPECT_EQ(window.outputUtf8(), (Lines{"1", "2", "3", "done", kEnd}));
}

TEST_F(Run, EditorLargerThanTheStoreLoadsWhatFits) {
    window.editor.assign(kStoreLines + 5, cp("ПРИ 1"));
    start();
    EXPECT_EQ(machine->DLINA, kStoreLines + 6);
    EXPECT_EQ(machine->PROG[kStoreLines], cp("ПРИ 1"));
    int ticksMade = 0;
    while (cycle.ticksDue()) {
        ASSERT_FALSE(tick());
        ++ticksMade;
    }
    // One tick for each of the kStoreLines + 5 lines, including those that did not fit, and one
    // more for the end.
    EXPECT_EQ(ticksMade, kStoreLines + 6);
    // Each line adds 1, so the sum shows that the five lines beyond the store were counted but did
    // nothing.
    EXPECT_EQ(machine->AKK, kStoreLines);
    EXPECT_EQ(machine->lineCounter(), kStoreLines + 5);
    EXPECT_EQ(window.outputUtf8(), Lines{kEnd});
}

// An editor too long for the store gives only the lines that fit and counts the rest when a
// tick first reaches beyond them: once, and the run then ends where the full count says,
// whether it climbs there or jumps.
TEST_F(Run, LinesBeyondTheStoreAreCountedOnlyWhenReached) {
    struct Case {
        const char* name;
        std::string firstLine;
        int ticksToTheEnd;
    } const cases[] = {{"Climbing", "ПРИ 1", kStoreLines + 6}, {"Jumping", "ВНЗ 32003", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines(kStoreLines, cp("ПРИ 1"));
        lines[0] = cp(c.firstLine);
        int asked = 0;
        // The callback gives the editor's full line count, while the vector passed beside it holds
        // only the lines that fit.
        cycle.runStart(lines, [&asked] {
            ++asked;
            return kStoreLines + 5;
        });
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(machine->PROG[kStoreLines], cp("ПРИ 1"));
        int ticksMade = 0;
        // The bound stops the loop if the late count never brings the run to an end.
        while (cycle.ticksDue() && ticksMade < 2 * kStoreLines) {
            ASSERT_FALSE(tick());
            ++ticksMade;
            // The check stops just short of the store's last line, so it does not pin down the
            // exact tick at which the count is asked for.
            if (machine->lineCounter() < kStoreLines - 1)
                ASSERT_EQ(asked, 0);
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ticksMade, c.ticksToTheEnd);
        // Taken from the late count: the full kStoreLines + 5 plus the closing line, just as if
        // the whole editor had been loaded.
        EXPECT_EQ(machine->DLINA, kStoreLines + 6);
        EXPECT_EQ(machine->lineCounter(), kStoreLines + 5);
        EXPECT_EQ(window.outputUtf8().back(), kEnd);
    }
}

TEST_F(Run, EveryStartSeedsTheGenerator) {
    start();
    EXPECT_EQ(machine->randomState, 777u);
    // Spoiled on purpose: the second start must replace it with a newly requested seed, not keep
    // it or reuse 777.
    machine->randomState = 5;
    start();
    EXPECT_EQ(machine->randomState, 778u);
}

} // namespace
} // namespace zuro
