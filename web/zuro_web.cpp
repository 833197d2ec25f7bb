// The page's way into the interpreter: a few C functions the page's module calls. Texts
// cross as UTF-8; inside, the core keeps Windows-1251 bytes as on the desktop. Failures
// never cross as exceptions: the function that met one returns it as the error box's text.

#include "cp1251.h"
#include "error.h"
#include "machine.h"
#include "program_file.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_pace.h"
#include "run_watch.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The output area keeps the last kKeptLines lines; once kDroppedAtOnce more have come the
// oldest that many go together, as the desktop's area drops them.
constexpr std::size_t kKeptLines = 100'000;
constexpr std::size_t kDroppedAtOnce = 10'000;
// The machine view's lists show at most this many rows, as on the desktop.
constexpr std::size_t kListRows = 1000;
// At the fastest pace one call performs ticks for this long, then the page repaints; the
// clock is read once every kTicksBetweenClockReadings ticks.
constexpr double kFastestBurstMilliseconds = 8;
constexpr int kTicksBetweenClockReadings = 64;

int64_t nanoseconds(double milliseconds) {
    return static_cast<int64_t>(milliseconds * 1e6);
}

// The run window as the page shows it: the output lines and the input panel's texts live
// here, the page reads what changed after each call and mirrors it in its elements.
class PageWindow final : public zuro::RestorableWindow {
public:
    void appendLine(std::string_view line) override {
        lines_.emplace_back(line);
        ++appended_;
        if (lines_.size() >= kKeptLines + kDroppedAtOnce) {
            const std::size_t dropped = lines_.size() - kKeptLines;
            lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(dropped));
            rewritten_ = rewritten_ || appended_ > lines_.size();
            dropped_ += dropped;
        }
    }
    void clearOutput() override {
        lines_.clear();
        outputRewritten();
    }
    void showInput(std::string_view prompt) override { prompt_ = prompt; }
    void hideInput() override {}
    std::string entryText() const override { return entry_; }
    void setEntryText(std::string_view text) override { entry_ = text; }
    std::vector<std::string> outputLines() const override { return {lines_.begin(), lines_.end()}; }
    void removeLastLine() override {
        if (lines_.empty())
            return;
        lines_.pop_back();
        outputRewritten();
    }
    void restoreOutput(std::vector<std::string> lines) override {
        lines_.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        outputRewritten();
    }
    std::string inputPrompt() const override { return prompt_; }

    // What changed in the output area since the last call: either the whole area anew, or
    // the oldest lines dropped and the newest appended.
    struct OutputChange {
        bool rewritten;
        std::size_t dropped;
        std::vector<std::string_view> appended;
    };
    OutputChange takeOutputChange() {
        OutputChange change{rewritten_, rewritten_ ? 0 : dropped_, {}};
        const std::size_t fresh = rewritten_ ? lines_.size() : appended_;
        for (std::size_t i = lines_.size() - fresh; i < lines_.size(); ++i)
            change.appended.push_back(lines_[i]);
        rewritten_ = false;
        dropped_ = 0;
        appended_ = 0;
        return change;
    }

private:
    void outputRewritten() {
        rewritten_ = true;
        appended_ = 0;
        dropped_ = 0;
    }

    std::deque<std::string> lines_;
    bool rewritten_ = true; // the area shows "Memo1" until the first run clears it
    std::size_t dropped_ = 0;
    std::size_t appended_ = 0;
    std::string prompt_ = std::string(zuro::Cp1251Literal(U"ВВЕДИТЕ").view());
    std::string entry_;
};

// The run window's behaviour: the cycle, its history for stepping back, the watch for the
// machine view, the pace and the pause, driven by the page's timer and keys.
class PageRun {
public:
    PageRun()
        : history_(machine_, window_, watch_), cycle_(machine_, history_.window(), [this] {
              return fixedSeed_ ? *fixedSeed_ : zuro::clockSeed();
          }) {
        window_.appendLine("Memo1");
    }

    PageWindow& window() { return window_; }
    const zuro::Pace& pace() const { return pace_; }
    bool paused() const { return paused_; }

    void runStart(std::vector<std::string> lines, double nowMilliseconds) {
        paused_ = false;
        guarded([&] { history_.runStart(cycle_, std::move(lines)); });
        restartSchedule(nowMilliseconds);
    }

    // One timer event of the page. Held (a box open, the page hidden) or paused, nothing is
    // performed and the schedule counts from the moment ticks may come again.
    void timerEvent(double nowMilliseconds, bool held) {
        if (!cycle_.ticksDue())
            return;
        if (held || paused_) {
            restartSchedule(nowMilliseconds);
            return;
        }
        if (pace_.unlimited()) {
            const double until = nowMilliseconds + kFastestBurstMilliseconds;
            do {
                for (int i = 0; i < kTicksBetweenClockReadings; ++i)
                    if (!performTick())
                        return;
            } while (emscripten_get_now() < until);
            return;
        }
        for (int64_t due = schedule_.due(nanoseconds(nowMilliseconds)); due > 0; --due) {
            schedule_.performed();
            if (!performTick())
                return;
        }
    }

