#pragma once

// Stand-ins the editor tests put in place of the dialogs and the error box.

#include "FileDialogs.h"
#include "Unit1.h"
#include "recording_error_box.h"

#include <QStringList>
#include <QTest>

#include <deque>
#include <memory>

// A fresh editor window, shown; with active, also the active window, so that keys go to
// the control with the focus. False when the window did not come up.
inline bool showEditor(std::unique_ptr<TForm1>& form, bool active = false) {
    form = std::make_unique<TForm1>();
    form->show();
    return active ? QTest::qWaitForWindowActive(form.get())
                  : QTest::qWaitForWindowExposed(form.get());
}

// Answers each showing with the next scripted answer; nothing left means cancel.
class ScriptedDialog : public FileDialog {
public:
    std::optional<QString> execute() override {
        ++showings;
        if (answers.empty())
            return std::nullopt;
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> answers;
    int showings = 0;
};
