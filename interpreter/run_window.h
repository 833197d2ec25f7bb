#pragma once

#include "cp1251.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

struct ScreenPoint {
    int left = 0;
    int top = 0;
};

// Where the editor window stands when the program starts.
inline constexpr ScreenPoint kEditorDesignPlace{347, 260};

// The line the run appends when it reaches its end.
inline constexpr Cp1251Literal kEndMessage = U"ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";

// What the run window gives the machine and the run cycle. The Qt window implements it,
// zuro-run implements it for a terminal, and the tests record through it. All texts are
// Windows-1251 bytes, as the program lines are.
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
    virtual bool inputVisible() const = 0;

    // The entry field of the input panel.
    virtual std::string entryText() const = 0;
    virtual void setEntryText(std::string_view text) = 0;

    // The 1 ms timer whose ticks drive the run.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual bool timerEnabled() const = 0;

    // The editor's lines as it displays them, wrapped parts counted as lines of their own.
    virtual std::vector<std::string> editorLines() const = 0;

    virtual ScreenPoint editorPosition() const = 0;
    virtual void moveTo(ScreenPoint position) = 0;

    // Closes the run window, which stops the run.
    virtual void close() = 0;
};

} // namespace zuro
