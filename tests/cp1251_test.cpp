/*
 * Checks the conversion between UTF-8 and Windows-1251 against the converter itself, the system's
 * iconv and pairs written by hand. A round trip alone would miss two tables that are wrong in the
 * same way, which the outside references catch. Text without a Windows-1251 byte is checked
 * separately, since it turns into question marks and cannot come back. The last test compares the
 * texts the program stores as Windows-1251 bytes with their UTF-8 spelling.
 */
#include "commands.h"
#include "cp1251.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace zuro {
namespace {

TEST(Cp1251, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    // The counter is an int because an unsigned char could never reach 256. Byte 0 is left to the
    // next test.
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

// The system's own converter is an independent reference for every byte that has a
// character; 0x98 has none there.
TEST(Cp1251, AgreesWithTheSystemConverterOnEveryDefinedByte) {
    iconv_t converter = iconv_open("UTF-8", "CP1251");
    // iconv_open reports failure by this special value, not by null.
    if (converter == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "the C library has no CP1251 converter";
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0x98)
            continue;
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        // iconv moves both pointers and lowers both counts, so each byte needs a fresh set.
        char* inPointer = in;
        char* outPointer = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft),
                  static_cast<std::size_t>(-1))
            << "byte " << byte << ": " << std::strerror(errno);
        // The bytes written are the room less what is left: a two-byte letter leaves 6 of 8.
        // Passing the length also keeps the NUL of byte 0.
        const std::string expected(out, sizeof out - outLeft);
        EXPECT_EQ(cp1251ToUtf8(std::string(1, in[0])), expected) << "byte " << byte;
        const Utf8OfByte& inTable = kUtf8OfCp1251[byte];
        EXPECT_EQ(std::string_view(inTable.bytes.data(), inTable.size), expected)
            << "byte " << byte;
        EXPECT_EQ(utf8ToCp1251(expected), std::string(1, in[0])) << "byte " << byte;
    }
    iconv_close(converter);
}

struct KnownCharacter {
    const char* utf8;
    unsigned char byte;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const KnownCharacter& c, std::ostream* out) {
    *out << c.utf8;
}

class Cp1251Known : public ::testing::TestWithParam<KnownCharacter> {};

// Byte 0x98, which the iconv comparison skips, is pinned down here as U+0098.
TEST_P(Cp1251Known, MapsBothWays) {
    const KnownCharacter& known = GetParam();
    EXPECT_EQ(utf8ToCp1251(known.utf8), std::string(1, static_cast<char>(known.byte)));
    EXPECT_EQ(cp1251ToUtf8(std::string(1, static_cast<char>(known.byte))), known.utf8);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Cp1251Known,
                         ::testing::Values(KnownCharacter{"№", 0xB9}, KnownCharacter{"Ё", 0xA8},
                                           KnownCharacter{"ё", 0xB8}, KnownCharacter{"А", 0xC0},
                                           KnownCharacter{"я", 0xFF}, KnownCharacter{"Ш", 0xD8},
                                           KnownCharacter{"€", 0x88},
                                           KnownCharacter{"\u00A0", 0xA0},
                                           KnownCharacter{"\u0098", 0x98},
                                           KnownCharacter{"~", 0x7E}));

struct Unrepresentable {
    // It also becomes part of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    std::string utf8;
    std::string cp1251;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(const Unrepresentable& c, std::ostream* out) {
    *out << c.name;
}

class Cp1251Unrepresentable : public ::testing::TestWithParam<Unrepresentable> {};

TEST_P(Cp1251Unrepresentable, BecomesAQuestionMark) {
    EXPECT_EQ(utf8ToCp1251(GetParam().utf8), GetParam().cp1251);
}

// One question mark stands for a whole character, however many bytes it has, and for one broken
// sequence. A sequence cut off by an ASCII character does not swallow it: the x stays.
INSTANTIATE_TEST_SUITE_P(Texts, Cp1251Unrepresentable,
                         ::testing::Values(Unrepresentable{"Chinese", "a中b", "a?b"},
                                           Unrepresentable{"Emoji", "\xF0\x9F\x98\x80!", "?!"},
                                           Unrepresentable{"Greek", "λ", "?"},
                                           Unrepresentable{"StrayContinuation", "\x80x", "?x"},
                                           Unrepresentable{"InvalidLead", "\xFFx", "?x"},
                                           Unrepresentable{"CutShort", "x\xD0", "x?"},
                                           Unrepresentable{"CutBeforeAscii", "\xD0x", "?x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cp1251, TheSystemsOwnTextsAreSpeltInWindows1251) {
    EXPECT_EQ(kEndMessage.view(), utf8ToCp1251("ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"));
    // The order must be that of kCommandNames, since both are read with the same index.
    const char* const names[] = {"ВВХ", "ВНЗ", "РАЗ", "ПРИ", "МИН", "УМН", "ДЕЛ", "НОН",
                                 "ПСТ", "ЗАГ", "ПЕР", "ОЧТ", "ОЧС", "ВЫВ", "ВВД", "ЕСЛ"};
    for (int i = 0; i < kCommandCount; ++i)
        EXPECT_EQ(kCommandNames[i].view(), utf8ToCp1251(names[i])) << names[i];
}

} // namespace
} // namespace zuro
