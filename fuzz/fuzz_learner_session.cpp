// A learner's run driven as a person drives the run window: the clock moving by chosen
// amounts (a steady timer, or a stall and one late timer event), every key, answers, clicks
// on the output area, error boxes closed at once or later, closes and reopenings, and pace
// changes. After every event the session must agree with what its view shows:
// - the clock runs exactly while ticks fall due and nothing blocks them, or while a message
//   in the corner waits to expire; the corner shows "ПАУЗА" exactly while paused otherwise;
// - no tick while paused, while the error box is open or while no ticks are due, and the run
//   is paused once a failing step's box has closed;
// - at a pace of the ladder the steps never run ahead of the clock by more than the
//   catch-up, and keep up with it while the timer comes regularly; at the fastest pace a
//   timer event ticks for a burst only;
// - a Left after Rights, while paused, gives back the run exactly as it was before each;
//   a Left with nothing to take back changes nothing and says why;
// - when a run closes, and at the end of the input, the output, the machine and the panel
//   equal the reference machine's, given the same program, seed and answers after the same
//   steps.

#include "cp1251.h"
#include "fake_window.h"
#include "fuzz_input.h"
#include "learner_session.h"
#include "machine.h"
#include "reference.h"
#include "run_picture.h"
#include "short_program.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zuro::LearnerKey;
using zuro::LearnerSession;
using zuro::Pace;
using zuro::RunState;
using zuro::testing::RunPicture;

constexpr int kMaxEvents = 300;
// The steps of one input, all runs together: it keeps the output area and the time bounded.
constexpr uint64_t kMaxSteps = 20'000;
constexpr int64_t kMillisecond = 1'000'000;
constexpr int64_t kSecond = 1000 * kMillisecond;

const std::vector<std::string>* currentProgram = nullptr;
int currentEvent = 0;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\nat event %d, program:\n", what.c_str(), currentEvent);
    if (currentProgram)
        for (const std::string& line : *currentProgram)
            std::fprintf(stderr, "  %s\n", zuro::cp1251ToUtf8(line).c_str());
    std::abort();
}

// The run window and its error box; it shows the run's output when told the run changed.
// The clock moves a little at every reading and with every step made, as a real one does,
// so that a burst at the fastest pace comes to its end and makes as many ticks as a slow
// machine would.
class View : public zuro::LearnerView, public zuro::testing::ShownOutput {
public:
    mutable int64_t now = 1;
    int64_t eachReading = 0;
    bool clockRunning = false;
    std::string note;
    bool boxWaits = true;       // closed within reportFailure(), as a modal box returns
    bool boxShown = false;      // the error box is up: modal, it lets only the timer through
    bool stepping = false;      // the event under way may perform a step
    bool stepFailed = false;    // the open box reports a failing step
    bool pauseExpected = false; // a failing step's box has closed during this event
    bool windowOpen = false;
    LearnerSession* session = nullptr;

    static constexpr int64_t kStepNanoseconds = 200;
    mutable uint64_t stepsAtReading = 0;

    int64_t nowNanoseconds() const override {
        const uint64_t steps = session->steps();
        // A step back makes the count smaller: it took no time of its own.
        const uint64_t made = steps > stepsAtReading ? steps - stepsAtReading : 0;
        stepsAtReading = steps;
        return now += eachReading + static_cast<int64_t>(made) * kStepNanoseconds;
    }
    void runClock(bool running) override { clockRunning = running; }
    void showNote(std::string_view text) override { note = text; }
    void reportFailure(const std::exception& failure) override {
        if (boxShown)
            fail("a second error box while one is open");
        if (std::string_view(failure.what()).empty())
            fail("a failure without a message");
        render(session->output());
        boxShown = true;
        stepFailed = stepping;
        if (boxWaits)
            closeBox();
    }
    void runChanged(bool) override { render(session->output()); }
    void closeWindow() override {
        if (!windowOpen)
            fail("a close asked of a closed window");
        windowOpen = false;
        session->closed();
    }

    void closeBox() {
        boxShown = false;
        pauseExpected = pauseExpected || stepFailed;
        session->failureClosed();
    }
};

