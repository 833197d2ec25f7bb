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
// with Cyrillic letters for Latin look-alikes or for the digits 3 and 0, with capitals for
// small letters, or with one slip before the operand (a character added, dropped or
// changed, two swapped), the suggestion always a whole command name; about blanks or a tab
// before a command name; about a text or prompt glued to its command name, which loses its
// first character; and about a command whose operand is a constant that makes its step
// fail: not an integer, a cell number outside the cells, a division by zero; and about a
// phrase whose first word begins with a command's name («ВЫВОДИМ ОТВЕТ»), which runs as
// that command.
std::string lintLine(std::string_view line);

// The warnings of a whole program, in line order: those of each line, and a jump whose
// constant operand lands it above line 1.
std::vector<LintWarning> lintProgram(const std::vector<std::string>& lines);

} // namespace zuro
