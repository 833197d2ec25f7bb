// The learner's run as any view drives it: a clock the test moves, keys, clicks and an error
// box that the test closes at once (as the desktop's modal box returns) or later (as a
// browser page's box is closed).

#include "error.h"
#include "fake_window.h"
#include "learner_session.h"
#include "machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zuro {
namespace {

using testing::cp;
using Lines = std::vector<std::string>;

// Times are counted in nanoseconds, the unit of nowNanoseconds().
constexpr int64_t kMillisecond = 1'000'000;
constexpr int64_t kSecond = 1000 * kMillisecond;

class FakeLearnerView : public LearnerView, public testing::ShownOutput {
public:
    mutable int64_t now = 0;
    int64_t eachReading = 0; // how far the clock moves while it is read, as a real one does
    int64_t eachStep = 0;    // ... and for each step made since the last reading
    bool clockRunning = false;
    std::string note;
    std::vector<std::string> failures;
    bool boxWaits = true; // the box returns only once closed, as a modal box does
    int closeRequests = 0;
    int refreshesAtOnce = 0;
    LearnerSession* session = nullptr;
    mutable int64_t stepsAtReading = 0;

    int64_t nowNanoseconds() const override {
        const auto steps = static_cast<int64_t>(session->steps());
        now += eachReading + eachStep * std::max<int64_t>(steps - stepsAtReading, 0);
        stepsAtReading = steps;
        return now;
    }
    void runClock(bool running) override { clockRunning = running; }
    void showNote(std::string_view text) override { note = text; }
    void reportFailure(const std::exception& failure) override {
        render(session->output());
        failures.emplace_back(failure.what());
        if (boxWaits)
            session->failureClosed();
    }
    void runChanged(bool atOnce) override {
        render(session->output());
        refreshesAtOnce += atOnce ? 1 : 0;
    }
    void closeWindow() override {
        ++closeRequests;
        session->closed();
    }
};

class Session : public ::testing::Test {
protected:
    // `session` is declared after `view` because it is built on it. The constructor body runs once
    // both exist, so the back pointer is set here and is still null while the session is being
    // constructed.
    Session() { view.session = &session; }

    void open(std::initializer_list<std::string_view> program) {
        view.setEditor(program);
        session.open(view.editor);
    }

