/*
 * Sorts names by comparing them as lists of ranks, one for each character. A rank is a group and a
 * place within it, and capitals share the rank of their small letters. Equal ranks leave the
 * decision to the bytes.
 */
#include "russian_order.h"

#include "code_points.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zuro {

namespace {

// The order of these names is the sorting order, since Rank compares its group first.
enum class Group : uint8_t { Punctuation, Digit, Latin, Cyrillic, Other };

struct Rank {
    Group group;
    char32_t place;

    auto operator<=>(const Rank&) const = default;
};

// Where a character stands in the order, small letters for capitals.
Rank rankOf(char32_t code) {
    if (code >= U'0' && code <= U'9')
        return {Group::Digit, code};
    if (code >= U'A' && code <= U'Z')
        return {Group::Latin, code + 0x20};
    if (code >= U'a' && code <= U'z')
        return {Group::Latin, code};
    // Ё lies outside the range А to Я. Places are doubled to leave a gap for it: Е 10, Ё 11, Ж 12.
    if (code == U'Ё' || code == U'ё')
        return {Group::Cyrillic, (U'е' - U'а') * 2 + 1};
    if (code >= U'А' && code <= U'Я')
        code += 0x20;
    if (code >= U'а' && code <= U'я')
        return {Group::Cyrillic, (code - U'а') * 2};
    // Places from 0x1400 up come after Я, which has 62.
    if (code >= 0x400 && code <= 0x52F)
        return {Group::Cyrillic, 0x1000 + code};
    if (code < 0x80)
        return {Group::Punctuation, code};
    return {Group::Other, code};
}

std::vector<Rank> ranksOf(const std::u32string& codes) {
    std::vector<Rank> ranks;
    ranks.reserve(codes.size());
    for (const char32_t code : codes)
        ranks.push_back(rankOf(code));
    return ranks;
}

} // namespace

bool russianLess(std::string_view a, std::string_view b) {
    const std::u32string codesA = codePointsOf(a);
    const std::u32string codesB = codePointsOf(b);
    const std::vector<Rank> ranksA = ranksOf(codesA);
    const std::vector<Rank> ranksB = ranksOf(codesB);
    if (ranksA != ranksB)
        return ranksA < ranksB;
    return a < b;
}

} // namespace zuro
