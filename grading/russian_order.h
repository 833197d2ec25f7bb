#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// Whether `a` comes before `b` in Russian alphabetical order, the same on every system
// whatever its locale: capitals and small letters alike, Ё after Е, and within a name
// blanks and punctuation first, then digits, Latin letters, Cyrillic letters and any other
// character. Names that differ only in case or in bytes outside UTF-8 still get one order.
bool russianLess(std::string_view a, std::string_view b);

// Sorts the names as russianLess orders them, each name's place in the order worked out once
// rather than at every comparison: a class folder holds thousands of names.
void sortRussian(std::vector<std::string>& names);

} // namespace zuro
