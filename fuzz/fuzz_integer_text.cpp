// The integer text conversion on arbitrary bytes, checked against the reference parser:
// the same value for every accepted text and the exact conversion error for every other.
// Also integerToText against the C library and the round trip through both directions.

#include "cp1251.h"
#include "error.h"
#include "integer_text.h"
#include "reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void mismatch(const char* what, std::string_view text, const std::string& got,
                           const std::string& expected) {
    std::fprintf(stderr, "%s for '%s':\n  got      %s\n  expected %s\n", what,
                 zuro::cp1251ToUtf8(text).c_str(), got.c_str(), expected.c_str());
    std::abort();
}

void checkText(std::string_view text) {
    const std::optional<int32_t> expected = zuro::reference::parseInteger(text);
    try {
        const int32_t got = zuro::textToInteger(text);
        if (!expected)
            mismatch("accepted a text the syntax refuses", text, std::to_string(got),
                     zuro::reference::notAnIntegerMessage(text));
        if (got != *expected)
            mismatch("wrong value", text, std::to_string(got), std::to_string(*expected));
    } catch (const zuro::ZuroError& error) {
        if (expected)
            mismatch("refused a valid integer", text, error.what(), std::to_string(*expected));
        // The message is read as a C string, as the error box and the terminal take it, so
        // a NUL byte in the text ends it there.
        std::string message = zuro::reference::notAnIntegerMessage(text);
        message.resize(std::min(message.size(), message.find('\0')));
        if (error.what() != message)
            mismatch("wrong message", text, error.what(), message);
    }
}

void checkValue(int32_t value) {
    const std::string text = zuro::integerToText(value);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
    if (text != expected)
        mismatch("integerToText", text, text, expected);
    if (zuro::textToInteger(text) != value)
        mismatch("round trip", text, std::to_string(zuro::textToInteger(text)), expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkText(text);

    // Every accepted value prints back as a text that reads as the same value.
    if (const auto value = zuro::reference::parseInteger(text))
        checkValue(*value);

    // The first four bytes as a 32-bit pattern reach values the texts seldom spell.
    if (size >= 4) {
        uint32_t pattern = 0;
        std::memcpy(&pattern, data, sizeof pattern);
        checkValue(static_cast<int32_t>(pattern));
    }

    // Every byte survives a trip through UTF-8 and back, as the error messages and the
    // terminal need.
    if (zuro::utf8ToCp1251(zuro::cp1251ToUtf8(text)) != text)
        mismatch("code page round trip", text, zuro::utf8ToCp1251(zuro::cp1251ToUtf8(text)),
                 std::string(text));
    return 0;
}
