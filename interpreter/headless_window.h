#pragma once

#include "run_window.h"

#include <string>
#include <string_view>

namespace zuro {

// A run window without a screen: the entry field and the panel's caption are plain
// members, and appended lines go nowhere. The terminal's window builds on it and says what
// becomes of the output.
class HeadlessWindow : public RunWindow {
public:
    void appendLine(std::string_view) override {}
    void clearOutput() override {}
    void showInput(std::string_view prompt) override { prompt_ = prompt; }
    void hideInput() override {}
    std::string entryText() const override { return entry_; }
    void setEntryText(std::string_view text) override { entry_ = text; }

    // The caption of the input panel, the prompt of the latest input request.
    const std::string& prompt() const { return prompt_; }

private:
    std::string prompt_;
    std::string entry_;
};

} // namespace zuro
