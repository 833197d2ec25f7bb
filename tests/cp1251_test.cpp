#include "cp1251.h"

#include <gtest/gtest.h>

namespace zuro {
namespace {

TEST(Cp1251, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

} // namespace
} // namespace zuro
