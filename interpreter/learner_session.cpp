/*
 * Runs a learner's program by the view's clock and keys. Each timer call drops an expired note,
 * makes the ticks the pace allows, types a replay's answer if the program waits for one, and then
 * decides whether the timer is still needed. Ticks go through the history so that they can be
 * taken back. A failure raises a flag that holds back ticks and typing until its box is closed.
 * Whatever changes the pause, the failure or the message must be followed by followClock(), or the
 * timer would run idle or stay stopped.
 */
#include "learner_session.h"

#include <algorithm>
#include <utility>

namespace zuro {

std::string paceCaption(Pace pace) {
    return pace.unlimited() ? std::string("МАКС")
                            : std::to_string(pace.stepsPerSecond()) + " ШАГ/С";
}

// The cycle is given the history's window, so history_ must stay declared before cycle_. The seed
// function looks at replay_ when it is called, which is why open() stores the replay before it
// starts the run.
LearnerSession::LearnerSession(Machine& machine, LearnerView& view,
                               std::function<uint32_t()> seedSource)
    : machine_(machine), view_(view), seedSource_(std::move(seedSource)),
      history_(machine, unheard_, watch_), cycle_(machine, history_.window(), [this] {
          return replay_ ? replay_->seed : seedSource_();
      }) {}

void LearnerSession::open(std::vector<std::string> lines, LineCount lineCount,
                          std::optional<RunReplay> replay) {
    replay_ = std::move(replay);
    replayAnswered_ = 0;
    replayTyped_ = 0;
    replayKeyDue_ = 0;
    paused_ = false;
    failureOpen_ = false;
    historyStart_ = HistoryStart::RunStart;
    // Also cancels a message left from an earlier run, so it has to come before the keys note,
    // which it would wipe out.
    setStanding({});
    // The keys once a session, when the learner first meets the window.
    if (!keysShown_) {
        keysShown_ = true;
        showMessage(kKeysNote, kKeysNanoseconds);
    }
    history_.runStart(cycle_, std::move(lines), std::move(lineCount));
    followClock();
    view_.runChanged(true);
}

void LearnerSession::clockTick() {
    if (messageUntil_ != 0 && view_.nowNanoseconds() >= messageUntil_) {
        messageUntil_ = 0;
        showNote();
    }
    if (ticking()) {
        if (pace_.unlimited())
            tickForABurst();
        else
            tickAtPace();
        view_.runChanged(false);
    }
    // Tested after the ticks, which may just have reached an input request; typing then starts
    // within the same call.
    if (typingDue())
        typeAnswer();
    followClock();
}

bool LearnerSession::press(LearnerKey key) {
    switch (key) {
    case LearnerKey::Faster:
        choosePace(pace_.faster());
        return true;
    case LearnerKey::Slower:
        choosePace(pace_.slower());
        return true;
    case LearnerKey::Pause:
        togglePause();
        return true;
    case LearnerKey::StepForward:
        if (!paused_)
            return false;
        stepForward();
        return true;
    case LearnerKey::StepBack:
        if (!paused_)
            return false;
        stepBack();
        return true;
    case LearnerKey::Close:
        view_.closeWindow();
        return true;
    }
    return false;
}

// Serves both the learner's click and the end of typeAnswer().
void LearnerSession::answer() {
    // The learner's own answer stands for the replay's.
    if (replay_ && cycle_.state() == RunState::WaitingForInput &&
        replayAnswered_ < replay_->answers.size()) {
        // Counted before the answer is handed over, so a rejected one is used up too and the next
        // request gets the one after it.
        ++replayAnswered_;
        replayTyped_ = 0;
        replayKeyDue_ = 0;
    }
    // The answer is not a tick, and no step back takes it back.
    history_.forget();
    historyStart_ = HistoryStart::Answer;
    try {
        cycle_.inputAnswer();
    } catch (const std::exception& failure) {
        // A rejected answer: the run goes on with the panel shown, as it would unwatched.
        fail(failure, false);
    }
    followClock();
    view_.runChanged(false);
}

void LearnerSession::outputClicked() {
    view_.closeWindow();
}

void LearnerSession::closed() {
    cycle_.stop();
    // A later failureClosed() then finds no open box and does nothing.
    failureOpen_ = false;
    // A pending message alone would keep the timer running after the window has gone.
    messageUntil_ = 0;
    followClock();
}

void LearnerSession::failureClosed() {
    if (!failureOpen_)
        return;
    failureOpen_ = false;
    // A failing step in a loop would fail again at once: the learner gets the run paused,
    // to go on, step or close.
    if (pauseAfterFailure_ && !paused_) {
        paused_ = true;
        setStanding(kPausedNote);
    }
    followClock();
    view_.runChanged(true);
}

void LearnerSession::setPace(Pace pace) {
    pace_ = pace;
    schedule_.restart(view_.nowNanoseconds(), pace_.stepsPerSecond());
    view_.runChanged(true);
}

RunWatch::Snapshot LearnerSession::machineSnapshot(std::size_t cellRows,
                                                   std::size_t lineRows) const {
    return watch_.snapshot(machine_, cycle_, cellRows, lineRows);
}

bool LearnerSession::ticking() const {
    return cycle_.ticksDue() && !paused_ && !failureOpen_;
}

void LearnerSession::tickAtPace() {
    for (int64_t due = schedule_.due(view_.nowNanoseconds()); due > 0; --due) {
        // Counted before the tick is made, so a failing tick uses up its turn as well.
        schedule_.performed();
        if (!performTick())
            break;
    }
}

// Makes batches of ticks until the burst time is over, at least one batch a call. The batch size
// adapts and is kept for the next burst: 16 ticks taking 10 microseconds, under half the target of
// 50, become 32, while a batch over 100 microseconds is halved.
void LearnerSession::tickForABurst() {
    int64_t now = view_.nowNanoseconds();
    const int64_t until = now + kFastestBurstNanoseconds;
    do {
        if (!performTicks(ticksBetweenReadings_))
            return;
        const int64_t taken = view_.nowNanoseconds() - now;
        // Reuses the reading just taken, so each batch costs one look at the clock.
        now += taken;
        if (taken < kClockReadingNanoseconds / 2)
            ticksBetweenReadings_ = std::min(2 * ticksBetweenReadings_, kMostTicksBetweenReadings);
        else if (taken > 2 * kClockReadingNanoseconds)
            ticksBetweenReadings_ =
                std::max(ticksBetweenReadings_ / 2, kFewestTicksBetweenReadings);
    } while (now < until);
}

template <typename Ticks> bool LearnerSession::ticked(Ticks ticks) {
    try {
        ticks();
    } catch (const std::exception& failure) {
        fail(failure, true);
        return false;
    }
    // Asked afresh, because the ticks may have ended the run or reached an input request.
    return ticking();
}

bool LearnerSession::performTick() {
    return ticked([this] { history_.tick(cycle_); });
}

bool LearnerSession::performTicks(uint64_t count) {
    return ticked([this, count] { history_.tickMany(cycle_, count); });
}

bool LearnerSession::typingDue() const {
    return replay_ && replayAnswered_ < replay_->answers.size() &&
           cycle_.state() == RunState::WaitingForInput && !paused_ && !failureOpen_;
}

// A beat after the request the entry field shows the answer's first character in place of
// what it held, then one more a beat, and a beat after the last one the answer is given.
void LearnerSession::typeAnswer() {
    const int64_t now = view_.nowNanoseconds();
    // The first call for an answer only sets the time of its first character. For "12" the field
    // shows "1" after 150 ms and "12" after 300, and the answer is given after 450.
    if (replayKeyDue_ == 0) {
        replayKeyDue_ = std::max<int64_t>(now + kReplayKeyNanoseconds, 1);
        return;
    }
    if (now < replayKeyDue_)
        return;
    replayKeyDue_ = std::max<int64_t>(now + kReplayKeyNanoseconds, 1);
    const std::string& answerText = replay_->answers[replayAnswered_];
    // The second test restores the text if the learner changed the field, and clears an old entry
    // before an empty answer is given.
    if (replayTyped_ < answerText.size() || output().entry() != answerText) {
        replayTyped_ = std::min(replayTyped_ + 1, answerText.size());
        cycle_.output().setEntry(answerText.substr(0, replayTyped_));
        view_.runChanged(false);
        return;
    }
    answer();
}

void LearnerSession::stepForward() {
    // As a clock tick would: not while no ticks are due (an input request, the end).
    if (cycle_.ticksDue() && !failureOpen_)
        performTick();
    followClock();
    view_.runChanged(true);
}

void LearnerSession::stepBack() {
    try {
        // False means there was no tick to take back. The note tells why: an answer cut the
        // history off, earlier ticks are no longer held though steps were made, or the run has
        // made no steps.
        if (!history_.stepBack(cycle_)) {
            const bool forgotten = cycle_.steps() > 0;
            showMessage(historyStart_ == HistoryStart::Answer ? kAnsweredNote
                        : forgotten                           ? kHistoryFullNote
                                                              : kNothingDoneNote,
                        kMessageNanoseconds);
        }
    } catch (const std::exception& failure) {
        // No pause is asked for, since steps back are made only while paused.
        fail(failure, false);
    }
    followClock();
    view_.runChanged(true);
}

void LearnerSession::togglePause() {
    paused_ = !paused_;
    setStanding(paused_ ? kPausedNote : std::string_view());
    followClock();
    view_.runChanged(true);
}

void LearnerSession::choosePace(Pace pace) {
    setPace(pace);
    showMessage(paceCaption(pace_), kMessageNanoseconds);
}

// The flags and the clock are settled before the view is told, because a box that waits calls
// failureClosed() from within reportFailure(); a flag set afterwards would stay up and block the
// run.
void LearnerSession::fail(const std::exception& failure, bool stepFailed) {
    failureOpen_ = true;
    pauseAfterFailure_ = stepFailed;
    followClock();
    view_.reportFailure(failure);
}

void LearnerSession::followClock() {
    const bool nowTicking = ticking();
    // Restarts the schedule only when ticks resume. Otherwise ten seconds of pause at 64 steps a
    // second could leave 640 ticks owed at once.
    if (nowTicking && !wasTicking_)
        schedule_.restart(view_.nowNanoseconds(), pace_.stepsPerSecond());
    wasTicking_ = nowTicking;
    const bool needed = nowTicking || messageUntil_ != 0 || typingDue();
    // The view hears of the clock only when the need for it changes, not at every call.
    if (needed != clockRunning_) {
        clockRunning_ = needed;
        view_.runClock(needed);
    }
}

// The standing text is left as it is and comes back when clockTick() finds the time over.
void LearnerSession::showMessage(std::string_view text, int64_t nanoseconds) {
    message_ = text;
    // 0 stands for no message; a clock that reads 0 is a step earlier.
    messageUntil_ = std::max<int64_t>(view_.nowNanoseconds() + nanoseconds, 1);
    showNote();
    followClock();
}

void LearnerSession::setStanding(std::string_view text) {
    standing_ = text;
    // Drops a message still showing, so that the new standing text is seen at once.
    messageUntil_ = 0;
    showNote();
}

void LearnerSession::showNote() {
    const std::string& text = messageUntil_ != 0 ? message_ : standing_;
    // Spares the view a call when the visible text would stay the same.
    if (text == shownNote_)
        return;
    shownNote_ = text;
    view_.showNote(shownNote_);
}

} // namespace zuro
