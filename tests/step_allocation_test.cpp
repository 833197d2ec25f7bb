// A step allocates nothing and copies no program line: every operator new in this test
// binary is counted, and a run of steps over a program that uses every command, indirect
// operands and lines too long for any short-string buffer must leave the count unchanged.
// The output lines are dropped by the window here, so appending one costs nothing either.

#include "commands.h"
#include "cp1251.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {
std::atomic<long> allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace zuro {
namespace {

TEST(StepAllocation, StepsAllocateNothing) {
    const std::string pad(40, ' '); // long operands: a copied line would need the heap
    std::vector<std::string> program;
    for (const char* line :
         {"ЗАГ 3",     "ПЕР 7",   "РАЗ",
          "ПРИ №7",    "МИН $1F", "УМН -3",
          "ДЕЛ 2",     "НОН",     "ПСТ a text line that is longer than any short string buffer",
          "ЗАГ 12",    "ПЕР №7",  "ОЧТ",
          "ОЧС",       "ВЫВ",     "ПРИ 2147483647",
          "ВЫВ",       "ЗАГ 5",   "ЕСЛ 5",
          "ВНЗ 1",     "ЕСЛ 4",   "ВНЗ 1",
          "* comment", "",        "ВВД prompt of the input panel",
          "ПРИ 1"})
        program.push_back(utf8ToCp1251(line));
    program.push_back(utf8ToCp1251("ПРИ") + pad + "1");
    program.push_back(utf8ToCp1251("ВНЗ") + pad + "1");
    program.push_back(utf8ToCp1251("* skipped"));
    program.push_back(utf8ToCp1251("ВВХ 29"));

    auto machine = std::make_unique<Machine>();
    testing::QuietWindow window(program);
    RunCycle cycle(*machine, window, [] { return 99u; });
    cycle.output().keepLines(false);
    // The caption's room is made beforehand, so a prompt stored costs nothing either.
    cycle.output().showInput(std::string(1024, ' '));
    cycle.output().hideInput();
    cycle.runStart(window.editor);

    // One tick a call, as the window's timer makes them, then in batches, as zuro-run does.
    for (const bool batches : {false, true}) {
        long steps = 0;
        const long before = allocations.load();
        while (steps < 20000) {
            if (!cycle.ticksDue())
                cycle.inputAnswer(); // an empty answer to "ВВД", short enough for no allocation
            if (batches) {
                steps += static_cast<long>(cycle.tickMany(static_cast<uint64_t>(20000 - steps)));
                ASSERT_NE(cycle.state(), RunState::Ended) << "the program loops without ending";
            } else {
                ASSERT_EQ(cycle.tick(), TickResult::Stepped) << "the program loops without ending";
                ++steps;
            }
        }
        const long after = allocations.load();
        EXPECT_EQ(after - before, 0) << "allocations in " << steps << " steps, batches " << batches;
    }
    EXPECT_GT(window.appendedLines, 2000u);
}

// The counter itself works: a copy of a long line is seen.
TEST(StepAllocation, CounterSeesACopiedLine) {
    const std::string line(100, 'x');
    const long before = allocations.load();
    std::string copy = line;
    EXPECT_GT(allocations.load() - before, 0);
    EXPECT_EQ(copy.size(), 100u);
}

} // namespace
} // namespace zuro
