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

// A run window whose output area and input panel a step back can put back as they were.
class RestorableWindow : public RunWindow {
public:
    // The lines the output area holds now, oldest first.
    virtual std::vector<std::string> outputLines() const = 0;
    // Takes back the latest appended line.
    virtual void removeLastLine() = 0;
    // The output area holds these lines instead of its own.
    virtual void restoreOutput(std::vector<std::string> lines) = 0;
    // The input panel's caption, shown or not.
    virtual std::string inputPrompt() const = 0;
};

// The latest ticks of a run, each of which a step back can take back: the accumulator, the
// cells, the line counter, the generator, the output area, the input panel and its entry,
// and the run cycle's state come back as they were before it. A tick keeps only
// what it changed: the lines an «ОЧС» removed, the cells a «ПЕР» wrote, the panel when it
// showed it. An answer is not a tick and is never taken back: it ends the history.
class RunHistory final : private StepWatcher {
public:
    static constexpr std::size_t kTicksKept = 10000;

    // Watches the machine's steps from now on, and keeps the watch in step with the ticks.
    RunHistory(Machine& machine, RestorableWindow& window, RunWatch& watch);
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    // The window to give the run cycle: it passes every operation on to the real one and
    // notes what a tick takes away from the output area and the input panel.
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
        bool cleared;                    // an «ОЧС»; otherwise a line appended
        std::vector<std::string> before; // what the «ОЧС» removed
    };
    struct InputState {
        std::string prompt;
        std::string entry;
    };

    // Passes every operation on; while a tick is recorded, notes its output and input.
    class Journal final : public RunWindow {
    public:
        explicit Journal(RunHistory& history) : history_(history) {}
        void appendLine(std::string_view line) override;
        void appendEndMessage() override;
        void clearOutput() override;
        void showInput(std::string_view prompt) override;
        void hideInput() override;
        std::string entryText() const override { return history_.window_.entryText(); }
        void setEntryText(std::string_view text) override;

    private:
        RunHistory& history_;
    };

    void linePerformed(int32_t line) override;
    void cellWriting(int32_t cell, int32_t oldValue) override;
    void noteOutput(bool cleared);
    void saveInput();
    void dropOldest();
    void restoreInput(InputState state, bool visible);

    Machine& machine_;
    RestorableWindow& window_;
    RunWatch& watch_;
    Journal journal_{*this};
    bool recording_ = false; // a tick is being performed

    std::deque<TickRecord> ticks_;
    std::deque<CellWrite> cellWrites_;
    std::deque<int32_t> visits_;
    std::deque<OutputChange> outputChanges_;
    std::deque<InputState> inputs_;
};

} // namespace zuro
