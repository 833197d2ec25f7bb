#pragma once

#include "run_window.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuro {

// Standard output could not be written (a full disk, a closed descriptor).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run window of a terminal: appended lines go to standard output as UTF-8, or, with
// --final, are kept as the output area holds them and printed when the run is over.
class TerminalWindow : public RunWindow {
public:
    TerminalWindow(std::FILE* output, bool final) : output_(output), final_(final) {}

    void setProgram(std::vector<std::string> lines) { program_ = std::move(lines); }

    // While the tick checks for the end, an appended line is the end message, which the
    // streaming mode leaves out.
    void setEndCheck(bool active) { endCheck_ = active; }

    // Prints the output area's lines (--final).
    void printOutputArea();

    void appendLine(std::string_view line) override;
    void clearOutput() override { outputArea_.clear(); }
    void showInput(std::string_view prompt) override {
        prompt_ = prompt;
        inputVisible_ = true;
    }
    void hideInput() override { inputVisible_ = false; }
    bool inputVisible() const override { return inputVisible_; }
    std::string entryText() const override { return entry_; }
    void setEntryText(std::string_view text) override { entry_ = text; }
    void setTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
    bool timerEnabled() const override { return timerEnabled_; }
    std::vector<std::string> editorLines() const override { return program_; }
    ScreenPoint editorPosition() const override { return {347, 260}; }
    void moveTo(ScreenPoint) override {}
    void close() override { timerEnabled_ = false; }

    const std::string& prompt() const { return prompt_; }

private:
    void write(std::string_view utf8Line);

    std::FILE* output_;
    bool final_;
    bool endCheck_ = false;
    std::vector<std::string> program_;
    std::vector<std::string> outputArea_;
    std::string prompt_;
    std::string entry_;
    bool inputVisible_ = false;
    bool timerEnabled_ = false;
};

} // namespace zuro
