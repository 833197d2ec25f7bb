/*
 * Walks the bytes one UTF-8 sequence at a time, stops at the first malformed one and remembers
 * whether a Cyrillic lead byte went by.
 */
#include "utf8_hint.h"

#include <cstddef>

namespace zuro {

bool looksLikeUtf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return true;
    bool cyrillic = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || i + length > bytes.size() || (length == 2 && lead < 0xC2))
            return false;
        // "РАЗ" in Windows-1251 is D0 C0 C7: D0 announces two bytes, but C0 is no continuation
        // byte, so the answer is false.
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        // U+0400 to U+04FF: lead bytes 0xD0 to 0xD3.
        cyrillic |= lead >= 0xD0 && lead <= 0xD3;
        i += length;
    }
    // Plain ASCII and empty input end here with false.
    return cyrillic;
}

} // namespace zuro