// What a tick would change, compared where none may happen.
struct TickMarks {
    uint64_t steps;
    RunState state;
    std::size_t outputLines;
    int32_t accumulator;
    int32_t counter;
    bool operator==(const TickMarks&) const = default;
};

// The answers of a run, each after the steps the run had made when it was given.
struct Answer {
    uint64_t steps;
    bool afterEnd; // the run had ended, so the reference performs its end tick first
    std::string entry;
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "[" + zuro::cp1251ToUtf8(line) + "] ";
    return text;
}

bool ended(RunState state) {
    return state == RunState::Ended || state == RunState::EndedPanelShown;
}

class Driver {
public:
    Driver(FuzzedDataProvider& in, std::optional<std::vector<std::string>> program) : in_(in) {
        view_.session = &session_;
        view_.boxWaits = in_.ConsumeBool();
        view_.eachReading = in_.ConsumeIntegralInRange<int64_t>(20'000, 500'000);
        const std::size_t rung =
            in_.ConsumeIntegralInRange<std::size_t>(0, zuro::kPaceLadder.size());
        session_.setPace(rung == zuro::kPaceLadder.size()
                             ? Pace::fastest()
                             : *Pace::fromText(std::to_string(zuro::kPaceLadder[rung])));
        view_.editor = program ? std::move(*program) : zuro::fuzzing::shortProgram(in_);
        currentProgram = &view_.editor;
    }

