#pragma once

#include <string_view>

namespace zuro {

// Whether a program file's bytes look saved in UTF-8 rather than Windows-1251, the format
// of ЗУРО programs: they start with a UTF-8 byte order mark, or they are valid UTF-8 with
// Cyrillic letters in it. Text in Windows-1251 with Russian words is almost never valid
// UTF-8, as its letters are bytes from 0xC0 up, which UTF-8 never puts side by side.
bool looksLikeUtf8(std::string_view bytes);

// What --check notes in such a submission's row, and --lint warns.
inline constexpr std::string_view kUtf8Note =
    "the file looks saved in UTF-8, but ЗУРО programs are stored in Windows-1251: its "
    "Cyrillic letters run as other characters";
inline constexpr std::string_view kUtf8Warning =
    "файл, похоже, сохранён в UTF-8, а программы ЗУРО хранятся в Windows-1251: русские "
    "буквы выполнятся как другие знаки; сохраните файл в Windows-1251";

} // namespace zuro
