// Random programs run tick by tick through the run history, with steps back, answers and
// new runs in between. Every step back must bring back exactly what the run was before the
// tick it takes back: the machine (every cell included), the output, the input panel, the
// cycle's steps and state, and the watch's tallies; and a step back past an
// answer or a run start must find nothing to take back. A second run of the same program
// makes the same ticks in batches, its quiet ones in stretches, and must stay the same as
// the first after every event.

#include "cp1251.h"
#include "error.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_picture.h"
#include "run_watch.h"
#include "short_program.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMaxEvents = 400;

// A run kept by its history.
struct KeptRun {
    explicit KeptRun(const uint32_t& seed) : seed_(seed) {}

    zuro::testing::RunPicture picture() const {
        return zuro::testing::RunPicture::of(*machine, cycle, watch);
    }

    const uint32_t& seed_;
    std::unique_ptr<zuro::Machine> machine = std::make_unique<zuro::Machine>();
    zuro::testing::RecordingWindow window;
    zuro::RunWatch watch;
    zuro::RunHistory history{*machine, window, watch};
    zuro::RunCycle cycle{*machine, history.window(), [this] { return seed_; }};
};

class Runs {
public:
    explicit Runs(FuzzedDataProvider& in) : in_(in) {}

    void start() {
        // A run starts on whatever the runs before left, so a «ПЕР» may overwrite any value.
        const int32_t accumulator = in_.ConsumeIntegralInRange(-3, 3);
        const uint32_t cells = in_.ConsumeIntegral<uint32_t>();
        const std::vector<std::string> program = zuro::fuzzing::shortProgram(in_);
        seed_ = in_.ConsumeIntegral<uint32_t>();
        for (KeptRun* run : {&single_, &batched_}) {
            run->machine->AKK = accumulator;
            uint32_t values = cells;
            for (int cell = 1; cell <= 12; ++cell, values >>= 2)
                run->machine->PAMYAT[cell] = static_cast<int32_t>(values & 3) - 1;
            run->window.editor = program;
            run->history.runStart(run->cycle, run->window.editor);
        }
        pictures_.clear();
    }

    // Up to `ticks` ticks, the single run's one a call, until a step fails or no tick is
    // due; the batched run's in one call.
    void ticks(uint64_t ticks) {
        for (uint64_t i = 0; i < ticks && single_.cycle.ticksDue(); ++i) {
            pictures_.push_back(single_.picture());
            try {
                single_.history.tick(single_.cycle);
            } catch (const zuro::ZuroError&) {
                break;
            }
        }
        try {
            batched_.history.tickMany(batched_.cycle, ticks);
        } catch (const zuro::ZuroError&) {
        }
        same("the ticks in a batch did not do what the ticks one by one did");
    }

    void stepBack() {
        const bool steppedBack = single_.history.stepBack(single_.cycle);
        if (steppedBack != !pictures_.empty())
            fail(steppedBack ? "a step back past the history's start" : "no step back");
        if (batched_.history.stepBack(batched_.cycle) != steppedBack)
            fail("the batched run stepped back otherwise");
        same("the batched run's step back brought back another run");
        if (!steppedBack)
            return;
        if (!(single_.picture() == pictures_.back()))
            fail("the step back did not bring back the run before the tick");
        pictures_.pop_back();
    }

    void answer() {
        const std::string entry = in_.ConsumeBool()
                                      ? std::to_string(in_.ConsumeIntegralInRange(-5, 5))
                                      : in_.ConsumeRandomLengthString(3);
        for (KeptRun* run : {&single_, &batched_}) {
            run->cycle.output().setEntry(entry);
            run->history.forget();
            try {
                run->cycle.inputAnswer();
            } catch (const zuro::ZuroError&) {
            }
        }
        pictures_.clear();
    }

private:
    void same(const char* what) const {
        if (!(batched_.picture() == single_.picture()))
            fail(what);
    }

    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "%s\nprogram:\n", what);
        for (const std::string& line : single_.window.editor)
            std::fprintf(stderr, "  %s\n", zuro::cp1251ToUtf8(line).c_str());
        std::abort();
    }

    FuzzedDataProvider& in_;
    uint32_t seed_ = 0;
    KeptRun single_{seed_};
    KeptRun batched_{seed_};
    std::vector<zuro::testing::RunPicture>
        pictures_; // before each tick the single run's history holds, oldest first
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Runs runs(in);
    runs.start();
    for (int event = 0; event < kMaxEvents && in.remaining_bytes() > 0; ++event) {
        const int choice = in.ConsumeIntegralInRange(0, 99);
        if (choice < 50)
            runs.ticks(1);
        else if (choice < 60)
            runs.ticks(in.ConsumeIntegralInRange<uint64_t>(2, 300));
        else if (choice < 92)
            runs.stepBack();
        else if (choice < 98)
            runs.answer();
        else
            runs.start();
    }
    return 0;
}