    void setPace(zuro::Pace pace, double nowMilliseconds) {
        pace_ = pace;
        restartSchedule(nowMilliseconds);
    }

    void togglePause(double nowMilliseconds) {
        paused_ = !paused_;
        restartSchedule(nowMilliseconds);
    }

    // As a timer tick would, while paused: not while the timer is off.
    void stepForward() {
        if (cycle_.ticksDue())
            guarded([&] { history_.tick(cycle_); });
    }

    void stepBack() {
        guarded([&] { history_.stepBack(cycle_); });
    }

    void answer(std::string entry, double nowMilliseconds) {
        window_.setEntryText(entry);
        // The answer is not a tick, and no step back takes it back.
        history_.forget();
        const bool wasOn = cycle_.ticksDue();
        guarded([&] { cycle_.inputAnswer(); });
        if (!wasOn)
            restartSchedule(nowMilliseconds);
    }

    void stop() {
        guarded([&] { cycle_.stop(); });
    }

    zuro::RunWatch::Snapshot snapshot() const {
        return watch_.snapshot(machine_, cycle_, kListRows, kListRows);
    }

    const zuro::RunCycle& cycle() const { return cycle_; }

    // The line the latest step started on, which a failure is reported at.
    int32_t stepLine() const { return cycle_.stepLine(); }

    // "РАЗ" draws from this seed at every run start instead of the clock's, so that a run
    // can be repeated.
    void setSeed(uint32_t seed) { fixedSeed_ = seed; }

    // The failure the latest call met, as its box shows it; empty when none.
    std::string takeFailure() { return std::exchange(failure_, {}); }

private:
    template <typename Handler> bool guarded(Handler handler) {
        try {
            handler();
            return true;
        } catch (const zuro::ZuroError& error) {
            failure_ = zuro::errorBoxText(error.message());
            return false;
        }
    }

    // false when the ticks should stop for now: a failed step opens the box, or the timer
    // went off.
    bool performTick() {
        return guarded([&] { history_.tick(cycle_); }) && cycle_.ticksDue();
    }

    void restartSchedule(double nowMilliseconds) {
        schedule_.restart(nanoseconds(nowMilliseconds), pace_.stepsPerSecond());
    }

    zuro::Machine machine_;
    PageWindow window_;
    zuro::RunWatch watch_;
    std::optional<uint32_t> fixedSeed_;
    zuro::RunHistory history_; // goes before the cycle, which steps through its window
    zuro::RunCycle cycle_;
    zuro::Pace pace_ = zuro::Pace::standard();
    bool paused_ = false;
    zuro::TickSchedule schedule_;
    std::string failure_;
};

PageRun& run() {
    static PageRun* instance = new PageRun; // lives as long as the page
    return *instance;
}

// The text a call hands back; valid until the next call that returns one.
const char* handBack(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

// A JSON string of UTF-8 text.
void appendJsonUtf8(std::string& json, std::string_view utf8) {
    json += '"';
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[code >> 4];
            json += hex[code & 15];
        } else {
            json += byte;
        }
    }
    json += '"';
}

void appendField(std::string& json, std::string_view name, const std::string& value) {
    json += json.size() > 1 ? ",\"" : "\"";
    json += name;
    json += "\":";
    json += value;
}

std::string jsonBool(bool value) {
    return value ? "true" : "false";
}

std::string jsonUtf8(std::string_view utf8) {
    std::string json;
    appendJsonUtf8(json, utf8);
    return json;
}

// A JSON string of Windows-1251 bytes.
std::string jsonText(std::string_view cp1251) {
    return jsonUtf8(zuro::cp1251ToUtf8(cp1251));
}

std::string paceCaption(const zuro::Pace& pace) {
    return pace.unlimited() ? "МАКС" : std::to_string(pace.stepsPerSecond()) + " ШАГ/С";
}

