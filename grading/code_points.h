#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zuro {

// A byte that starts no valid UTF-8 sequence (a file name need not be UTF-8) stands for
// this plus the byte: a code point no valid text holds, so different bytes stay different.
inline constexpr char32_t kInvalidByteBase = 0xDC00;

constexpr bool isInvalidByte(char32_t code) {
    return code >= kInvalidByteBase && code < kInvalidByteBase + 0x100;
}

// The code points of a UTF-8 text, each with the bytes it came from.
template <typename Visit> void eachCodePoint(std::string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80       ? 1
                             : lead >> 5 == 6  ? 2
                             : lead >> 4 == 14 ? 3
                             : lead >> 3 == 30 ? 4
                                               : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = next >> 6 == 2;
            code = code << 6 | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= kSmallest[length] && code <= 0x10FFFF &&
                !(code >= 0xD800 && code <= 0xDFFF);
        if (!valid) {
            code = kInvalidByteBase + lead;
            length = 1;
        }
        visit(code, text.substr(i, length));
        i += length;
    }
}

// The code points of a UTF-8 text.
std::u32string codePointsOf(std::string_view text);

// The code points with Latin and Russian capitals made small: how names compare when case
// does not count.
std::u32string smallLetters(std::string_view text);

} // namespace zuro
