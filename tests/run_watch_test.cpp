// What the machine view shows: the counter and its line, the accumulator, the ticks, the
// cells written the latest first, and the lines visited with how often.

#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_watch.h"

#include <gtest/gtest.h>

#include <memory>

namespace zuro {
namespace {

using testing::cp;
using testing::RecordingWindow;
using Cells = std::vector<RunWatch::CellValue>;
using Visits = std::vector<RunWatch::LineVisits>;

class Watch : public ::testing::Test {
protected:
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    RecordingWindow window;
    RunWatch watch;
    RunHistory history{*machine, window, watch};
    RunCycle cycle{*machine, history.window(), [] { return 1u; }};

    void run(std::initializer_list<std::string_view> program, int ticks) {
        window.setEditor(program);
        history.runStart(cycle, window.editor);
        for (int i = 0; i < ticks; ++i)
            history.tick(cycle);
    }

    RunWatch::Snapshot view(std::size_t cellRows = 100, std::size_t lineRows = 100) const {
        return watch.snapshot(*machine, cycle, cellRows, lineRows);
    }
};

// Three passes of a loop whose conditional's sub-step jumps back before line 1; the
// counter visits the sub-step's line, and lines outside the store are not listed.
const std::initializer_list<std::string_view> kLoop = {"ПРИ 1", "ПЕР 7", "ЕСЛ 3",
                                                       "ВВХ 5", "ЗАГ 9", "ПЕР 8"};

TEST_F(Watch, ShowsARunAtItsEnd) {
    run(kLoop, 12);
    ASSERT_EQ(cycle.state(), RunState::Ended);
    const RunWatch::Snapshot shown = view();
    EXPECT_EQ(shown.counter, 6);
    EXPECT_EQ(shown.counterLine, cp("ПЕР 8"));
    EXPECT_EQ(shown.accumulator, 9);
    EXPECT_EQ(shown.steps, 11u); // the twelfth tick found the end
    EXPECT_EQ(shown.cells, (Cells{{8, 9}, {7, 3}}));
    EXPECT_EQ(shown.cellsWritten, 2u);
    // Line 4 is performed by the first two passes' conditionals; the third skips it.
    EXPECT_EQ(shown.lines, (Visits{{1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 1}, {6, 1}}));
    EXPECT_EQ(shown.linesVisited, 6u);
}

TEST_F(Watch, ListsAtMostTheRowsAskedForAndCountsTheRest) {
    run(kLoop, 12);
    const RunWatch::Snapshot shown = view(1, 4);
    EXPECT_EQ(shown.cells, (Cells{{8, 9}}));
    EXPECT_EQ(shown.cellsWritten, 2u);
    EXPECT_EQ(shown.lines, (Visits{{1, 3}, {2, 3}, {3, 3}, {4, 2}}));
    EXPECT_EQ(shown.linesVisited, 6u);
}

TEST_F(Watch, AStepBackTakesBackTheTickItsVisitsAndItsWrite) {
    run(kLoop, 12);
    ASSERT_TRUE(history.stepBack(cycle)); // the end
    ASSERT_TRUE(history.stepBack(cycle)); // «ПЕР 8»
    const RunWatch::Snapshot shown = view();
    EXPECT_EQ(shown.steps, 10u);
    EXPECT_EQ(shown.cells, (Cells{{7, 3}}));
    EXPECT_EQ(shown.lines, (Visits{{1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 1}}));
    EXPECT_EQ(shown.linesVisited, 5u);
    EXPECT_EQ(shown.counter, 5);
    EXPECT_EQ(shown.counterLine, cp("ЗАГ 9"));
}

// A line the conditional skips, and a landing line whose command stands earlier in the
// order of the tests, are passed but not performed; the sub-step's line is performed even
// when it holds no command.
TEST_F(Watch, CountsThePerformedLinesNotThePassedOnes) {
    run({"ЕСЛ 1", "* пояснение", "ПСТ пропуск", "ВНЗ 1", "ВВХ 9", "ПСТ конец"}, 4);
    ASSERT_EQ(cycle.state(), RunState::Ended);
    EXPECT_EQ(view().lines, (Visits{{1, 1}, {2, 1}, {4, 1}, {6, 1}}));
    EXPECT_EQ(view().linesVisited, 4u);
    EXPECT_EQ(window.outputUtf8(),
              (std::vector<std::string>{"конец", "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"}));
}

// The counting-down lesson of the help text, answered 2: ten steps, the end not counted,
// and the counter at 3 after the conditional whose sub-step jumps back.
TEST_F(Watch, CountsTheStepsOfTheCountdownLesson) {
    run({"ВВД СКОЛЬКО РАЗ?", "* НАЧАЛО", "* ПРОПУСК", "ВЫВ", "МИН 1", "ЕСЛ 0", "ВВХ 5",
         "ПСТ КОНЕЦ"},
        1);
    ASSERT_EQ(cycle.state(), RunState::WaitingForInput);
    cycle.output().setEntry("2");
    history.forget();
    cycle.inputAnswer();
    for (int i = 0; i < 5; ++i)
        history.tick(cycle);
    EXPECT_EQ(view().counter, 3);
    EXPECT_EQ(view().steps, 6u);
    while (cycle.ticksDue())
        history.tick(cycle);
    EXPECT_EQ(view().steps, 10u);
    EXPECT_EQ(view().lines,
              (Visits{{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}}));
}

TEST_F(Watch, ACellWrittenAgainMovesToTheTopAndBackAfterAStepBack) {
    run({"ЗАГ 4", "ПЕР 1", "ПРИ 1", "ПЕР 2", "ПРИ 1", "ПЕР 1"}, 6);
    EXPECT_EQ(view().cells, (Cells{{1, 6}, {2, 5}}));
    ASSERT_TRUE(history.stepBack(cycle));
    EXPECT_EQ(view().cells, (Cells{{2, 5}, {1, 4}}));
}

TEST_F(Watch, ACounterOutsideTheStoreDesignatesNoText) {
    run({"ВВХ 5"}, 1);
    const RunWatch::Snapshot shown = view();
    EXPECT_EQ(shown.counter, -4);
    EXPECT_EQ(shown.counterLine, "");
    EXPECT_EQ(shown.lines, (Visits{{1, 1}}));
}

} // namespace
} // namespace zuro
