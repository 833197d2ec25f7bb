/*
 * Converts between Windows-1251 bytes and UTF-8, with one Unicode character at a time as the
 * meeting point. Going out, a byte becomes a character by range arithmetic or table lookup and is
 * then encoded; coming in, a character is decoded and its byte found by the reverse search. The
 * table of ready UTF-8 forms is built through the outgoing path at static initialisation, so
 * another file's initialiser may run before it is filled.
 */
#include "cp1251.h"

#include <cstdint>

namespace zuro {

namespace {

// Unicode of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order.
constexpr std::array<char16_t, 64> kHighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Stops at three bytes, enough for every character below U+10000 and so for all that
// cp1251ToUnicode() returns.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0410 gives 0xC0 | 0x10 and 0x80 | 0x10, the bytes D0 90.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at text[i], advancing i; malformed input yields U+FFFD.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
    // The caller must pass i below text.size(); at least this one byte is consumed, whatever it
    // holds.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts on it: D0 41 yields U+FFFD
        // and then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

} // namespace

char32_t cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return 0x0410 + (byte - 0xC0);
    return kHighHalf[byte - 0x80];
}

char unicodeToCp1251(char32_t character) {
    if (character < 0x80)
        return static_cast<char>(character);
    if (character >= 0x0410 && character <= 0x044F)
        return static_cast<char>(0xC0 + (character - 0x0410));
    // U+0098 is found here too, at index 24, which gives back byte 0x98. U+FFFD is not in the
    // table and ends as '?'.
    for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
        if (kHighHalf[i] == character)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

const std::array<Utf8OfByte, 256> kUtf8OfCp1251 = [] {
    std::array<Utf8OfByte, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        std::string utf8;
        appendUtf8(utf8, cp1251ToUnicode(static_cast<unsigned char>(byte)));
        // At most three bytes are written; the rest of the four stay zero from the initialisation
        // above.
        for (std::size_t i = 0; i < utf8.size(); ++i)
            table[byte].bytes[i] = utf8[i];
        table[byte].size = static_cast<unsigned char>(utf8.size());
    }
    return table;
}();

std::string cp1251ToUtf8(std::string_view text) {
    std::string out;
    // Two bytes fit a Cyrillic letter; a sign such as "№" takes three, and the string grows if
    // need be.
    out.reserve(text.size() * 2);
    for (const char byte : text)
        appendUtf8(out, cp1251ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // nextUtf8() moves i on by at least one byte a call, so the loop ends and the result is never
    // longer than the input.
    for (std::size_t i = 0; i < text.size();)
        out += unicodeToCp1251(nextUtf8(text, i));
    return out;
}

} // namespace zuro
