#pragma once

#include "machine.h"
#include "ring_queue.h"
#include "run_cycle.h"
#include "run_watch.h"
#include "run_window.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// The latest ticks of a run, each of which a step back can take back: the accumulator, the
// cells, the line counter, the generator, the run's output (the area, the input panel and
// its entry) and the run cycle's state come back as they were before it. A tick keeps
// only what it changed: the lines an «ОЧС» removed or an append dropped, the cells a «ПЕР»
// wrote, the panel when it showed it. An answer is not a tick and is never taken back: it
// ends the history.
//
// At the fastest pace the cycle's batch performs the quiet ticks (no output, no input, no
// failure) in stretches of up to kStretchTicks, each kept as its start and the cells it
// wrote: a tick apiece would cost the batch most of its speed. A step back into a
// stretch performs it again from its start, this time a tick at a time, and then takes
// back its last tick like any other; the run is the same every time from the same state.
class RunHistory final : private StepWatcher {
public:
    static constexpr std::size_t kTicksKept = 10000;
    static constexpr uint32_t kStretchTicks = 65536;

    // Watches the machine's steps from now on, and keeps the watch in step with the ticks;
    // passes what the run does to its output on to `listener`.
    RunHistory(Machine& machine, RunWindow& listener, RunWatch& watch);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    // The listener to give the run cycle: it passes every change on and notes what a tick
    // takes away from the output area and the input panel.
    RunWindow& window() { return journal_; }

    // The run start of these lines, with an empty history and watch.
    void runStart(RunCycle& cycle, std::vector<std::string> lines, LineCount lineCount = {});
    // One tick of the cycle, recorded; also a failing one.
    TickResult tick(RunCycle& cycle);
    // Up to `budget` ticks while ticks are due, as many calls of tick() would make them,
    // the quiet ones in stretches. Stops after the tick that stops the ticks; a failing step
    // throws as tick() does. Returns the ticks made.
    uint64_t tickMany(RunCycle& cycle, uint64_t budget);
    // Takes back the latest recorded tick; false when there is none.
    bool stepBack(RunCycle& cycle);
    // Forgets every recorded tick: an answer changed the run outside a tick.
    void forget();

    // The ticks a step back can take back.
    std::size_t size() const { return kept_ - hidden_; }

    // What the cycle's batch tells of each tick it performs itself, the lines its step
    // performs and the cells it writes, for each way the history hears of them.
    enum class Hearing {
        Ticks,    // each tick recorded on its own, as tick() records it
        Stretch,  // the ticks watched, and the cells written kept for the stretch
        Watched,  // the ticks watched only: they lie beyond the depth
        Unwatched // the ticks' lines performed taken back from the watch
    };
    template <Hearing kHearing> class Recorder {
    public:
        static constexpr bool kRecords = kHearing == Hearing::Ticks;
        // Whole steps are the history's own, through tick().
        static constexpr bool kPerformsWholeSteps = false;
        explicit Recorder(RunHistory& history) : history_(history) {}
        void tickStarting(const RunCycle::Progress& progress, int32_t counter) {
            if constexpr (kRecords)
                history_.noteTick(progress, counter);
        }
        void linePerformed(int32_t line) {
            if constexpr (kHearing == Hearing::Unwatched)
                history_.watch_.unvisit(line);
            else if constexpr (kRecords)
                history_.noteVisit(line);
            else
                history_.watch_.visit(line);
        }
        void cellWriting(int32_t cell, int32_t oldValue) {
            if constexpr (kHearing == Hearing::Ticks || kHearing == Hearing::Stretch)
                history_.noteWrite(cell, oldValue);
            else if constexpr (kHearing == Hearing::Watched)
                history_.watch_.write(cell);
        }
        void tickDone() {
            if constexpr (kRecords)
                history_.keepDepth();
        }
        void tickAbandoned() {
            if constexpr (kRecords)
                history_.dropNewest();
        }

    private:
        RunHistory& history_;
    };

private:
    struct TickRecord {
        RunCycle::Progress progress;
        int32_t accumulator;
        int32_t counter;
        uint32_t randomState;
        uint32_t stretch; // 0 for a tick of its own, or the ticks of a stretch from here
        // Its entries at the ends of cellWrites_, visits_ and outputChanges_: a step
        // performs each command at most twice, once more in the sub-step of «ЕСЛ».
        uint32_t cellWrites;
        uint8_t visits;
        uint8_t outputChanges;
        bool inputSaved;
    };
    static_assert(2 * kCommandCount < 256);
    struct CellWrite {
        int32_t cell;
        int32_t oldValue;
        uint64_t previousMark; // the watch's, for unwrite()
    };
    struct OutputChange {
        bool cleared;                   // an «ОЧС»; otherwise a line appended
        std::vector<std::string> lines; // what the «ОЧС» removed, or the append dropped
    };
    struct InputState {
        std::string prompt;
        std::string entry;
        bool shown;
    };

