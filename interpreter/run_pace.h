#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuro {

// The paces a learner can choose for the run window, in steps a second, slowest first; the
// rung above the last is as fast as the machine can.
inline constexpr std::array<int, 11> kPaceLadder = {1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000};

// A rung of the ladder. The run window starts at 64 steps a second: one tick per clock
// tick of 15.625 ms, the pace lessons and stored programs are made for.
class Pace {
public:
    static constexpr Pace standard() { return Pace(6); }
    static constexpr Pace fastest() { return Pace(static_cast<int>(kPaceLadder.size())); }

    // "1" to "1000" for a rung of the ladder, "max" for the fastest; nothing for any other.
    static std::optional<Pace> fromText(std::string_view text);
    // The values fromText() takes, for a message that refuses another.
    static std::string choices();

    // One rung up or down; the ends of the ladder stay where they are.
    Pace faster() const { return Pace(rung_ < fastest().rung_ ? rung_ + 1 : rung_); }
    Pace slower() const { return Pace(rung_ > 0 ? rung_ - 1 : rung_); }

    bool unlimited() const { return rung_ == fastest().rung_; }
    // Steps a second; 0 for the fastest rung.
    int stepsPerSecond() const { return unlimited() ? 0 : kPaceLadder[rung_]; }

    bool operator==(const Pace&) const = default;

private:
    explicit constexpr Pace(int rung) : rung_(rung) {}
    int rung_;
};

// When the ticks of a run at a pace of the ladder fall due: evenly spaced from the latest
// restart, so that a late timer event catches up on the ticks it missed, but by at most
// kCatchUpNanoseconds' worth, so that a stall (a dragged window, a busy machine) does not
// come back as a burst of ticks.
class TickSchedule {
public:
    static constexpr int64_t kCatchUpNanoseconds = 20'000'000;

    // Counts from now: the first tick falls due one period later.
    void restart(int64_t nowNanoseconds, int stepsPerSecond);

    // The ticks due now; the caller performs them and reports each with performed().
    int64_t due(int64_t nowNanoseconds);
    void performed() { ++done_; }

private:
    int64_t originNanoseconds_ = 0;
    int64_t done_ = 0;
    int64_t stepsPerSecond_ = 1;
};

} // namespace zuro
