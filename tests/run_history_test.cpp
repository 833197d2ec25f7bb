// Steps back over every kind of tick: each one brings back the whole run as it was before
// the tick, and stepping forward again repeats the run exactly.

#include "commands.h"
#include "error.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_picture.h"
#include "run_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zuro {
namespace {

using testing::cp;
using testing::cpLines;
using testing::RecordingWindow;
using testing::RunPicture;

using Lines = std::vector<std::string>;

class History : public ::testing::Test {
protected:
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    RecordingWindow window;
    RunWatch watch;
    RunHistory history{*machine, window, watch};
    RunCycle cycle{*machine, history.window(), [] { return 12345u; }};

    void start(std::initializer_list<std::string_view> program) {
        window.setEditor(program);
        history.runStart(cycle, window.editor);
    }

    // One recorded tick; false when its step failed.
    bool tick() {
        try {
            history.tick(cycle);
        } catch (const ZuroError&) {
            return false;
        }
        return true;
    }

    RunPicture picture() const { return RunPicture::of(*machine, cycle, watch); }
    Lines shown() const { return {cycle.output().lines().begin(), cycle.output().lines().end()}; }
};

struct Program {
    const char* name;
    std::vector<std::string_view> lines;
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

class EveryTick : public History, public ::testing::WithParamInterface<Program> {};

// Runs the program to its end, steps back to its start checking each tick's picture, then
// runs it again and finds the same pictures.
TEST_P(EveryTick, StepsBackToEachEarlierPictureAndForwardAgain) {
    window.editor.clear();
    for (const std::string_view line : GetParam().lines)
        window.editor.push_back(cp(line));
    history.runStart(cycle, window.editor);

    std::vector<RunPicture> pictures{picture()};
    std::vector<bool> failed;
    while (cycle.ticksDue() && pictures.size() < 200) {
        failed.push_back(!tick());
        pictures.push_back(picture());
    }
    ASSERT_LT(pictures.size(), 200u) << "the program must end";
    ASSERT_EQ(history.size(), pictures.size() - 1);

    for (std::size_t i = pictures.size() - 1; i-- > 0;) {
        ASSERT_TRUE(history.stepBack(cycle));
        ASSERT_EQ(picture(), pictures[i]) << "after stepping back to before tick " << i + 1;
    }
    EXPECT_FALSE(history.stepBack(cycle));
    EXPECT_EQ(picture(), pictures[0]);

    for (std::size_t i = 1; i < pictures.size(); ++i) {
        EXPECT_EQ(!tick(), failed[i - 1]);
        ASSERT_EQ(picture(), pictures[i]) << "after tick " << i << " again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, EveryTick,
    ::testing::Values(
        // Jumps back, and a conditional both ways, its sub-step jumping and adding.
        Program{"JumpAndConditional", {"ПРИ 1", "ВЫВ", "ЕСЛ 3", "ВВХ 3", "ПСТ конец"}},
        // Clears of a full, an empty and a refilled output area.
        Program{"Clears", {"ПСТ а", "ПСТ б", "ОЧС", "ОЧС", "ПСТ в", "ОЧС", "ПСТ г"}},
        // Drawn numbers, cell writes, and a write to the counter that jumps.
        Program{"RandomAndCells",
                {"ЗАГ 100", "РАЗ", "ПЕР 5", "РАЗ", "ПЕР 5", "ЗАГ 7", "ПЕР 0", "ПСТ нет", "ВЫВ"}},
        // Failing steps: the run goes on after each.
        Program{"Failures", {"ЗАГ 1", "ДЕЛ 0", "ПЕР 40000", "ПЕР 6", "ЗАГ №-1", "ВЫВ"}},
        // A jump past the end, landing on an empty line.
        Program{"JumpPastTheEnd", {"ПСТ а", "ВНЗ 10", "ПСТ б"}},
        // The input request, which stops the ticks.
        Program{"Input", {"ПСТ вопрос", "ВВД Число?", "ПСТ после"}}),
    [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// A run kept by its history, for setting two runs of one program side by side.
struct KeptRun {
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    RecordingWindow window;
    RunWatch watch;
    RunHistory history{*machine, window, watch};
    RunCycle cycle{*machine, history.window(), [] { return 777u; }};

    RunPicture picture() const { return RunPicture::of(*machine, cycle, watch); }
};

struct StretchCase {
    const char* name;
    std::vector<std::string_view> lines;
    uint64_t stepLimit = UINT64_MAX;
};

void PrintTo(const StretchCase& c, std::ostream* out) {
    *out << c.name;
}

class QuietStretches : public ::testing::TestWithParam<StretchCase> {
protected:
    void SetUp() override {
        for (KeptRun* run : {&single, &stretched}) {
            run->cycle.setStepLimit(GetParam().stepLimit);
            run->window.setEditor({});
            for (const std::string_view line : GetParam().lines)
                run->window.editor.push_back(cp(line));
            run->history.runStart(run->cycle, run->window.editor);
        }
    }

    // `steps` more steps, or fewer when the ticks stop: the single run a tick a call, the
    // other in batches of every size, from one tick to several stretches.
    void forward(uint64_t steps) {
        const uint64_t until = single.cycle.steps() + steps;
        while (single.cycle.ticksDue() && single.cycle.steps() < until)
            try {
                single.history.tick(single.cycle);
            } catch (const ZuroError&) {
            }
        static constexpr uint64_t kBatches[] = {1, 3, 70000, 2, 150000, 17, 9999, 65536, 5};
        while (stretched.cycle.ticksDue() && stretched.cycle.steps() < until)
            try {
                const uint64_t batch = kBatches[batches_++ % std::size(kBatches)];
                stretched.history.tickMany(stretched.cycle,
                                           std::min(batch, until - stretched.cycle.steps()));
            } catch (const ZuroError&) {
            }
    }

    // Both runs step back together, `count` times or until neither can, alike at every
    // step back near the start and the end and at every 37th between: a difference, once
    // there, stays in the pictures after it.
    void backTogether(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const bool back = single.history.stepBack(single.cycle);
            ASSERT_EQ(stretched.history.stepBack(stretched.cycle), back) << "step back " << i;
            if (i < 300 || i % 37 == 0 || i + 300 > count || !back)
                ASSERT_EQ(stretched.picture(), single.picture()) << "after step back " << i + 1;
            if (!back)
                return;
        }
    }

    KeptRun single;
    KeptRun stretched;

private:
    std::size_t batches_ = 0;
};

// Ticks made in stretches step back exactly as ticks made one by one, to the depth of
// 10 000 ticks, also after stepping back part of the way and going on again.
TEST_P(QuietStretches, StepBackAsSingleTicksDo) {
    forward(150000);
    ASSERT_EQ(stretched.picture(), single.picture());
    ASSERT_EQ(stretched.history.size(), single.history.size());
    backTogether(2500);
    forward(80000);
    ASSERT_EQ(stretched.picture(), single.picture());
    backTogether(RunHistory::kTicksKept + 1);
    EXPECT_FALSE(single.history.stepBack(single.cycle));
    EXPECT_GT(single.cycle.steps(), 0u) << "the program must run longer than the depth";
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, QuietStretches,
    ::testing::Values(
        // Counts in a cell and a conditional to 200 000, then ends.
        StretchCase{"CountingLoop", {"ПРИ 1", "ПЕР 5", "ЕСЛ 200000", "ВВХ 3", "ПСТ конец"}},
        // Drawn numbers written to drawn cells, the counter read as a cell.
        StretchCase{"RandomCells", {"ЗАГ 500", "РАЗ", "ПЕР 1", "ПЕР №1", "ЗАГ №0", "ВВХ 5"}},
        // Quiet stretches between printed lines and clears.
        StretchCase{"PrintsAndClears",
                    {"ПРИ 1", "ПЕР 2", "ДЕЛ 1000", "УМН 1000", "МИН №2", "ЕСЛ 0", "ВНЗ 3", "ЗАГ №2",
                     "ВЫВ", "ЕСЛ 5000", "ОЧС", "ЗАГ №2", "ВВХ 12"}},
        // Quiet ticks up to 60 000, then a failing step over and over.
        StretchCase{"Failures", {"ПРИ 1", "ЕСЛ 60000", "ВВХ 2", "ДЕЛ 0", "ВВХ 1"}},
        // Quiet ticks up to an input request, which stops the ticks.
        StretchCase{"Input", {"ПРИ 1", "ЕСЛ 120000", "ВВХ 2", "ВВД Число?"}},
        // The step limit in the middle of a quiet loop.
        StretchCase{"StepLimit", {"ПРИ 1", "ВВХ 1"}, 100003}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

TEST_F(History, StepBackOverAnInputRequestBringsBackTheShownPanelItsPromptAndEntry) {
    start({"ВВД первый", "ВВД второй", "ПСТ после"});
    ASSERT_TRUE(tick());
    cycle.output().setEntry(cp("абв"));
    EXPECT_THROW(cycle.inputAnswer(), ZuroError); // the ticks go on with the panel shown
    ASSERT_EQ(cycle.state(), RunState::RunningPanelShown);
    history.forget();
    const RunPicture before = picture();

    ASSERT_TRUE(tick());
    ASSERT_EQ(window.prompt, cp("второй"));
    ASSERT_FALSE(cycle.ticksDue());
    ASSERT_TRUE(history.stepBack(cycle));
    EXPECT_EQ(picture(), before);
    EXPECT_TRUE(cycle.output().panelShown());
    EXPECT_EQ(cycle.output().prompt(), cp("первый"));
    EXPECT_EQ(cycle.output().entry(), cp("абв"));
}

TEST_F(History, AnAnswerEndsTheHistory) {
    start({"ПСТ а", "ВВД Число?", "ВЫВ"});
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    cycle.output().setEntry("42");
    history.forget();
    cycle.inputAnswer();
    EXPECT_FALSE(history.stepBack(cycle));
    EXPECT_EQ(machine->AKK, 42);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(history.stepBack(cycle));
    EXPECT_FALSE(history.stepBack(cycle));
    EXPECT_EQ(machine->AKK, 42);
    EXPECT_EQ(testing::utf8Lines(shown()), Lines{"а"});
}

TEST_F(History, ARunStartClearsTheHistoryAndTheWatch) {
    start({"ПЕР 3", "ПСТ а"});
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());
    start({"ПСТ б"});
    EXPECT_EQ(history.size(), 0u);
    EXPECT_FALSE(history.stepBack(cycle));
    const RunWatch::Snapshot view = watch.snapshot(*machine, cycle, 10, 10);
    EXPECT_EQ(view.steps, 0u);
    EXPECT_TRUE(view.cells.empty());
    EXPECT_TRUE(view.lines.empty());
}

// The oldest ticks go once 10 000 are kept, the depth the learner is told of; the ones kept
// still step back exactly.
TEST_F(History, KeepsTheLatestTenThousandTicks) {
    constexpr std::size_t kToldDepth = 10000;
    start({"ПРИ 1", "ПЕР 1", "ВЫВ", "ОЧС", "ВВХ 4"});
    constexpr std::size_t kExtra = 7;
    const std::size_t total = kToldDepth + kExtra;
    std::vector<RunPicture> pictures;
    for (std::size_t i = 0; i < total; ++i) {
        if (i == kExtra)
            pictures.push_back(picture());
        ASSERT_TRUE(tick());
    }
    EXPECT_EQ(history.size(), kToldDepth);
    for (std::size_t i = 0; i < kToldDepth; ++i)
        ASSERT_TRUE(history.stepBack(cycle));
    EXPECT_FALSE(history.stepBack(cycle));
    EXPECT_EQ(picture(), pictures[0]);
}

// A step back over «ОЧС» gives back the lines it removed, however many.
TEST_F(History, StepBackOverAClearGivesBackEveryLine) {
    start({"ОЧС", "ПСТ после"});
    for (int i = 1; i < 100000; ++i)
        cycle.output().appendLine("строка");
    cycle.output().appendLine("последняя");
    ASSERT_TRUE(tick());
    ASSERT_TRUE(cycle.output().lines().empty());
    ASSERT_TRUE(history.stepBack(cycle));
    ASSERT_EQ(cycle.output().lines().size(), 100000u);
    EXPECT_EQ(cycle.output().lines().back(), "последняя");
}

// A step back over the append that dropped the oldest lines gives them back, and a view
// that follows the output shows the area as it was.
TEST_F(History, StepBackOverAnAppendThatDroppedLinesGivesThemBack) {
    start({"ПСТ последняя"});
    const std::size_t full = RunOutput::kKeptLines + RunOutput::kDroppedAtOnce - 1;
    for (std::size_t i = 0; i < full; ++i)
        cycle.output().appendLine(std::to_string(i));
    testing::ShownOutput view;
    view.render(cycle.output());
    const Lines before = shown();
    ASSERT_TRUE(tick());
    ASSERT_EQ(cycle.output().lines().size(), RunOutput::kKeptLines);
    EXPECT_EQ(cycle.output().lines().front(), std::to_string(RunOutput::kDroppedAtOnce));
    ASSERT_TRUE(history.stepBack(cycle));
    EXPECT_EQ(shown(), before);
    view.render(cycle.output());
    EXPECT_EQ(view.output, before);
}

TEST_F(History, TicksOutsideTheHistoryAreNotWatched) {
    start({"ПЕР 2", "ПСТ а"});
    // A step performed without the history, as zuro-run performs them.
    machine->lineCounter() = 1;
    KOMMAND(*machine, history.window());
    ASSERT_TRUE(tick());
    const RunWatch::Snapshot view = watch.snapshot(*machine, cycle, 10, 10);
    EXPECT_EQ(view.lines, (std::vector<RunWatch::LineVisits>{{2, 1}}));
    EXPECT_TRUE(view.cells.empty());
}

} // namespace
} // namespace zuro
