#pragma once

#include "cp1251.h"

#include <string>
#include <string_view>

namespace zuro {

// The line the run appends when it reaches its end.
inline constexpr Cp1251Literal kEndMessage = U"ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";

// What a view of a run shows: the output area and the input panel. The Qt window implements
// it, zuro-run implements it for a terminal, and the tests record through it. All texts are
// Windows-1251 bytes, as the program lines are. The run's state is the run cycle's; a view
// only shows it.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // The output area.
    virtual void appendLine(std::string_view line) = 0;
    virtual void clearOutput() = 0;

    // The end of the run shows in the output area; a terminal that streams the program's
    // output leaves it out.
    virtual void appendEndMessage() { appendLine(kEndMessage.view()); }

    // The input panel: shown with the prompt as its caption, hidden after an answer.
    virtual void showInput(std::string_view prompt) = 0;
    virtual void hideInput() = 0;

    // The entry field of the input panel.
    virtual std::string entryText() const = 0;
    virtual void setEntryText(std::string_view text) = 0;
};

} // namespace zuro