    // The view's timer, every millisecond for `nanoseconds`, while the session wants it.
    void runFor(int64_t nanoseconds) {
        // Time passes even while the session has stopped the clock; only the calls to clockTick()
        // are left out. That is how the tests show that nothing happens during a pause or behind
        // an open box.
        const int64_t until = view.now + nanoseconds;
        while (view.now < until) {
            view.now += kMillisecond;
            if (view.clockRunning)
                session.clockTick();
        }
    }

    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
    FakeLearnerView view;
    LearnerSession session{*machine, view, [] { return 1u; }};
};

// The step count runs on through the change of pace: 8 in the first second, then 16 in the second
// one at double pace, 24 together.
TEST_F(Session, TicksFollowThePaceOfTheClock) {
    session.setPace(*Pace::fromText("8"));
    open({"ПРИ 1", "ВВХ 1"});
    runFor(kSecond);
    EXPECT_EQ(session.steps(), 8u);
    session.press(LearnerKey::Faster);
    runFor(kSecond);
    EXPECT_EQ(session.steps(), 8u + 16u);
}

TEST_F(Session, TheFirstOpeningShowsTheKeysForThreeSeconds) {
    open({"ПРИ 1", "ВВХ 1"});
    EXPECT_EQ(view.note, LearnerSession::kKeysNote);
    // 2900 ms lies just inside the three seconds, and the further 200 ms make 3100, just beyond
    // them.
    runFor(2900 * kMillisecond);
    EXPECT_EQ(view.note, LearnerSession::kKeysNote);
    runFor(200 * kMillisecond);
    EXPECT_EQ(view.note, "");
    session.closed();
    open({"ПРИ 1", "ВВХ 1"});
    EXPECT_EQ(view.note, "") << "once a session";
}

TEST_F(Session, APaceShowsForASecondThenThePauseComesBack) {
    open({"НОН", "ВВХ 1"});
    session.press(LearnerKey::Pause);
    EXPECT_EQ(view.note, "ПАУЗА");
    const uint64_t steps = session.steps();
    session.press(LearnerKey::Faster);
    EXPECT_EQ(view.note, "125 ШАГ/С");
    // A paused session normally has no clock. It runs here only until the note expires, and the
    // unchanged step count below shows that those clock ticks execute nothing.
    EXPECT_TRUE(view.clockRunning) << "the note needs the clock to expire";
    runFor(1100 * kMillisecond);
    EXPECT_EQ(view.note, "ПАУЗА");
    EXPECT_FALSE(view.clockRunning);
    EXPECT_EQ(session.steps(), steps);
}

TEST_F(Session, TheFastestPaceShowsItsNoteForASecond) {
    view.eachReading = 10'000;
    view.eachStep = 1'000;
    open({"НОН", "ВВХ 1"});
    for (int i = 0; i < 8; ++i)
        session.press(LearnerKey::Faster);
    ASSERT_TRUE(session.pace().unlimited());
    EXPECT_EQ(view.note, "МАКС");
    runFor(1100 * kMillisecond);
    EXPECT_EQ(view.note, "");
    EXPECT_GT(session.steps(), 1000u);
}

// The two steps are "ПРИ 1" and "ВЫВ". Taking back the second removes its output but leaves the
// accumulator at 1 from the first. The step count goes down too, so a further second at the
// starting pace gives 1 + 64.
TEST_F(Session, PausedRightTicksOnceAndLeftTakesItBack) {
    open({"ПРИ 1", "ВЫВ", "ВВХ 2"});
    EXPECT_FALSE(session.press(LearnerKey::StepForward)) << "not while running";
    session.press(LearnerKey::Pause);
    EXPECT_EQ(view.note, "ПАУЗА");
    EXPECT_FALSE(view.clockRunning);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(session.press(LearnerKey::StepForward));
    EXPECT_EQ(view.outputUtf8(), Lines{"1"});
    EXPECT_TRUE(session.press(LearnerKey::StepBack));
    EXPECT_TRUE(view.output.empty());
    EXPECT_EQ(machine->AKK, 1);
    session.press(LearnerKey::Pause);
    runFor(kSecond);
    EXPECT_EQ(session.steps(), 1u + 64u);
}

// A step back that finds nothing says why, for a second, then "ПАУЗА" stands again.
TEST_F(Session, LeftWithNothingToTakeBackSaysWhy) {
    open({"ВВД Число?", "ПСТ а", "ПСТ б"});
    session.press(LearnerKey::Pause);
    session.press(LearnerKey::StepBack);
    EXPECT_EQ(view.note, LearnerSession::kNothingDoneNote);
    runFor(1100 * kMillisecond);
    EXPECT_EQ(view.note, "ПАУЗА");

    session.press(LearnerKey::StepForward);
    ASSERT_EQ(session.state(), RunState::WaitingForInput);
    session.entryTyped("5");
    session.answer();
    session.press(LearnerKey::StepForward);
    ASSERT_TRUE(session.press(LearnerKey::StepBack));
    session.press(LearnerKey::StepBack);
    EXPECT_EQ(view.note, LearnerSession::kAnsweredNote);
    EXPECT_EQ(machine->AKK, 5);
}

// At the fastest pace the quiet ticks run in stretches; a step back still takes back each
// of the latest 10 000 ticks, one at a time, and says when it can go no further.
TEST_F(Session, TheFastestPaceStepsBackTenThousandTicks) {
    view.eachReading = 10'000;
    view.eachStep = 10;
    session.setPace(Pace::fastest());
    open({"ПРИ 1", "ПЕР 1", "ВВХ 2"});
    runFor(20 * kMillisecond);
    session.press(LearnerKey::Pause);
    const uint64_t steps = session.steps();
    ASSERT_GT(steps, 30000u);
    // Each tick either writes AKK to the cell or adds 1 to AKK, in turn.
    int32_t ahead = machine->AKK - machine->PAMYAT[1];
    for (uint64_t back = 1; back <= 10000; ++back) {
        ASSERT_TRUE(session.press(LearnerKey::StepBack));
        ASSERT_EQ(session.steps(), steps - back);
        ASSERT_EQ(machine->AKK - machine->PAMYAT[1], 1 - ahead) << "step back " << back;
        ahead = 1 - ahead;
    }
    EXPECT_NE(view.note, LearnerSession::kHistoryFullNote);
    session.press(LearnerKey::StepBack);
    EXPECT_EQ(view.note, LearnerSession::kHistoryFullNote);
    EXPECT_EQ(session.steps(), steps - 10000);
}

class FailingLoop : public Session, public ::testing::WithParamInterface<bool> {};

// The loop «ЗАГ 1», «* НАЧАЛО», «ДЕЛ 0», «ВВХ 2» fails at every second tick: once its box is
// closed the run stays paused, so the learner can go on, step or close.
TEST_P(FailingLoop, PausesAfterEachFailureUntilTheLearnerGoesOn) {
    view.boxWaits = GetParam();
    open({"ЗАГ 1", "* НАЧАЛО", "ДЕЛ 0", "ВВХ 2"});
    runFor(100 * kMillisecond);
    ASSERT_EQ(view.failures, Lines{"Division by zero"});
    // The clock may still run here, but only to expire the keys note, which lasts three seconds
    // from the opening.
    EXPECT_FALSE(view.clockRunning && view.note != LearnerSession::kKeysNote);
    runFor(kSecond);
    EXPECT_EQ(view.failures.size(), 1u) << "no tick while the box is open";
    if (!GetParam())
        session.failureClosed();
    EXPECT_TRUE(session.paused());
    runFor(kSecond);
    EXPECT_EQ(view.failures.size(), 1u) << "no tick after the box closed either";
    session.press(LearnerKey::StepForward); // «ВВХ 2» back to the comment
    EXPECT_EQ(machine->lineCounter(), 2);
    session.press(LearnerKey::StepForward);
    EXPECT_EQ(view.failures.size(), 2u);
    if (!GetParam())
        session.failureClosed();
    // Leaves the pause. Within the second the run jumps back, fails for the third time and pauses
    // itself again, so the count grows by one and not by one for every pass of the loop.
    session.press(LearnerKey::Pause);
    EXPECT_FALSE(session.paused());
    runFor(kSecond);
    EXPECT_EQ(view.failures.size(), 3u);
    if (!GetParam())
        session.failureClosed();
    EXPECT_TRUE(session.paused());
    EXPECT_EQ(view.note, "ПАУЗА");
    session.outputClicked();
    EXPECT_EQ(view.closeRequests, 1);
    EXPECT_EQ(session.state(), RunState::NotRunning);
    EXPECT_FALSE(view.clockRunning);
}

INSTANTIATE_TEST_SUITE_P(Box, FailingLoop, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Waits" : "Returns"; });

TEST_F(Session, ARejectedAnswerLetsTheRunGoOnWithThePanelShown) {
    open({"ВВД Число?", "ПСТ дальше", "ВВХ 1"});
    runFor(100 * kMillisecond);
    ASSERT_EQ(session.state(), RunState::WaitingForInput);
    EXPECT_FALSE(view.clockRunning && view.note != LearnerSession::kKeysNote);
    session.entryTyped(cp("пять"));
    session.answer();
    EXPECT_EQ(view.failures.size(), 1u);
    EXPECT_FALSE(session.paused());
    runFor(100 * kMillisecond);
    EXPECT_EQ(session.state(), RunState::RunningPanelShown);
    EXPECT_GT(view.output.size(), 2u);
}

TEST_F(Session, EscapeClosesInEveryState) {
    // Waiting comes last: its panel stays shown into the next run.
    for (const RunState wanted : {RunState::Running, RunState::Ended, RunState::WaitingForInput}) {
        open({"ПСТ а", wanted == RunState::WaitingForInput ? "ВВД ?" : "НОН",
              wanted == RunState::Running ? "ВВХ 1" : "НОН"});
        runFor(200 * kMillisecond);
        ASSERT_EQ(session.state(), wanted);
        // The view is shared by the three rounds, so the test compares the growth of the counter
        // and not its total.
        const int before = view.closeRequests;
        EXPECT_TRUE(session.press(LearnerKey::Close));
        EXPECT_EQ(view.closeRequests, before + 1);
        EXPECT_EQ(session.state(), RunState::NotRunning);
        EXPECT_FALSE(view.clockRunning);
    }
}

} // namespace
} // namespace zuro
