#pragma once

#include "machine.h"
#include "run_cycle.h"
#include "run_window.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

class RunWatch;

// The latest ticks of a run, each of which a step back can take back: the accumulator, the
// cells, the line counter, the generator, the run's output (the area, the input panel and
// its entry) and the run cycle's state come back as they were before it. A tick keeps
// only what it changed: the lines an «ОЧС» removed or an append dropped, the cells a «ПЕР»
// wrote, the panel when it showed it. An answer is not a tick and is never taken back: it
// ends the history.
class RunHistory final : private StepWatcher {
public:
    static constexpr std::size_t kTicksKept = 10000;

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
    // Takes back the latest recorded tick; false when there is none.
    bool stepBack(RunCycle& cycle);
    // Forgets every recorded tick: an answer changed the run outside a tick.
    void forget();

    std::size_t size() const { return ticks_.size(); }

private:
    struct TickRecord {
        int32_t accumulator;
        int32_t counter;
        uint32_t randomState;
        bool inputSaved = false;
        RunCycle::Progress progress;
        uint32_t cellWrites = 0;    // its entries at the end of cellWrites_
        uint32_t visits = 0;        // ... of visits_
        uint32_t outputChanges = 0; // ... of outputChanges_
    };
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

    void linePerformed(int32_t line) override;
    void cellWriting(int32_t cell, int32_t oldValue) override;
    void noteOutput(bool cleared);
    void saveInput();
    void dropOldest();

    Machine& machine_;
    RunWindow& listener_;
    RunCycle* recorded_ = nullptr; // the cycle whose tick is being performed
    RunWatch& watch_;
    Journal journal_{*this};

    std::deque<TickRecord> ticks_;
    std::deque<CellWrite> cellWrites_;
    std::deque<int32_t> visits_;
    std::deque<OutputChange> outputChanges_;
    std::deque<InputState> inputs_;
};

} // namespace zuro
