#pragma once

#include "run_window.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuro {

// A run window without a screen: the program, the input panel, the entry field and the
// timer are plain members, and appended lines go nowhere. The terminal's window builds on
// it and says what becomes of the output.
class HeadlessWindow : public RunWindow {
public:
    HeadlessWindow() = default;
    explicit HeadlessWindow(std::vector<std::string> program) : program_(std::move(program)) {}

    // The lines the next run start loads, as the editor would display them.
    void setProgram(std::vector<std::string> lines) { program_ = std::move(lines); }

    void appendLine(std::string_view) override {}
    void clearOutput() override {}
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
    ScreenPoint editorPosition() const override { return kEditorDesignPlace; }
    void moveTo(ScreenPoint) override {}
    void close() override { timerEnabled_ = false; }

    // The caption of the input panel, the prompt of the latest input request.
    const std::string& prompt() const { return prompt_; }

private:
    std::vector<std::string> program_;
    std::string prompt_;
    std::string entry_;
    bool inputVisible_ = false;
    bool timerEnabled_ = false;
};

} // namespace zuro
