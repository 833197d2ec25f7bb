#pragma once

#include <string_view>

namespace zuro {

// Whether `a` comes before `b` in Russian alphabetical order, the same on every system
// whatever its locale: capitals and small letters alike, Ё after Е, and within a name
// blanks and punctuation first, then digits, Latin letters, Cyrillic letters and any other
// character. Names that differ only in case or in bytes outside UTF-8 still get one order.
bool russianLess(std::string_view a, std::string_view b);

} // namespace zuro
