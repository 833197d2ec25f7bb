/*
 * Converts paces between rungs and text, and works out from the caller's clock how many ticks a
 * run owes. due() reports a debt without settling it: the count stays owed until performed() is
 * called for each tick.
 */
#include "run_pace.h"

#include <algorithm>

namespace zuro {

namespace {
constexpr std::string_view kFastestName = "max";
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
} // namespace

std::optional<Pace> Pace::fromText(std::string_view text) {
    if (text == kFastestName)
        return fastest();
    for (std::size_t rung = 0; rung < kPaceLadder.size(); ++rung)
        if (text == std::to_string(kPaceLadder[rung]))
            return Pace(static_cast<int>(rung));
    return std::nullopt;
}

std::string Pace::choices() {
    std::string text;
    for (const int stepsPerSecond : kPaceLadder)
        text += std::to_string(stepsPerSecond) + ", ";
    text.resize(text.size() - 2);
    return text + " or " + std::string(kFastestName);
}

void TickSchedule::restart(int64_t nowNanoseconds, int stepsPerSecond) {
    originNanoseconds_ = nowNanoseconds;
    done_ = 0;
    stepsPerSecond_ = std::max(stepsPerSecond, 1);
}

int64_t TickSchedule::due(int64_t nowNanoseconds) {
    const int64_t elapsed = nowNanoseconds - originNanoseconds_;
    // Rounds down: at 64 steps a second the first tick is owed once 15,625,000 ns have passed.
    const int64_t owed = elapsed * stepsPerSecond_ / kNanosecondsPerSecond;
    const int64_t catchUp =
        std::max<int64_t>(1, stepsPerSecond_ * kCatchUpNanoseconds / kNanosecondsPerSecond);
    if (owed - done_ <= catchUp)
        return std::max<int64_t>(0, owed - done_);
    // Behind by more than the catch-up: the schedule starts again so that exactly the
    // catch-up's ticks are due now.
    done_ = 0;
    // Rounds the time up, so the division in the next call cannot fall one tick short: at 64,
    // catchUp is 1 and the origin moves to 15,625,000 ns ago.
    originNanoseconds_ =
        nowNanoseconds - (catchUp * kNanosecondsPerSecond + stepsPerSecond_ - 1) / stepsPerSecond_;
    return catchUp;
}

} // namespace zuro
