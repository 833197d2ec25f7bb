/*
 * Holds the output lines and input panel of a run, and counts changes so that a view can catch up
 * cheaply. Appends advance running counters, while a clear or a step back counts as a rewrite,
 * which makes since() ask for a full redraw.
 */
#include "run_output.h"

#include <iterator>
#include <utility>

namespace zuro {

RunOutput::RunOutput()
    // The area shows its name and the panel its layout caption until a run says otherwise.
    : lines_{"Memo1"}, prompt_(Cp1251Literal(U"ВВЕДИТЕ").view()) {}

void RunOutput::appendLine(std::string_view line) {
    if (!keeping_) {
        ++appended_;
        return;
    }
    const std::size_t dropped = droppedByNextAppend();
    if (dropped != 0) {
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
        dropped_ += dropped;
    }
    lines_.emplace_back(line);
    ++appended_;
}

void RunOutput::clear() {
    lines_.clear();
    rewritten();
}

void RunOutput::takeBackLine(std::vector<std::string> dropped) {
    if (!lines_.empty())
        lines_.pop_back();
    // The dropped lines were the oldest, so they return to the front in their old order.
    lines_.insert(lines_.begin(), std::make_move_iterator(dropped.begin()),
                  std::make_move_iterator(dropped.end()));
    rewritten();
}

void RunOutput::restoreLines(std::vector<std::string> lines) {
    lines_.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    rewritten();
}

// The counters restart at zero, so a mark from before a rewrite can no longer be compared with
// them.
void RunOutput::rewritten() {
    ++rewrites_;
    appended_ = 0;
    dropped_ = 0;
}

RunOutput::Change RunOutput::since(const Mark& seen) const {
    // With a mark from before a rewrite this subtraction may wrap, but the rewrites test below
    // then discards it. With 5 lines held, 2 of them fresh, firstNew is 3.
    const uint64_t fresh = appended_ - seen.appended;
    // A view that missed a rewrite, or more lines than the area holds, shows it anew.
    if (seen.rewrites != rewrites_ || fresh > lines_.size())
        return {true, 0, 0};
    return {false, static_cast<std::size_t>(dropped_ - seen.dropped),
            lines_.size() - static_cast<std::size_t>(fresh)};
}

void RunOutput::showInput(std::string_view prompt) {
    prompt_ = prompt;
    panelShown_ = true;
    ++inputChanges_;
}

void RunOutput::hideInput() {
    panelShown_ = false;
    ++inputChanges_;
}

void RunOutput::setEntry(std::string_view text) {
    entry_ = text;
    ++inputChanges_;
}

} // namespace zuro
