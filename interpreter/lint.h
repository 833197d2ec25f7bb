#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// A line that is almost certainly not what the learner meant.
struct LintWarning {
    int32_t line = 0; // 1-based
    std::string text; // Russian, UTF-8
};

// The warning for one program line (Windows-1251 bytes), or an empty text when the line is
// a comment, empty or correct. Warns about a line that names no command but would name one
// with Cyrillic letters for Latin look-alikes, with capitals for small letters, or with one
// character added or removed before the operand; and about a command whose operand is a
// constant that makes its step fail: not an integer, a cell number outside the cells, a
// division by zero.
std::string lintLine(std::string_view line);

// The warnings of a whole program, in line order.
std::vector<LintWarning> lintProgram(const std::vector<std::string>& lines);

} // namespace zuro