    // Passes every change on; while a tick is recorded, notes its output and input.
    class Journal final : public RunWindow {
    public:
        explicit Journal(RunHistory& history) : history_(history) {}
        void appendLine(std::string_view line) override;
        void appendEndMessage() override;
        void clearOutput() override;
        void showInput(std::string_view prompt) override;
        void hideInput() override;

    private:
        RunHistory& history_;
    };

    void noteTick(const RunCycle::Progress& progress, int32_t counter) {
        TickRecord& tick = ticks_.pushed();
        tick.progress = progress;
        tick.accumulator = machine_.AKK;
        tick.counter = counter;
        tick.randomState = machine_.randomState;
        tick.stretch = 0;
        tick.cellWrites = 0;
        tick.visits = 0;
        tick.outputChanges = 0;
        tick.inputSaved = false;
        ++kept_;
    }
    void noteVisit(int32_t line) {
        watch_.visit(line);
        visits_.push_back(line);
        ++ticks_.back().visits;
    }
    void noteWrite(int32_t cell, int32_t oldValue) {
        cellWrites_.push_back({cell, oldValue, watch_.write(cell)});
        ++ticks_.back().cellWrites;
    }
    // A tick noted before its step and then not performed by the batch.
    void dropNewest() {
        ticks_.pop_back();
        --kept_;
    }
    // The oldest ticks go once more than kTicksKept are kept; of a stretch, only once the
    // whole of it lies beyond.
    void keepDepth() {
        while (kept_ - hidden_ > kTicksKept) {
            const uint64_t excess = kept_ - hidden_ - kTicksKept;
            if (ticksOf(ticks_.front()) - hidden_ > excess) {
                hidden_ += excess;
                return;
            }
            dropOldest();
        }
    }
    static uint64_t ticksOf(const TickRecord& record) {
        return record.stretch == 0 ? 1 : record.stretch;
    }
    void dropOldest();
    // Up to `budget` quiet ticks as one stretch; 0 when the next tick is none.
    uint64_t quietStretch(RunCycle& cycle, uint64_t budget);
    // The stretch at the end of the history performed again, recorded a tick at a time.
    void recordStretchByTicks(RunCycle& cycle);
    // The machine and the cycle as before the stretch `stretch`, its latest of the cell
    // writes kept; with the watch's marks of the cells too, when `unmark`.
    void undoStretch(RunCycle& cycle, const TickRecord& stretch, bool unmark);

    void linePerformed(int32_t line) override;
    void cellWriting(int32_t cell, int32_t oldValue) override;
    void noteOutput(bool cleared);
    void saveInput();

    Machine& machine_;
    RunWindow& listener_;
    RunCycle* recorded_ = nullptr; // the cycle whose tick is being performed
    RunWatch& watch_;
    Journal journal_{*this};

    RingQueue<TickRecord> ticks_;
    RingQueue<CellWrite> cellWrites_;
    RingQueue<int32_t> visits_;
    std::deque<OutputChange> outputChanges_;
    std::deque<InputState> inputs_;
    uint64_t kept_ = 0;   // the ticks the records stand for
    uint64_t hidden_ = 0; // the first ticks of the oldest stretch, beyond the depth
};

} // namespace zuro
