#pragma once

// A learner's run of a program, as the run window shows it on the desktop and in the
// browser: the run cycle at a chosen pace, pause, one tick at a time, steps back, the
// machine watch, the corner note and the reports of failures. It holds no toolkit: the
// window drives it with its timer, its keys and its clicks, and it answers through one
// interface, LearnerView.
//
// Driving it:
//   open(lines, count) the window opened on the editor's displayed lines: a new run, `count`
//                      telling how many it has in all when they are more than the store takes
//   open(lines, {}, replay) the same, as a checked case ran: its seed, its answers typed
//   clockTick()        the window's timer, about every millisecond while runClock(true)
//   press(key)         one of the run's keys; false when the key is none of its own now
//   entryTyped(text)   the learner changed the entry field
//   answer()           the click on "ДА"
//   outputClicked()    the click on the output area: the window closes
//   closed()           the window has closed, whatever closed it: the run stops
//   failureClosed()    the learner closed the error box that reportFailure() opened

#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_pace.h"
#include "run_watch.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// What a learner's run window must do: show the run's output (LearnerSession::output())
// when told the run changed, keep the clock, show the note, open the error box, close.
// Notes are UTF-8.
class LearnerView {
public:
    virtual ~LearnerView() = default;
    // The clock the pace follows, in nanoseconds from any fixed origin.
    virtual int64_t nowNanoseconds() const = 0;
    // While running, the view calls clockTick() about once a millisecond.
    virtual void runClock(bool running) = 0;
    // The corner note shows the text, its lines split by '\n'; an empty text hides it.
    virtual void showNote(std::string_view text) = 0;
    // Shows the failure's message in the error box; the view calls failureClosed() once
    // the learner has closed it, also from within this call for a box that waits.
    virtual void reportFailure(const std::exception& failure) = 0;
    // The run changed: the view shows the output as it stands now, and the machine view
    // follows, at once or at its next refresh.
    virtual void runChanged(bool atOnce) = 0;
    // Closes the run window; the view calls closed() once it has.
    virtual void closeWindow() = 0;
};

// The run's keys, as the view maps its own to them.
enum class LearnerKey {
    Faster,      // "+" (also "=")
    Slower,      // "-"
    Pause,       // Space: pause, or go on
    StepForward, // Right, while paused: one tick
    StepBack,    // Left, while paused: take the latest tick back
    Close,       // Escape: close the window, as a click on the output area does
};

// A checked case run again for the learner to watch: the seed its run had, and its answers
// (Windows-1251), which the session types into the entry field as the program asks for
// them, a character at a time, and then answers as "ДА" would.
struct RunReplay {
    uint32_t seed = 0;
    std::vector<std::string> answers;
};

class LearnerSession {
public:
    // How long the corner note shows a message before the standing text comes back.
    static constexpr int64_t kMessageNanoseconds = 1'000'000'000;
    static constexpr int64_t kKeysNanoseconds = 3'000'000'000;
    // At the fastest pace a clock tick performs ticks for this long, then lets the window
    // repaint and take clicks. The clock is read about once every kClockReadingNanoseconds:
    // the ticks between two readings grow or shrink to take that long, from the fewest.
    static constexpr int64_t kFastestBurstNanoseconds = 4'000'000;
    static constexpr int64_t kClockReadingNanoseconds = 50'000;
    static constexpr uint64_t kFewestTicksBetweenReadings = 16;
    static constexpr uint64_t kMostTicksBetweenReadings = 4096;
    // A replay types an answer's characters this far apart, and answers as far after them.
    static constexpr int64_t kReplayKeyNanoseconds = 150'000'000;

    static constexpr std::string_view kPausedNote = "ПАУЗА";
    static constexpr std::string_view kKeysNote = "ПРОБЕЛ — ПАУЗА\n"
                                                  "→ ТАКТ, ← НАЗАД\n"
                                                  "+ − ТЕМП, F2 МАШИНА\n"
                                                  "ESC — ЗАКРЫТЬ";
    static constexpr std::string_view kAnsweredNote = "НАЗАД НЕЛЬЗЯ: ОТВЕТ ВВЕДЁН";
    static constexpr std::string_view kNothingDoneNote = "НАЗАД НЕЛЬЗЯ: ШАГОВ ЕЩЁ НЕТ";
    static constexpr std::string_view kHistoryFullNote = "НАЗАД НЕЛЬЗЯ: ДАЛЬШЕ НЕ ПОМНЮ";