std::vector<std::string> splitLines(std::string_view utf8, int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        lines.push_back(zuro::utf8ToCp1251(utf8.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::string failureOnly(std::string failure) {
    std::string json = "{";
    appendField(json, "failure", jsonUtf8(failure));
    return json + "}";
}

constexpr const char* kProgramFile = "/program";

} // namespace

extern "C" {

// Starts a run of the editor's displayed lines (UTF-8, "\n" between them, `count` lines).
EMSCRIPTEN_KEEPALIVE void zuro_run_start(const char* lines, int count, double now) {
    run().runStart(splitLines(lines, count), now);
}

EMSCRIPTEN_KEEPALIVE void zuro_set_seed(uint32_t seed) {
    run().setSeed(seed);
}

EMSCRIPTEN_KEEPALIVE void zuro_timer_event(double now, int held) {
    run().timerEvent(now, held != 0);
}

EMSCRIPTEN_KEEPALIVE void zuro_pace_faster(double now) {
    run().setPace(run().pace().faster(), now);
}

EMSCRIPTEN_KEEPALIVE void zuro_pace_slower(double now) {
    run().setPace(run().pace().slower(), now);
}

// "1" to "1000" or "max"; false for any other text.
EMSCRIPTEN_KEEPALIVE int zuro_set_pace(const char* text, double now) {
    const auto pace = zuro::Pace::fromText(text);
    if (pace)
        run().setPace(*pace, now);
    return pace.has_value();
}

EMSCRIPTEN_KEEPALIVE void zuro_toggle_pause(double now) {
    run().togglePause(now);
}

EMSCRIPTEN_KEEPALIVE void zuro_step_forward() {
    run().stepForward();
}

EMSCRIPTEN_KEEPALIVE void zuro_step_back() {
    run().stepBack();
}

// The click on "ДА" with the entry field's text.
EMSCRIPTEN_KEEPALIVE void zuro_answer(const char* entry, double now) {
    run().answer(zuro::utf8ToCp1251(entry), now);
}

EMSCRIPTEN_KEEPALIVE void zuro_stop() {
    run().stop();
}

// What the run window shows now, as JSON: the output's change since the last call, the
// input panel, whether ticks are due, the pace, the pause and a failure to box.
EMSCRIPTEN_KEEPALIVE const char* zuro_view() {
    PageWindow& window = run().window();
    std::string json = "{";
    const PageWindow::OutputChange change = window.takeOutputChange();
    appendField(json, "rewritten", jsonBool(change.rewritten));
    appendField(json, "dropped", std::to_string(change.dropped));
    std::string appended = "[";
    for (const std::string_view line : change.appended) {
        if (appended.size() > 1)
            appended += ',';
        appended += jsonText(line);
    }
    appendField(json, "appended", appended + "]");
    appendField(json, "inputVisible", jsonBool(run().cycle().panelShown()));
    appendField(json, "prompt", jsonText(window.inputPrompt()));
    appendField(json, "entry", jsonText(window.entryText()));
    appendField(json, "timer", jsonBool(run().cycle().ticksDue()));
    appendField(json, "paused", jsonBool(run().paused()));
    appendField(json, "pace", jsonUtf8(paceCaption(run().pace())));
    appendField(json, "stepLine", std::to_string(run().stepLine()));
    appendField(json, "failure", jsonUtf8(run().takeFailure()));
    return handBack(json + "}");
}

// The machine view's contents, as JSON.
EMSCRIPTEN_KEEPALIVE const char* zuro_machine() {
    const zuro::RunWatch::Snapshot machine = run().snapshot();
    std::string json = "{";
    appendField(json, "counter", std::to_string(machine.counter));
    appendField(json, "counterLine", jsonText(machine.counterLine));
    appendField(json, "accumulator", std::to_string(machine.accumulator));
    appendField(json, "steps", std::to_string(machine.steps));
    std::string cells = "[";
    for (const auto& [cell, value] : machine.cells)
        cells += (cells.size() > 1 ? ",[" : "[") + std::to_string(cell) + "," +
                 std::to_string(value) + "]";
    appendField(json, "cells", cells + "]");
    appendField(json, "cellsWritten", std::to_string(machine.cellsWritten));
    std::string lines = "[";
    for (const auto& [line, visits] : machine.lines)
        lines += (lines.size() > 1 ? ",[" : "[") + std::to_string(line) + "," +
                 std::to_string(visits) + "]";
    appendField(json, "lines", lines + "]");
    appendField(json, "linesVisited", std::to_string(machine.linesVisited));
    return handBack(json + "}");
}

// The text of the program file the page put at kProgramFile, read as the editor opens a
// file: {"text": ...} or {"failure": ...}.
EMSCRIPTEN_KEEPALIVE const char* zuro_read_program_file() {
    try {
        const std::string text = zuro::readProgramFile(kProgramFile);
        std::string json = "{";
        appendField(json, "text", jsonText(text));
        return handBack(json + "}");
    } catch (const zuro::ZuroError& error) {
        return handBack(failureOnly(zuro::errorBoxText(error.message())));
    }
}

// Writes the editor's text to kProgramFile as the editor saves a program file; the page
// then hands those bytes on. Returns the failure's box text, empty when none.
EMSCRIPTEN_KEEPALIVE const char* zuro_write_program_file(const char* text) {
    try {
        zuro::writeProgramFile(kProgramFile, zuro::utf8ToCp1251(text));
        // The module's file system gives a new file no permissions under its umask; the
        // page reads it back at once.
        ::chmod(kProgramFile, 0644);
        return handBack({});
    } catch (const zuro::ZuroError& error) {
        return handBack(zuro::errorBoxText(error.message()));
    }
}

// The text the error box shows for a failure's message.
EMSCRIPTEN_KEEPALIVE const char* zuro_error_box_text(const char* message) {
    return handBack(zuro::errorBoxText(message));
}

EMSCRIPTEN_KEEPALIVE const char* zuro_program_file_path() {
    return kProgramFile;
}

} // extern "C"
