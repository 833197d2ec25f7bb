/*
 * Checks the conversion between text and 32-bit integers in both directions, mostly from tables of
 * cases. One table pairs accepted texts with their values, and another lists texts that must raise
 * a ZuroError quoting them in full. Two single tests cover Cyrillic text in the message and a view
 * that ends in the middle of a number. The last table writes values back as decimal through
 * integerToText and IntegerDigits, which must agree.
 */
#include "cp1251.h"
#include "error.h"
#include "integer_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace zuro {
namespace {

struct ValidText {
    const char* text;
    int32_t value;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ValidText& c, std::ostream* out) {
    *out << "'" << c.text << "'";
}

class IntegerTextValid : public ::testing::TestWithParam<ValidText> {};

TEST_P(IntegerTextValid, ReadsTheValue) {
    EXPECT_EQ(textToInteger(GetParam().text), GetParam().value) << "'" << GetParam().text << "'";
}

// Decimal texts must fit the signed range, while hexadecimal ones may use all 32 bits and are read
// as a bit pattern, so $FFFFFFFF is -1. A minus then negates that pattern with wrapping:
// -$FFFFFFFF is 1 and -$80000000 stays INT32_MIN. Leading zeros do not count towards the eight
// hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextValid,
    ::testing::Values(ValidText{"5", 5}, ValidText{" 5", 5}, ValidText{"   5", 5},
                      ValidText{"-7", -7}, ValidText{"+7", 7}, ValidText{"  -7", -7},
                      ValidText{"007", 7}, ValidText{"0", 0}, ValidText{"-0", 0},
                      ValidText{"000000000000042", 42}, ValidText{"123456789", 123456789},
                      ValidText{"1234567890", 1234567890}, ValidText{"2147483647", INT32_MAX},
                      ValidText{"+2147483647", INT32_MAX}, ValidText{"-2147483648", INT32_MIN},
                      ValidText{"$1F", 31}, ValidText{"$1f", 31}, ValidText{"x1F", 31},
                      ValidText{"X1f", 31}, ValidText{"0x1F", 31}, ValidText{"0X1F", 31},
                      ValidText{"-$1F", -31}, ValidText{"+0x10", 16}, ValidText{" -x10", -16},
                      ValidText{"$0", 0}, ValidText{"$FFFFFFFF", -1},
                      ValidText{"$80000000", INT32_MIN}, ValidText{"$7FFFFFFF", INT32_MAX},
                      ValidText{"-$80000000", INT32_MIN}, ValidText{"-$FFFFFFFF", 1},
                      ValidText{"$000000001", 1}, ValidText{"0x00000000FFFFFFFF", -1},
                      ValidText{"$aBcDeF", 0xABCDEF}));

class IntegerTextInvalid : public ::testing::TestWithParam<const char*> {};

// The message quotes the whole text as given, leading blanks and sign included.
TEST_P(IntegerTextInvalid, FailsQuotingTheText) {
    const std::string text = GetParam();
    try {
        textToInteger(text);
        // FAIL returns from the test body, so it can stand only in a function that returns void.
        FAIL() << "'" << text << "' was accepted";
    } catch (const ZuroError& error) {
        EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
    }
}

// Only leading spaces are skipped: a tab, or a blank after the sign or the digits, is refused. A
// sign must come before the prefix, and x may follow one zero at most.
INSTANTIATE_TEST_SUITE_P(Texts, IntegerTextInvalid,
                         ::testing::Values("", " ", "   ", "5 ", " 5 ", "+", "-", "+-5", "--5",
                                           "- 5", "+ 5", "$", "x", "X", "0x", "0X", "-$", "$G",
                                           "$-1", "0x-1", "$0x1", "00x10", "1F", "12a", "a12",
                                           "1.5", "1e3", "1,5", "\t5", "5\t", "5\n", "2147483648",
                                           "+2147483648", "-2147483649", "99999999999999999999",
                                           "$100000000", "0x1FFFFFFFF", "-$100000000"));

TEST(IntegerText, QuotesCyrillicTextInTheMessage) {
    try {
        // The text goes in as Windows-1251, but the message comes out in UTF-8 and is compared
        // with a UTF-8 literal.
        textToInteger(utf8ToCp1251("пять"));
        FAIL();
    } catch (const ZuroError& error) {
        EXPECT_STREQ(error.what(), "'пять' is not a valid integer value");
    }
}

TEST(IntegerText, ADigitAfterATextEndIsNotRead) {
    // The text is a view into a longer line: the digits after its end are not part of it.
    const std::string line = "12345";
    // The byte after the view is '3', not a terminator, so a reader that ignored the view's length
    // would return 12345.
    EXPECT_EQ(textToInteger(std::string_view(line).substr(0, 2)), 12);
}

struct Written {
    int32_t value;
    const char* text;
};

void PrintTo(const Written& c, std::ostream* out) {
    *out << c.value;
}

class IntegerToText : public ::testing::TestWithParam<Written> {};

TEST_P(IntegerToText, WritesPlainDecimal) {
    EXPECT_EQ(integerToText(GetParam().value), GetParam().text);
    EXPECT_EQ(IntegerDigits(GetParam().value).view(), GetParam().text);
}

// INT32_MIN has no positive counterpart in 32 bits, so writing it by negating first would
// overflow.
INSTANTIATE_TEST_SUITE_P(Values, IntegerToText,
                         ::testing::Values(Written{0, "0"}, Written{7, "7"}, Written{42, "42"},
                                           Written{-1, "-1"}, Written{-300, "-300"},
                                           Written{INT32_MAX, "2147483647"},
                                           Written{INT32_MIN, "-2147483648"}));

} // namespace
} // namespace zuro
