#pragma once

#include "cp1251.h"

#include <string_view>

namespace zuro {

// The line the run appends when it reaches its end.
inline constexpr Cp1251Literal kEndMessage = U"ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";

// Hears what a run does to its output, as it happens and before RunOutput holds it:
// zuro-run streams the lines, a checked case counts them, the step back notes them, the
// tests record them. A view shows RunOutput instead. Texts are Windows-1251 bytes, as the
// program lines are; by default nothing is heard.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    virtual void appendLine(std::string_view /*line*/) {}
    virtual void clearOutput() {}
    // The end of the run comes into the output area as its last line.
    virtual void appendEndMessage() {}
    virtual void showInput(std::string_view /*prompt*/) {}
    virtual void hideInput() {}
};

} // namespace zuro
