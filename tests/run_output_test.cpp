// The run's output: the one rule for the lines kept, and what a view standing at a mark is
// told to do to catch up.

#include "fake_window.h"
#include "run_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuro {
namespace {

constexpr std::size_t kKept = RunOutput::kKeptLines;
constexpr std::size_t kBatch = RunOutput::kDroppedAtOnce;

// Appends the numbers from first to last, one a line.
void printed(RunOutput& output, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i <= last; ++i)
        output.appendLine(std::to_string(i));
}

struct KeptCase {
    std::size_t printed;
    std::size_t firstKept;
};

class Kept : public ::testing::TestWithParam<KeptCase> {};

// Nothing goes before 110 000 lines; then the oldest 10 000 go at once, and so on.
TEST_P(Kept, KeepsTheLastLinesAndDropsTheOldestTogether) {
    RunOutput output;
    output.clear();
    printed(output, 1, GetParam().printed);
    ASSERT_EQ(output.lines().size(), GetParam().printed - GetParam().firstKept + 1);
    EXPECT_EQ(output.lines().front(), std::to_string(GetParam().firstKept));
    EXPECT_EQ(output.lines().back(), std::to_string(GetParam().printed));
}

INSTANTIATE_TEST_SUITE_P(Printed, Kept,
                         ::testing::Values(KeptCase{1, 1}, KeptCase{kKept, 1},
                                           KeptCase{kKept + kBatch - 1, 1},
                                           KeptCase{kKept + kBatch, kBatch + 1},
                                           KeptCase{kKept + 2 * kBatch - 1, kBatch + 1},
                                           KeptCase{kKept + 2 * kBatch, 2 * kBatch + 1}));

// A view that looks now and then shows what the output holds, through drops and appends;
// one that missed a clear or more lines than are kept is told to show every line anew.
TEST(RunOutputChanges, AViewThatLooksNowAndThenCatchesUp) {
    RunOutput output;
    testing::ShownOutput view;
    view.render(output);
    EXPECT_EQ(view.output, std::vector<std::string>{"Memo1"});

    output.clear();
    RunOutput::Mark mark = output.mark();
    printed(output, 1, kKept + kBatch - 1);
    RunOutput::Change change = output.since(mark);
    EXPECT_FALSE(change.rewritten);
    EXPECT_EQ(change.dropped, 0u);
    EXPECT_EQ(change.firstNew, 0u);
    view.render(output);
    mark = output.mark();

    printed(output, kKept + kBatch, kKept + kBatch + 4);
    change = output.since(mark);
    EXPECT_FALSE(change.rewritten);
    EXPECT_EQ(change.dropped, kBatch);
    EXPECT_EQ(change.firstNew, kKept - 1);
    view.render(output);
    EXPECT_TRUE(std::equal(view.output.begin(), view.output.end(), output.lines().begin(),
                           output.lines().end()));

    printed(output, kKept + kBatch + 5, 2 * kKept + 2 * kBatch);
    EXPECT_TRUE(output.since(mark).rewritten) << "more lines came than are kept";
    output.clear();
    output.appendLine("a");
    view.render(output);
    EXPECT_EQ(view.output, std::vector<std::string>{"a"});
}

// Taking back the append that dropped lines gives them back in front.
TEST(RunOutputChanges, TakingBackAnAppendGivesBackWhatItDropped) {
    RunOutput output;
    output.clear();
    printed(output, 1, kKept + kBatch - 1);
    ASSERT_EQ(output.droppedByNextAppend(), kBatch);
    std::vector<std::string> dropped(output.lines().begin(),
                                     output.lines().begin() + static_cast<std::ptrdiff_t>(kBatch));
    const RunOutput::Mark mark = output.mark();
    output.appendLine("last");
    output.takeBackLine(std::move(dropped));
    EXPECT_TRUE(output.since(mark).rewritten);
    ASSERT_EQ(output.lines().size(), kKept + kBatch - 1);
    EXPECT_EQ(output.lines().front(), "1");
    EXPECT_EQ(output.lines().back(), std::to_string(kKept + kBatch - 1));
}

// A run nobody watches keeps no lines.
TEST(RunOutputChanges, ARunNobodyWatchesKeepsNoLines) {
    RunOutput output;
    output.clear();
    output.keepLines(false);
    printed(output, 1, 10);
    EXPECT_TRUE(output.lines().empty());
}

} // namespace
} // namespace zuro
