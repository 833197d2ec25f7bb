#pragma once

// The one run window of the tests, the fuzzers and the benchmarks: it keeps the output
// area, the input panel and the entry field as plain members, and records every operation
// the machine and the run cycle perform on it, in order, so a test can check both what the
// window shows and how it got there. It also holds the lines a test runs, as the editor
// would display them. A benchmark or the allocation test
// turns the record and the output off, and the window then costs nothing per step.

#include "cp1251.h"
#include "run_history.h"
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

// On the window interface it is given: RestorableWindow, or one that builds on it.
template <typename Window> class RecordingWindowOf : public Window {
public:
    RecordingWindowOf() = default;
    explicit RecordingWindowOf(std::vector<std::string> program) : editor(std::move(program)) {}

    // Every operation, in UTF-8: "append TEXT", "end", "clear", "show PROMPT", "hide",
    // "entry TEXT", and for a step back "remove" and "restore COUNT".
    std::vector<std::string> events;
    bool recording = true;

    std::vector<std::string> output; // the output area's lines, Windows-1251
    bool keepingOutput = true;       // when false, appended lines are only counted
    std::size_t appendedLines = 0;

    bool panelVisible = false;       // as shown and hidden, to compare with the cycle's state
    std::string prompt;              // the panel's caption, Windows-1251
    std::string entry;               // the entry field, Windows-1251
    std::vector<std::string> editor; // the lines to run, Windows-1251

    void setEditor(std::initializer_list<std::string_view> utf8) { editor = cpLines(utf8); }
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
    std::string entryText() const override { return entry; }
    void setEntryText(std::string_view text) override {
        entry = text;
        record("entry ", text);
    }
    std::vector<std::string> outputLines() const override { return output; }
    void removeLastLine() override {
        if (!output.empty())
            output.pop_back();
        record("remove");
    }
    void restoreOutput(std::vector<std::string> lines) override {
        record("restore " + std::to_string(lines.size()));
        output = std::move(lines);
    }
    std::string inputPrompt() const override { return prompt; }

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

using RecordingWindow = RecordingWindowOf<RestorableWindow>;

// Neither records nor keeps the output, so it costs a step nothing: for the benchmarks and
// for counting allocations.
struct QuietWindow : RecordingWindow {
    explicit QuietWindow(std::vector<std::string> program = {})
        : RecordingWindow(std::move(program)) {
        recording = false;
        keepingOutput = false;
        // The caption's room is made beforehand, so a prompt stored costs nothing either.
        prompt.reserve(1024);
    }
};

} // namespace zuro::testing
