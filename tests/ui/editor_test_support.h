#pragma once

// The editor as the editor tests make it, and stand-ins for its dialogs.

#include "EditorWindow.h"
#include "FileDialogs.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "TextLabel.h"
#include "recording_error_box.h"
#include "scripted_answers.h"
#include "window_controls.h"

#include <QMetaType>
#include <QTest>

#include <memory>

// A fresh editor window reporting to a recording error box, and its controls.
struct TestEditor {
    RecordingErrorBox errors;
    EditorWindow window{errors};
    EditorControls controls{window};
};

// The editor, shown; with active, also the active window, so that keys go to the control
// with the focus. False when the window did not come up.
inline bool showEditor(std::unique_ptr<TestEditor>& editor, bool active = false) {
    editor = std::make_unique<TestEditor>();
    editor->window.show();
    return active ? QTest::qWaitForWindowActive(&editor->window)
                  : QTest::qWaitForWindowExposed(&editor->window);
}

// A control by its role, for the rows of a test's data table.
using TextLabelRole = TextLabel* EditorControls::*;
using GlyphLabelRole = GlyphLabel* EditorControls::*;
using FrameRole = FrameShape* EditorControls::*;
Q_DECLARE_METATYPE(TextLabelRole)
Q_DECLARE_METATYPE(GlyphLabelRole)
Q_DECLARE_METATYPE(FrameRole)

// Answers each showing with the next scripted answer; nothing left means cancel.
class ScriptedDialog : public FileDialog, public ScriptedAnswers<std::optional<QString>> {
public:
    std::optional<QString> execute() override { return next(); }
};
