#pragma once

#include "cp1251.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// What the run shows: the output area's lines, the input panel with its prompt, and the
// entry field's text, all Windows-1251 bytes. The run cycle owns it; a view renders it and
// learns cheaply what changed since it last looked (mark() and since()), so that it brings
// itself up to date in one edit however many lines came.
class RunOutput {
public:
    // The area keeps the last kKeptLines lines, as a terminal keeps its scrollback: once
    // kDroppedAtOnce more have come, the oldest that many go together, so an append costs
    // the same however long the run has printed, and memory stays bounded.
    static constexpr std::size_t kKeptLines = 100'000;
    static constexpr std::size_t kDroppedAtOnce = 10'000;

    RunOutput();

    void appendLine(std::string_view line);
    void clear();
    // A run nobody watches keeps no lines, and they cost it nothing: zuro-run streaming
    // them, a checked case, the benchmarks.
    void keepLines(bool keep) { keeping_ = keep; }
    const std::deque<std::string>& lines() const { return lines_; }
    // The oldest lines the next append drops: none until the area is full.
    std::size_t droppedByNextAppend() const {
        return lines_.size() + 1 >= kKeptLines + kDroppedAtOnce ? lines_.size() + 1 - kKeptLines
                                                                : 0;
    }

    // A step back: the latest line goes and the lines its append dropped come back in
    // front; or the area holds the lines an «ОЧС» removed.
    void takeBackLine(std::vector<std::string> dropped);
    void restoreLines(std::vector<std::string> lines);

    // The input panel: shown with the prompt as its caption, hidden after an answer. A
    // hidden panel keeps its caption for its next showing.
    void showInput(std::string_view prompt);
    void hideInput();
    bool panelShown() const { return panelShown_; }
    const std::string& prompt() const { return prompt_; }
    // The entry field's text: what the learner typed, or what a replay types.
    const std::string& entry() const { return entry_; }
    void setEntry(std::string_view text);
    // Counts every change of the panel, its caption or the entry.
    uint64_t inputChanges() const { return inputChanges_; }

    // Where a view's copy of the area stands.
    struct Mark {
        uint64_t rewrites = 0;
        uint64_t appended = 0;
        uint64_t dropped = 0;
    };
    Mark mark() const { return {rewrites_, appended_, dropped_}; }
    // What a view standing at `seen` does to show the area: show every line anew, or drop
    // its `dropped` oldest lines and append lines()[firstNew...].
    struct Change {
        bool rewritten = false;
        std::size_t dropped = 0;
        std::size_t firstNew = 0;
    };
    Change since(const Mark& seen) const;

private:
    void rewritten();

    std::deque<std::string> lines_;
    bool keeping_ = true;
    uint64_t rewrites_ = 1; // a view starts with nothing shown
    uint64_t appended_ = 0; // since the latest rewrite
    uint64_t dropped_ = 0;  // ... and dropped
    bool panelShown_ = false;
    std::string prompt_;
    std::string entry_;
    uint64_t inputChanges_ = 0;
};

} // namespace zuro
