#include "error.h"

#include <gtest/gtest.h>

namespace zuro {
namespace {

struct BoxText {
    const char* message;
    const char* shown;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const BoxText& c, std::ostream* out) {
    *out << "\"" << c.message << "\"";
}

class ErrorBoxText : public ::testing::TestWithParam<BoxText> {};

// A full stop follows a last character above "." (letters, digits, "/"), not one at or
// below it (blank, quote marks, parentheses, comma, minus, full stop).
TEST_P(ErrorBoxText, AddsTheFullStopOnlyAfterAHigherCharacter) {
    EXPECT_EQ(errorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxText,
    ::testing::Values(BoxText{"", ""}, BoxText{"Division by zero", "Division by zero."},
                      BoxText{"Range check error", "Range check error."},
                      BoxText{"'5 ' is not a valid integer value",
                              "'5 ' is not a valid integer value."},
                      BoxText{"Cannot open file \"/a/b.ZUR\". No such file or directory",
                              "Cannot open file \"/a/b.ZUR\". No such file or directory."},
                      BoxText{"ends in 7", "ends in 7."}, BoxText{"slash/", "slash/."},
                      BoxText{"colon:", "colon:."}, BoxText{"Привет", "Привет."},
                      BoxText{"done.", "done."}, BoxText{"blank ", "blank "},
                      BoxText{"quote'", "quote'"}, BoxText{"\"quoted\"", "\"quoted\""},
                      BoxText{"(closed)", "(closed)"}, BoxText{"comma,", "comma,"},
                      BoxText{"minus-", "minus-"}, BoxText{"bang!", "bang!"}));

} // namespace
} // namespace zuro
