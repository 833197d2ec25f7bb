#pragma once

// The run windows of the tests, the fuzzers and the benchmarks. RecordingWindow hears what
// the machine and the run cycle do to the output, in order, so a test can check how the
// run's output got where it is; ShownOutput is a view's copy of the run's output, brought
// up to date from RunOutput as a real view does. A benchmark or the allocation test turns
// the record off, and the window then costs nothing per step.

#include "cp1251.h"
#include "run_output.h"
#include "run_window.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuro::testing {

// Windows-1251 bytes of a text written in UTF-8 source.
inline std::string cp(std::string_view utf8) {
    return utf8ToCp1251(utf8);
}

inline std::vector<std::string> cpLines(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> lines;
    for (const std::string_view line : utf8)
        lines.push_back(cp(line));
    return lines;
}

inline std::vector<std::string> utf8Lines(const std::vector<std::string>& cp1251) {
    std::vector<std::string> lines;
    for (const std::string& line : cp1251)
        lines.push_back(cp1251ToUtf8(line));
    return lines;
}

// The lines a test runs, as the editor would display them (Windows-1251).
struct EditorLines {
    EditorLines() = default;
    explicit EditorLines(std::vector<std::string> program) : editor(std::move(program)) {}
    std::vector<std::string> editor;
    void setEditor(std::initializer_list<std::string_view> utf8) { editor = cpLines(utf8); }
};

// Hears every change, in order, and keeps what it heard of the output area and the panel:
// the run's output itself is the cycle's (RunCycle::output()), and only that one a step
// back puts back.
class RecordingWindow : public RunWindow, public EditorLines {
public:
    RecordingWindow() = default;
    explicit RecordingWindow(std::vector<std::string> program) : EditorLines(std::move(program)) {}

    // Every change, in UTF-8: "append TEXT", "end", "clear", "show PROMPT", "hide".
    std::vector<std::string> events;
    bool recording = true;

    std::vector<std::string> output; // the lines heard since the latest clear, Windows-1251
    bool keepingOutput = true;       // when false, appended lines are only counted
    std::size_t appendedLines = 0;

    bool panelVisible = false; // as shown and hidden, to compare with the cycle's state
    std::string prompt;        // the panel's caption, Windows-1251

    std::vector<std::string> outputUtf8() const { return utf8Lines(output); }

    void appendLine(std::string_view line) override {
        keep(line);
        record("append ", line);
    }
    void appendEndMessage() override {
        keep(kEndMessage.view());
        record("end");
    }
    void clearOutput() override {
        output.clear();
        record("clear");
    }
    void showInput(std::string_view caption) override {
        panelVisible = true;
        prompt = caption;
        record("show ", caption);
    }
    void hideInput() override {
        panelVisible = false;
        record("hide");
    }

private:
    void keep(std::string_view line) {
        ++appendedLines;
        if (keepingOutput)
            output.emplace_back(line);
    }
    void record(std::string_view what, std::string_view cp1251Text = {}) {
        if (recording)
            events.push_back(std::string(what) + cp1251ToUtf8(cp1251Text));
    }
};

// Neither records nor keeps the output, so it costs a step nothing: for the benchmarks and
// for counting allocations. The run it is given to keeps no lines either.
struct QuietWindow : RecordingWindow {
    explicit QuietWindow(std::vector<std::string> program = {})
        : RecordingWindow(std::move(program)) {
        recording = false;
        keepingOutput = false;
        // The caption's room is made beforehand, so a prompt heard costs nothing either.
        prompt.reserve(1024);
    }
};

// What a view shows of the run's output, brought up to date by render() as the run window
// brings itself: from the changes since its latest look, in one edit. `events` notes each
// change of the entry ("entry TEXT") and each line it saw come ("append TEXT"), in UTF-8.
struct ShownOutput : EditorLines {
    std::vector<std::string> output; // Windows-1251
    bool panelVisible = false;
    std::string prompt;
    std::string entry;
    std::vector<std::string> events;
    std::size_t renders = 0;

    std::vector<std::string> outputUtf8() const { return utf8Lines(output); }

    void render(const RunOutput& run) {
        ++renders;
        const RunOutput::Change change = run.since(mark_);
        if (change.rewritten)
            output.clear();
        output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(change.dropped));
        for (auto line = run.lines().begin() + static_cast<std::ptrdiff_t>(change.firstNew);
             line != run.lines().end(); ++line) {
            output.push_back(*line);
            if (!change.rewritten)
                events.push_back("append " + cp1251ToUtf8(*line));
        }
        mark_ = run.mark();
        if (run.entry() != entry)
            events.push_back("entry " + cp1251ToUtf8(run.entry()));
        panelVisible = run.panelShown();
        prompt = run.prompt();
        entry = run.entry();
    }

private:
    RunOutput::Mark mark_;
};

} // namespace zuro::testing
