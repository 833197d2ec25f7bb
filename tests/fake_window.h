#pragma once

// A run window for tests: it keeps the output area, the input panel, the entry field and
// the timer as plain members, and records every operation the machine and the run cycle
// perform on it, in order, so a test can check both what the window shows and how it got
// there.

#include "cp1251.h"
#include "run_window.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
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

class RecordingWindow : public RunWindow {
public:
    // Every operation, in UTF-8: "append TEXT", "clear", "show PROMPT", "hide",
    // "entry TEXT", "timer on", "timer off", "move LEFT,TOP", "close".
    std::vector<std::string> events;

    std::vector<std::string> output; // the output area's lines, Windows-1251
    bool panelVisible = false;
    std::string prompt; // the panel's caption, Windows-1251
    std::string entry;  // the entry field, Windows-1251
    bool timer = false;
    std::vector<std::string> editor; // the editor's displayed lines, Windows-1251
    ScreenPoint editorAt{347, 260};
    ScreenPoint position{464, 176};
    bool closed = false;
    std::function<void()> onClose; // what the real window's close handler would run

    void setEditor(std::initializer_list<std::string_view> utf8) { editor = cpLines(utf8); }
    std::vector<std::string> outputUtf8() const { return utf8Lines(output); }

    void appendLine(std::string_view line) override {
        output.emplace_back(line);
        events.push_back("append " + cp1251ToUtf8(line));
    }
    void clearOutput() override {
        output.clear();
        events.push_back("clear");
    }
    void showInput(std::string_view caption) override {
        panelVisible = true;
        prompt = caption;
        events.push_back("show " + cp1251ToUtf8(caption));
    }
    void hideInput() override {
        panelVisible = false;
        events.push_back("hide");
    }
    bool inputVisible() const override { return panelVisible; }
    std::string entryText() const override { return entry; }
    void setEntryText(std::string_view text) override {
        entry = text;
        events.push_back("entry " + cp1251ToUtf8(text));
    }
    void setTimerEnabled(bool enabled) override {
        timer = enabled;
        events.push_back(enabled ? "timer on" : "timer off");
    }
    bool timerEnabled() const override { return timer; }
    std::vector<std::string> editorLines() const override { return editor; }
    ScreenPoint editorPosition() const override { return editorAt; }
    void moveTo(ScreenPoint to) override {
        position = to;
        events.push_back("move " + std::to_string(to.left) + "," + std::to_string(to.top));
    }
    void close() override {
        closed = true;
        events.push_back("close");
        if (onClose)
            onClose();
    }
};

} // namespace zuro::testing