    LearnerSession(Machine& machine, LearnerView& view,
                   std::function<uint32_t()> seedSource = clockSeed);
    LearnerSession(const LearnerSession&) = delete;
    LearnerSession& operator=(const LearnerSession&) = delete;

    void open(std::vector<std::string> lines, LineCount lineCount = {},
              std::optional<RunReplay> replay = std::nullopt);
    void clockTick();
    bool press(LearnerKey key);
    void entryTyped(std::string_view text) { cycle_.output().setEntry(text); }
    void answer();
    void outputClicked();
    void closed();
    void failureClosed();

    // The pace, kept from run to run; a run starts unpaused.
    void setPace(Pace pace);
    Pace pace() const { return pace_; }
    bool paused() const { return paused_; }
    RunState state() const { return cycle_.state(); }
    // The steps of this run so far, less those stepped back.
    uint64_t steps() const { return cycle_.steps(); }
    // The answers of the replay given so far.
    std::size_t replayAnswersGiven() const { return replayAnswered_; }
    // The replay has an answer to type: the program waits for it, neither paused nor
    // behind an open box. Meanwhile the entry field shows what the session typed.
    bool typingDue() const;
    // What the run shows: the output area, the input panel and the entry.
    const RunOutput& output() const { return cycle_.output(); }
    RunOutput& output() { return cycle_.output(); }
    // The corner note's text now.
    const std::string& note() const { return shownNote_; }

    // What the machine view shows: see RunWatch::snapshot().
    RunWatch::Snapshot machineSnapshot(std::size_t cellRows, std::size_t lineRows) const;

private:
    enum class HistoryStart { RunStart, Answer };

    // Ticks fall due: the run neither paused, nor waiting, nor behind an open box.
    bool ticking() const;
    void tickAtPace();
    void tickForABurst();
    // One tick through the history; false when the ticks should stop for now.
    bool performTick();
    // Up to `count` ticks through the history, as many calls of performTick() would.
    bool performTicks(uint64_t count);
    // Makes the ticks; a failing step opens the error box. False when the ticks should stop.
    template <typename Ticks> bool ticked(Ticks ticks);
    void typeAnswer();
    void stepForward();
    void stepBack();
    void togglePause();
    void choosePace(Pace pace);
    void fail(const std::exception& failure, bool stepFailed);
    // The clock runs exactly while something waits for it; ticks coming again are owed
    // nothing from before.
    void followClock();
    void showMessage(std::string_view text, int64_t nanoseconds);
    void setStanding(std::string_view text);
    void showNote();

    Machine& machine_;
    LearnerView& view_;
    std::function<uint32_t()> seedSource_;
    std::optional<RunReplay> replay_;
    std::size_t replayAnswered_ = 0;
    std::size_t replayTyped_ = 0; // characters of the next answer in the entry field
    int64_t replayKeyDue_ = 0;    // 0: the next answer's typing has not started
    RunWatch watch_;
    RunWindow unheard_;  // a view shows the output, not each change
    RunHistory history_; // goes before the cycle, which steps through its window
    RunCycle cycle_;
    Pace pace_ = Pace::standard();
    TickSchedule schedule_;
    uint64_t ticksBetweenReadings_ = kFewestTicksBetweenReadings;
    bool paused_ = false;
    bool failureOpen_ = false;
    bool pauseAfterFailure_ = false;
    bool keysShown_ = false;
    bool clockRunning_ = false;
    bool wasTicking_ = false;
    HistoryStart historyStart_ = HistoryStart::RunStart;
    std::string standing_;
    std::string message_;
    int64_t messageUntil_ = 0; // 0: no message
    std::string shownNote_;
};

// The pace as the run window names it: "64 ШАГ/С", or "МАКС" for the fastest.
std::string paceCaption(Pace pace);

} // namespace zuro
