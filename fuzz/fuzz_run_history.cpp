// Random programs run tick by tick through the run history, with steps back, answers and
// new runs in between. Every step back must bring back exactly what the run was before the
// tick it takes back: the machine (every cell included), the output, the input panel, the
// cycle's steps and state, and the watch's tallies; and a step back past an
// answer or a run start must find nothing to take back.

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

class Run {
public:
    explicit Run(FuzzedDataProvider& in) : in_(in) {}

    void start() {
        // A run starts on whatever the runs before left, so a «ПЕР» may overwrite any value.
        machine_->AKK = in_.ConsumeIntegralInRange(-3, 3);
        uint32_t cells = in_.ConsumeIntegral<uint32_t>();
        for (int cell = 1; cell <= 12; ++cell, cells >>= 2)
            machine_->PAMYAT[cell] = static_cast<int32_t>(cells & 3) - 1;
        window_.editor = zuro::fuzzing::shortProgram(in_);
        history_.runStart(cycle_, window_.editor);
        pictures_.clear();
    }

    void tick() {
        if (!cycle_.ticksDue())
            return;
        pictures_.push_back(picture());
        try {
            history_.tick(cycle_);
        } catch (const zuro::ZuroError&) {
        }
    }

    void stepBack() {
        const bool steppedBack = history_.stepBack(cycle_);
        if (steppedBack != !pictures_.empty())
            fail(steppedBack ? "a step back past the history's start" : "no step back");
        if (!steppedBack)
            return;
        if (!(picture() == pictures_.back()))
            fail("the step back did not bring back the run before the tick");
        pictures_.pop_back();
    }

    void answer() {
        cycle_.output().setEntry(in_.ConsumeBool()
                                     ? std::to_string(in_.ConsumeIntegralInRange(-5, 5))
                                     : in_.ConsumeRandomLengthString(3));
        history_.forget();
        pictures_.clear();
        try {
            cycle_.inputAnswer();
        } catch (const zuro::ZuroError&) {
        }
    }

private:
    zuro::testing::RunPicture picture() const {
        return zuro::testing::RunPicture::of(*machine_, cycle_, watch_);
    }

    [[noreturn]] void fail(const char* what) const {
        std::fprintf(stderr, "%s\nprogram:\n", what);
        for (const std::string& line : window_.editor)
            std::fprintf(stderr, "  %s\n", zuro::cp1251ToUtf8(line).c_str());
        std::abort();
    }

    FuzzedDataProvider& in_;
    std::unique_ptr<zuro::Machine> machine_ = std::make_unique<zuro::Machine>();
    zuro::testing::RecordingWindow window_;
    zuro::RunWatch watch_;
    zuro::RunHistory history_{*machine_, window_, watch_};
    zuro::RunCycle cycle_{*machine_, history_.window(),
                          [this] { return in_.ConsumeIntegral<uint32_t>(); }};
    std::vector<zuro::testing::RunPicture>
        pictures_; // before each tick the history holds, oldest first
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Run run(in);
    run.start();
    for (int event = 0; event < kMaxEvents && in.remaining_bytes() > 0; ++event) {
        const int choice = in.ConsumeIntegralInRange(0, 99);
        if (choice < 60)
            run.tick();
        else if (choice < 92)
            run.stepBack();
        else if (choice < 98)
            run.answer();
        else
            run.start();
    }
    return 0;
}
