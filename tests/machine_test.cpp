/*
 * Checks how a Machine reads its stored program lines: KOD takes the leading characters, TEKST the
 * rest from a given character, and ZNACH turns a line's operand into a number or fails with a
 * ZuroError. Lines go in through PROG.write and are read back by number, counting from 1. The
 * fixtures hold a fresh Machine per test, so cells are zero and lines empty until the test fills
 * them.
 */
#include "error.h"
#include "fake_window.h"
#include "machine.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace zuro {
namespace {

using testing::cp;

class MachineLines : public ::testing::Test {
protected:
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
};

TEST_F(MachineLines, StartsZeroedWithEmptyLines) {
    EXPECT_EQ(machine->AKK, 0);
    EXPECT_EQ(machine->DLINA, 0);
    for (int32_t i = 0; i < kCellCount; ++i)
        ASSERT_EQ(machine->PAMYAT[i], 0) << "cell " << i;
    for (int32_t n = 1; n <= kStoreLines; ++n)
        ASSERT_TRUE(machine->line(n).empty()) << "line " << n;
}

TEST_F(MachineLines, KodIsTheFirstThreeCharacters) {
    machine->PROG.write(1, cp("ВЫВОД"));
    machine->PROG.write(2, cp("ВЫ"));
    machine->PROG.write(3, cp("ПСТ№5"));
    EXPECT_EQ(machine->KOD(1), cp("ВЫВ"));
    EXPECT_EQ(machine->KOD(2), cp("ВЫ"));
    EXPECT_EQ(machine->KOD(3), cp("ПСТ"));
    EXPECT_EQ(machine->KOD(4), "");
}

// Characters count from 1, so in «ПСТ №5» character 5 is «№» and character 6 is «5». A start
// beyond the end gives an empty text, as for «ПСТ» read from the fifth character.
TEST_F(MachineLines, TekstIsTheRestFromCharacterK) {
    machine->PROG.write(1, cp("ПСТ Привет"));
    machine->PROG.write(2, cp("ПСТ"));
    machine->PROG.write(3, cp("ПСТ "));
    machine->PROG.write(4, cp("ПСТ №5"));
    machine->PROG.write(5, cp("ПСТ X"));
    EXPECT_EQ(machine->TEKST(1, 5), cp("Привет"));
    EXPECT_EQ(machine->TEKST(2, 5), "");
    EXPECT_EQ(machine->TEKST(3, 5), "");
    EXPECT_EQ(machine->TEKST(4, 5), cp("№5"));
    EXPECT_EQ(machine->TEKST(4, 6), "5");
    EXPECT_EQ(machine->TEKST(5, 5), "X");
    EXPECT_EQ(machine->TEKST(5, 6), "");
}

// Line numbers outside the store read as empty lines, and none can be written.
TEST_F(MachineLines, LinesOutsideTheStoreReadAsEmpty) {
    machine->PROG.write(kStoreLines, cp("ПРИ 2"));
    for (const int32_t n : {0, -1, kStoreLines + 1})
        EXPECT_THROW(machine->PROG.write(n, cp("ПРИ 1")), std::out_of_range) << n;
    // The extreme values matter because a signed step such as n - 1 would overflow on INT32_MIN.
    for (const int32_t n : {0, -1, -32000, INT32_MIN, kStoreLines + 1, INT32_MAX}) {
        EXPECT_EQ(machine->line(n), "") << n;
        EXPECT_EQ(machine->KOD(n), "") << n;
        EXPECT_EQ(machine->TEKST(n, 5), "") << n;
    }
    EXPECT_EQ(machine->KOD(kStoreLines), cp("ПРИ"));
}

struct Operand {
    const char* line; // UTF-8
    int32_t value;
    const char* failure; // nullptr when the operand reads
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const Operand& c, std::ostream* out) {
    *out << "«" << c.line << "»";
}

class Znach : public ::testing::TestWithParam<Operand> {
protected:
    std::unique_ptr<Machine> machine = std::make_unique<Machine>();
};

// On line 9, with the counter at 9, 33 in cell 3, -5 in cell 32000 and 17 in cell 31.
TEST_P(Znach, ReadsTheOperand) {
    const Operand& operand = GetParam();
    machine->PROG.write(9, cp(operand.line));
    // «ПРИ №0» expects 9 because a read of cell 0 yields the line counter.
    machine->lineCounter() = 9;
    machine->PAMYAT[3] = 33;
    machine->PAMYAT[31] = 17;
    machine->PAMYAT[kCellCount - 1] = -5;
    if (!operand.failure) {
        EXPECT_EQ(machine->ZNACH(9), operand.value);
        return;
    }
    try {
        machine->ZNACH(9);
        // FAIL leaves by a return, not by a ZuroError, so the catch below does not take it for the
        // expected failure.
        FAIL() << "no failure for «" << operand.line << "»";
    } catch (const ZuroError& error) {
        EXPECT_STREQ(error.what(), operand.failure);
    }
}

// The operand starts at character 5, whatever stands at character 4: «ПРИ№12» is the plain number
// 12, while «ПРИ5» has nothing left to read. «№$1F» is hexadecimal 31, so it reads cell 31 and
// gives 17. Spaces are accepted before the digits but not after them, and cell 32000 is the last
// that can be read.
INSTANTIATE_TEST_SUITE_P(
    Lines, Znach,
    ::testing::Values(Operand{"ПРИ 5", 5, nullptr}, Operand{"ПРИ  5", 5, nullptr},
                      Operand{"ПРИ -7", -7, nullptr}, Operand{"ПРИ $1F", 31, nullptr},
                      Operand{"ПРИ№12", 12, nullptr}, Operand{"ПРИ №3", 33, nullptr},
                      Operand{"ПРИ № 3", 33, nullptr}, Operand{"ПРИ №$1F", 17, nullptr},
                      Operand{"ПРИ №0", 9, nullptr}, Operand{"ПРИ №32000", -5, nullptr},
                      Operand{"ПРИ №7", 0, nullptr}, Operand{"ЗАГ 2147483647", INT32_MAX, nullptr},
                      Operand{"ПРИ5", 0, "'' is not a valid integer value"},
                      Operand{"ПРИ", 0, "'' is not a valid integer value"},
                      Operand{"ПРИ ", 0, "'' is not a valid integer value"},
                      Operand{"ПРИ 5 ", 0, "'5 ' is not a valid integer value"},
                      Operand{"ПРИ №", 0, "'' is not a valid integer value"},
                      Operand{"ПРИ №x", 0, "'x' is not a valid integer value"},
                      Operand{"ПРИ №3 ", 0, "'3 ' is not a valid integer value"},
                      Operand{"ПРИ 5№", 0, "'5№' is not a valid integer value"},
                      Operand{"ПРИ ПЯТЬ", 0, "'ПЯТЬ' is not a valid integer value"},
                      Operand{"ПРИ №32001", 0, "Range check error"},
                      Operand{"ПРИ №-1", 0, "Range check error"},
                      Operand{"ПРИ №$FFFFFFFF", 0, "Range check error"}));

} // namespace
} // namespace zuro
