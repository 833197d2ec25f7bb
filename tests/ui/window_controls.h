#pragma once

// The controls of the two windows by role, as the window tests and benchmarks reach them.

#include "CornerNote.h"
#include "EditorWindow.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "InputPanel.h"
#include "MachineView.h"
#include "OutputArea.h"
#include "RunWindowWidget.h"
#include "TextAreas.h"
#include "TextLabel.h"

#include <QLineEdit>
#include <QTimer>

struct EditorControls {
    explicit EditorControls(const EditorWindow& window)
        : openLabel(window.openLabel_), closeLabel(window.closeLabel_),
          saveLabel(window.saveLabel_), helpLabel(window.helpLabel_),
          aboutLabel(window.aboutLabel_), newLabel(window.newLabel_), runLabel(window.runLabel_),
          moveLabel(window.moveLabel_), frameLeft(window.frameLeft_), frameTop(window.frameTop_),
          frameBottom(window.frameBottom_), frameRight(window.frameRight_),
          programText(window.programText_), movePanel(window.movePanel_), upArrow(window.upArrow_),
          rightArrow(window.rightArrow_), leftArrow(window.leftArrow_),
          downArrow(window.downArrow_), checkMark(window.checkMark_), viewer(window.viewer_) {}

    TextLabel* openLabel;
    TextLabel* closeLabel;
    TextLabel* saveLabel;
    TextLabel* helpLabel;
    TextLabel* aboutLabel;
    TextLabel* newLabel;
    TextLabel* runLabel;
    TextLabel* moveLabel;
    FrameShape* frameLeft;
    FrameShape* frameTop;
    FrameShape* frameBottom;
    FrameShape* frameRight;
    EditorTextArea* programText;
    QWidget* movePanel;
    GlyphLabel* upArrow;
    GlyphLabel* rightArrow;
    GlyphLabel* leftArrow;
    GlyphLabel* downArrow;
    GlyphLabel* checkMark;
    ViewerTextArea* viewer;
};

// Found by the object names the run window's layout gives its controls.
struct RunControls {
    explicit RunControls(const RunWindowWidget& window)
        : frameTop(child<FrameShape>(window, "Shape1")),
          frameRight(child<FrameShape>(window, "Shape2")),
          frameBottom(child<FrameShape>(window, "Shape3")),
          frameLeft(child<FrameShape>(window, "Shape4")),
          outputArea(child<OutputArea>(window, "Memo1")),
          inputPanel(child<InputPanel>(window, "Panel1")),
          answerField(child<QLineEdit>(window, "Edit1")),
          yesLabel(child<TextLabel>(window, "Label1")), stepTimer(child<QTimer>(window, "Timer1")),
          cornerNote(child<CornerNote>(window, "CornerNote")),
          machineView(child<MachineView>(window, "MachineView")) {}

    FrameShape* frameTop;
    FrameShape* frameRight;
    FrameShape* frameBottom;
    FrameShape* frameLeft;
    OutputArea* outputArea;
    InputPanel* inputPanel;
    QLineEdit* answerField;
    TextLabel* yesLabel;
    QTimer* stepTimer;
    CornerNote* cornerNote;
    MachineView* machineView;

private:
    // A control the window must have; a missing one stops the test at once.
    template <typename Control> static Control* child(const QObject& window, const char* name) {
        auto* control = window.findChild<Control*>(QLatin1String(name));
        if (!control)
            qFatal("the run window has no %s", name);
        return control;
    }
};