    void run() {
        const int64_t start = view_.now;
        open();
        checkAgreement();
        followSegment(start, true);
        for (currentEvent = 1;
             currentEvent <= kMaxEvents && in_.remaining_bytes() > 0 && stepsMade_ < kMaxSteps;
             ++currentEvent)
            event();
        if (view_.windowOpen)
            compareWithReference(session_.state());
    }

private:
    void event() {
        const int64_t before = view_.now;
        bool timerOnly = false;
        bool keepsPictures = false;
        view_.pauseExpected = false;
        const int choice = in_.ConsumeIntegralInRange(0, 15);
        if (choice <= 3) {
            const int64_t milliseconds = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(1, 40)
                                                           : in_.ConsumeIntegralInRange(41, 1200);
            advance(milliseconds * kMillisecond, true);
            timerOnly = true;
            keepsPictures = true;
        } else if (choice == 4) {
            advance(in_.ConsumeIntegralInRange(1, 10'000) * kMillisecond, false);
            timerOnly = true;
            keepsPictures = true;
        } else if (view_.boxShown) {
            // The box is modal: nothing reaches the run window until it closes.
            view_.closeBox();
        } else if (!view_.windowOpen) {
            if (in_.ConsumeBool())
                view_.editor = zuro::fuzzing::shortProgram(in_);
            open();
        } else if (choice <= 6) {
            press(choice == 5 ? LearnerKey::Faster : LearnerKey::Slower);
            keepsPictures = true;
            messageEnd_ = view_.now + LearnerSession::kMessageNanoseconds;
        } else if (choice <= 8) {
            press(LearnerKey::Pause);
        } else if (choice <= 10) {
            stepForward();
            keepsPictures = true;
        } else if (choice <= 12) {
            stepBack();
            keepsPictures = true;
        } else if (choice == 13) {
            const RunState last = session_.state();
            if (in_.ConsumeBool())
                press(LearnerKey::Close);
            else
                session_.outputClicked();
            if (view_.windowOpen)
                fail("the window stayed open");
            compareWithReference(last);
        } else if (choice == 14) {
            answer();
        } else {
            session_.setPace(in_.ConsumeBool() ? Pace::fastest() : Pace::standard());
            keepsPictures = true;
        }
        if (!keepsPictures)
            pictures_.clear();
        if (view_.pauseExpected && view_.windowOpen && !session_.paused())
            fail("not paused after a failing step's box closed");
        checkAgreement();
        followSegment(before, !timerOnly);
    }

    void open() {
        seed_ = in_.ConsumeIntegral<uint32_t>();
        atRunStart_ = reference_;
        answers_.clear();
        view_.windowOpen = true;
        view_.stepping = false;
        session_.open(view_.editor);
        messageEnd_ = view_.now + LearnerSession::kKeysNanoseconds;
        pictures_.clear();
        ticksKept_ = 0;
        afterAnswer_ = false;
        if (session_.steps() != 0 || session_.paused() || !zuro::ticksDue(session_.state()))
            fail("a run opened but not running from its start");
    }

    // The view's timer: every millisecond while the session wants it, or one event late.
    void advance(int64_t nanoseconds, bool steady) {
        const int64_t until = view_.now + nanoseconds;
        if (!steady)
            view_.now = until;
        do {
            if (steady)
                view_.now += kMillisecond;
            if (view_.clockRunning)
                timerEvent();
        } while (steady && view_.now < until && stepsMade_ < kMaxSteps);
        if (!view_.windowOpen && view_.clockRunning)
            fail("the clock runs for a closed window");
    }

    void timerEvent() {
        const bool wasTicking = ticking();
        const TickMarks marks = tickMarks();
        const int64_t before = view_.now;
        view_.stepping = true;
        session_.clockTick();
        view_.stepping = false;
        const int64_t after = view_.now;
        const uint64_t performed = session_.steps() - marks.steps;
        if (!wasTicking) {
            if (!(tickMarks() == marks))
                fail("a tick while paused, behind the error box or with no ticks due");
        } else {
            stepsMade_ += performed;
            ticksKept_ =
                std::min<uint64_t>(ticksKept_ + performed + (ended(session_.state()) ? 1 : 0),
                                   zuro::RunHistory::kTicksKept);
            checkPace(before, after, performed);
        }
        if (before >= messageEnd_ && noteIsMessage())
            fail("the corner's message outlived its time: " + view_.note);
    }

    // A steady stretch of ticking at one pace, from the event that started it.
    struct Segment {
        bool active = false;
        int64_t startEarliest = 0; // the clock before the event that started it
        int64_t startLatest = 0;   // ... and after it
        uint64_t steps = 0;
        int stepsPerSecond = 0;
        bool regular = true;     // every timer event came before a tick was missed
        int64_t lastReading = 0; // the earliest the previous timer event read the clock
    };

    // Any event but the timer's may move the schedule's start, so a segment starts anew.
    void followSegment(int64_t eventStart, bool restart) {
        if (!ticking()) {
            segment_.active = false;
            return;
        }
        if (segment_.active && !restart)
            return;
        segment_ = {true, eventStart, view_.now, session_.steps(), session_.pace().stepsPerSecond(),
                    true, eventStart};
    }

    void checkPace(int64_t before, int64_t after, uint64_t performed) {
        if (session_.pace().unlimited()) {
            // A burst reads the clock after at most kMostTicksBetweenReadings ticks, until
            // kFastestBurstNanoseconds have passed since its first reading.
            const int64_t readings =
                LearnerSession::kFastestBurstNanoseconds / view_.eachReading + 2;
            if (performed >
                static_cast<uint64_t>(readings) * LearnerSession::kMostTicksBetweenReadings)
                fail("a burst of " + std::to_string(performed) + " ticks at the fastest pace");
            return;
        }
        if (!segment_.active)
            return;
        const int64_t perSecond = segment_.stepsPerSecond;
        const int64_t catchUp =
            std::max<int64_t>(1, perSecond * zuro::TickSchedule::kCatchUpNanoseconds / kSecond);
        // The schedule counts from the event that started the segment, or from before it
        // with every tick due until the timer event before it done: a reading's worth of the
        // clock and a tick's rounding earlier. A late timer event catches up on at most the
        // catch-up's ticks.
        const auto made = static_cast<int64_t>(session_.steps() - segment_.steps);
        const int64_t allowed =
            (after - segment_.startEarliest + view_.eachReading) * perSecond / kSecond + 1;
        if (made > allowed)
            fail(std::to_string(made) + " steps where the clock allows " + std::to_string(allowed));
        const int64_t gap = after - segment_.lastReading;
        segment_.lastReading = before;
        const int64_t gapTicks = gap * perSecond / kSecond + 1;
        if (static_cast<int64_t>(performed) > std::max(catchUp, gapTicks))
            fail(std::to_string(performed) + " ticks at one timer event, " +
                 std::to_string(gapTicks) + " due since the one before");
        if (gapTicks > catchUp)
            segment_.regular = false;
        const int64_t owed = (before - segment_.startLatest) * perSecond / kSecond - 1;
        if (segment_.regular && ticking() && made < owed)
            fail(std::to_string(made) + " steps where a regular timer owes " +
                 std::to_string(owed));
    }

    void press(LearnerKey key) {
        const bool wasPaused = session_.paused();
        const bool taken = session_.press(key);
        const bool stepKey = key == LearnerKey::StepForward || key == LearnerKey::StepBack;
        if (taken != (!stepKey || wasPaused))
            fail("a key taken or refused against the pause");
        if (key == LearnerKey::Pause && session_.paused() == wasPaused && view_.windowOpen)
            fail("Space did not pause or go on");
    }

    void stepForward() {
        const bool ticks = session_.paused() && zuro::ticksDue(session_.state()) && !view_.boxShown;
        const TickMarks marks = tickMarks();
        if (ticks)
            pictures_.push_back(picture());
        view_.stepping = true;
        press(LearnerKey::StepForward);
        view_.stepping = false;
        if (!ticks) {
            if (!(tickMarks() == marks))
                fail("Right ticked where no tick may be");
            return;
        }
        const bool stepped = session_.steps() == marks.steps + 1;
        if (!stepped && !(session_.steps() == marks.steps && ended(session_.state())))
            fail("Right did not perform exactly one tick");
        ticksKept_ = std::min<uint64_t>(ticksKept_ + 1, zuro::RunHistory::kTicksKept);
    }

    void stepBack() {
        if (!session_.paused()) {
            press(LearnerKey::StepBack);
            return;
        }
        const TickMarks marks = tickMarks();
        const bool anything = ticksKept_ > 0;
        press(LearnerKey::StepBack);
        messageEnd_ = view_.now + LearnerSession::kMessageNanoseconds;
        if (!anything) {
            if (!(tickMarks() == marks))
                fail("a step back past the start of what can be taken back");
            const std::string_view why = afterAnswer_           ? LearnerSession::kAnsweredNote
                                         : session_.steps() > 0 ? LearnerSession::kHistoryFullNote
                                                                : LearnerSession::kNothingDoneNote;
            if (view_.note != why)
                fail("a step back with nothing to take back says \"" + view_.note + "\"");
            return;
        }
        --ticksKept_;
        if (!pictures_.empty()) {
            if (!(picture() == pictures_.back()))
                fail("Left did not give back the run as it was before Right");
            pictures_.pop_back();
        } else if (session_.steps() + 1 != marks.steps &&
                   !(session_.steps() == marks.steps && ended(marks.state))) {
            fail("Left did not take back exactly one tick");
        }
    }

    void answer() {
        if (!view_.panelVisible)
            return;
        const uint64_t steps = session_.steps();
        const bool afterEnd = ended(session_.state());
        const std::string entry = in_.ConsumeBool()
                                      ? std::to_string(in_.ConsumeIntegralInRange(-5, 5))
                                      : in_.ConsumeRandomLengthString(3);
        session_.entryTyped(entry);
        answers_.push_back({steps, afterEnd, entry});
        session_.answer();
        ticksKept_ = 0;
        afterAnswer_ = true;
    }

    bool ticking() const {
        return view_.windowOpen && zuro::ticksDue(session_.state()) && !session_.paused() &&
               !view_.boxShown;
    }

    bool noteIsMessage() const {
        return !view_.note.empty() && view_.note != LearnerSession::kPausedNote;
    }

    void checkAgreement() {
        if (view_.note != session_.note())
            fail("the corner shows another note than the session's");
        if (!view_.windowOpen) {
            if (view_.clockRunning)
                fail("the clock runs for a closed window");
            if (session_.state() != RunState::NotRunning)
                fail("a closed window's run goes on");
            return;
        }
        if (view_.clockRunning != (ticking() || noteIsMessage()))
            fail(std::string("the clock ") + (view_.clockRunning ? "runs" : "stands") +
                 " while ticks are " + (ticking() ? "" : "not ") + "due and the corner shows \"" +
                 view_.note + "\"");
        if (!noteIsMessage() &&
            view_.note != (session_.paused() ? LearnerSession::kPausedNote : ""))
            fail("the corner shows \"" + view_.note + "\" against the pause");
        const RunState state = session_.state();
        const bool panelState = state == RunState::WaitingForInput ||
                                state == RunState::RunningPanelShown ||
                                state == RunState::EndedPanelShown;
        if (view_.panelVisible != panelState)
            fail("the input panel against the run's state");
        if (ended(state) &&
            (view_.output.empty() || view_.output.back() != zuro::kEndMessage.view()))
            fail("an ended run whose last output line is not the end message");
    }

    TickMarks tickMarks() const {
        return {session_.steps(), session_.state(), view_.output.size(), machine_->AKK,
                machine_->PAMYAT[0]};
    }

    RunPicture picture() const { return RunPicture::of(*machine_, session_); }

    // One tick of the reference; true when it performed a step rather than the end.
    bool referenceTick() {
        const bool step = int64_t{reference_.cells[0]} < int64_t{reference_.dlina} - 1;
        try {
            reference_.tick();
        } catch (const zuro::reference::Failure&) {
        }
        return step;
    }

    void referenceStepsTo(uint64_t steps, uint64_t& made) {
        while (made < steps) {
            if (!reference_.timer)
                fail("the reference stopped after " + std::to_string(made) +
                     " steps where the session made " + std::to_string(steps));
            if (referenceTick())
                ++made;
            else
                fail("the reference ended after " + std::to_string(made) + " steps");
        }
    }

    // The run so far, replayed on the reference from the same start: the steps between the
    // answers as the session made them, then its end (the state it had last) and its close.
    void compareWithReference(RunState last) {
        reference_ = atRunStart_;
        reference_.start(view_.editor, seed_);
        uint64_t made = 0;
        for (const Answer& given : answers_) {
            referenceStepsTo(given.steps, made);
            if (given.afterEnd && (!reference_.timer || referenceTick()))
                fail("the reference had not ended where the session had");
            reference_.entry = given.entry;
            try {
                reference_.answer();
            } catch (const zuro::reference::Failure&) {
            }
        }
        referenceStepsTo(session_.steps(), made);
        if (ended(last) && reference_.timer && referenceTick())
            fail("the reference went on where the session had ended");
        if (!view_.windowOpen)
            reference_.stop();
        if (view_.output != reference_.output)
            fail("output area differs from the reference's after " +
                 std::to_string(session_.steps()) + " steps:\n  got      " + joined(view_.output) +
                 "\n  expected " + joined(reference_.output));
        if (machine_->AKK != reference_.akk || machine_->PAMYAT[0] != reference_.cells[0] ||
            machine_->randomState != reference_.random)
            fail("accumulator, counter or generator differ from the reference's");
        if (reference_.firstOtherCell(machine_->PAMYAT.data()) >= 0)
            fail("a cell differs from the reference's");
        if (view_.panelVisible != reference_.panel || view_.entry != reference_.entry ||
            (reference_.panel && view_.prompt != reference_.prompt))
            fail("the input panel differs from the reference's");
        if (session_.state() != zuro::fuzzing::stateOf(reference_))
            fail("the run's state differs from the reference's");
    }

    FuzzedDataProvider& in_;
    std::unique_ptr<zuro::Machine> machine_ = std::make_unique<zuro::Machine>();
    View view_;
    uint32_t seed_ = 0;
    LearnerSession session_{*machine_, view_, [this] { return seed_; }};
    zuro::reference::Machine reference_;
    zuro::reference::Machine atRunStart_;
    std::vector<Answer> answers_;
    std::vector<RunPicture> pictures_; // before each Right that a Left may take back
    uint64_t ticksKept_ = 0; // the ticks a step back can take back, counted from the events
    bool afterAnswer_ = false;
    int64_t messageEnd_ = 0; // the latest a message shown in the corner may stand
    uint64_t stepsMade_ = 0;
    Segment segment_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const zuro::fuzzing::DrivenInput input = zuro::fuzzing::splitInput(data, size);
    FuzzedDataProvider in(input.data, input.size);
    Driver(in, input.program).run();
    return 0;
}
