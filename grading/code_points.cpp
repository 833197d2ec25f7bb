/*
 * Collects the code points of a text and lowers Latin and Russian capitals by fixed offsets,
 * without a locale.
 */
#include "code_points.h"

namespace zuro {

std::u32string codePointsOf(std::string_view text) {
    std::u32string result;
    eachCodePoint(text, [&result](char32_t code, std::string_view) { result += code; });
    return result;
}

std::u32string smallLetters(std::string_view text) {
    std::u32string result = codePointsOf(text);
    for (char32_t& code : result) {
        // А (U+0410) plus 0x20 is а (U+0430); Ё lies outside А–Я.
        if ((code >= U'A' && code <= U'Z') || (code >= U'А' && code <= U'Я'))
            code += 0x20;
        else if (code == U'Ё')
            code = U'ё';
    }
    return result;
}

} // namespace zuro
