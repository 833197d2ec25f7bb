#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zuro {

// Program lines are Windows-1251 bytes; terminals and windows speak Unicode. These are the
// only conversions between the two, used at the edges.

// Byte 0x98 has no character in Windows-1251; it is carried as U+0098 so that every byte
// survives a round trip through the editor.
char32_t cp1251ToUnicode(unsigned char byte);

// The byte of a character, or '?' for a character Windows-1251 cannot hold.
char unicodeToCp1251(char32_t character);

std::string cp1251ToUtf8(std::string_view text);

// The UTF-8 form of one Windows-1251 byte, padded to four bytes so that it can be copied
// whole into a buffer with room for it: a table lookup a character for output in bulk.
struct Utf8OfByte {
    std::array<char, 4> bytes;
    unsigned char size;
};
extern const std::array<Utf8OfByte, 256> kUtf8OfCp1251;

// Malformed UTF-8 and characters outside Windows-1251 become '?'.
std::string utf8ToCp1251(std::string_view text);

namespace detail {
constexpr char cyrillicByte(char32_t c) {
    if (c >= U'А' && c <= U'я')
        return static_cast<char>(0xC0 + (c - U'А'));
    if (c == U'Ё')
        return static_cast<char>(0xA8);
    if (c == U'ё')
        return static_cast<char>(0xB8);
    if (c == U'№')
        return static_cast<char>(0xB9);
    return c < 0x80 ? static_cast<char>(c) : '?';
}
} // namespace detail

// A Windows-1251 string literal written in readable Cyrillic: cp1251Literal<N>(U"ВЫВ").
// Covers ASCII, the Russian alphabet and "№", which is all the system's own texts use.
template <std::size_t N> struct Cp1251Literal {
    std::array<char, N> bytes{};
    consteval Cp1251Literal(const char32_t (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = detail::cyrillicByte(text[i]);
    }
    constexpr std::string_view view() const { return {bytes.data(), N - 1}; }
};

} // namespace zuro
