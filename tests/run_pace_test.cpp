// The ladder of paces, the names the command line takes, and when the ticks of a paced
// run fall due.

#include "run_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuro {
namespace {

TEST(PaceLadder, ClimbsFromOneToTheFastestAndStaysAtTheEnds) {
    std::vector<int> climbed;
    Pace pace = Pace::fromText("1").value();
    for (int i = 0; i < 14; ++i) {
        climbed.push_back(pace.stepsPerSecond());
        pace = pace.faster();
    }
    EXPECT_EQ(climbed, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000, 0, 0, 0}));
    EXPECT_TRUE(pace.unlimited());
    EXPECT_EQ(pace, Pace::fastest());
    EXPECT_EQ(pace.slower().stepsPerSecond(), 1000);
    EXPECT_EQ(Pace::fromText("1")->slower(), Pace::fromText("1"));
    EXPECT_EQ(Pace::standard().stepsPerSecond(), 64);
    EXPECT_EQ(Pace::standard().faster().stepsPerSecond(), 125);
    EXPECT_EQ(Pace::standard().slower().stepsPerSecond(), 32);
}

TEST(PaceLadder, TakesARungOrMaxAndNothingElse) {
    EXPECT_EQ(Pace::fromText("max"), Pace::fastest());
    EXPECT_EQ(Pace::fromText("250")->stepsPerSecond(), 250);
    for (const char* refused : {"", "0", "3", "100", "064", "+64", "64 ", "MAX", "-1", "1e3"})
        EXPECT_FALSE(Pace::fromText(refused)) << refused;
    EXPECT_EQ(Pace::choices(), "1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000 or max");
}

constexpr int64_t kMillisecond = 1'000'000;

// The ticks a 1 ms timer performs in each of its events over `milliseconds`.
std::vector<int64_t> ticksPerEvent(TickSchedule& schedule, int64_t from, int milliseconds) {
    std::vector<int64_t> ticks;
    for (int event = 1; event <= milliseconds; ++event) {
        const int64_t due = schedule.due(from + event * kMillisecond);
        for (int64_t i = 0; i < due; ++i)
            schedule.performed();
        ticks.push_back(due);
    }
    return ticks;
}

TEST(TickSchedule, SixtyFourASecondAreEvenlySpaced) {
    TickSchedule schedule;
    schedule.restart(0, 64);
    const std::vector<int64_t> ticks = ticksPerEvent(schedule, 0, 1000);
    std::vector<int> at;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LE(ticks[i], 1);
        if (ticks[i])
            at.push_back(i + 1);
    }
    ASSERT_EQ(at.size(), 64u);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_TRUE(at[i] - at[i - 1] == 15 || at[i] - at[i - 1] == 16) << i;
    EXPECT_EQ(at.front(), 16); // the first event at 15.625 ms or later
}

TEST(TickSchedule, ALateEventCatchesUpButAStallDoesNotBurst) {
    TickSchedule schedule;
    schedule.restart(0, 1000);
    EXPECT_EQ(schedule.due(kMillisecond), 1);
    schedule.performed();
    // 5 ms late: the five missed ticks are due.
    EXPECT_EQ(schedule.due(6 * kMillisecond), 5);
    for (int i = 0; i < 5; ++i)
        schedule.performed();
    // A stall of a second: at most 20 ms' worth, then on at the pace from there.
    EXPECT_EQ(schedule.due(1006 * kMillisecond), 20);
    for (int i = 0; i < 20; ++i)
        schedule.performed();
    EXPECT_EQ(schedule.due(1006 * kMillisecond), 0);
    EXPECT_EQ(schedule.due(1007 * kMillisecond), 1);
}

TEST(TickSchedule, ASlowPaceCatchesUpOneTickAtMost) {
    TickSchedule schedule;
    schedule.restart(0, 1);
    EXPECT_EQ(schedule.due(999 * kMillisecond), 0);
    EXPECT_EQ(schedule.due(5000 * kMillisecond), 1);
    schedule.performed();
    EXPECT_EQ(schedule.due(5999 * kMillisecond), 0);
    EXPECT_EQ(schedule.due(6000 * kMillisecond), 1);
}

} // namespace
} // namespace zuro
