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

// The child of that type and object name; a missing one ends the test binary with its name,
// as no test can go on without it.
template <typename Control> Control* namedChild(const QObject& window, const char* name) {
    Control* control = window.findChild<Control*>(QLatin1String(name));
    if (!control)
        qFatal("%s has no %s", qPrintable(window.objectName()), name);
    return control;
}

// The editor's controls, found by the object names its layout gives them.
struct EditorControls {
    explicit EditorControls(const EditorWindow& window)
        : openLabel(namedChild<TextLabel>(window, "Label1")),
          closeLabel(namedChild<TextLabel>(window, "Label2")),
          saveLabel(namedChild<TextLabel>(window, "Label3")),
          helpLabel(namedChild<TextLabel>(window, "Label4")),
          aboutLabel(namedChild<TextLabel>(window, "Label5")),
          newLabel(namedChild<TextLabel>(window, "Label6")),
          runLabel(namedChild<TextLabel>(window, "Label7")),
          moveLabel(namedChild<TextLabel>(window, "Label8")),
          frameLeft(namedChild<FrameShape>(window, "Shape1")),
          frameTop(namedChild<FrameShape>(window, "Shape2")),
          frameBottom(namedChild<FrameShape>(window, "Shape3")),
          frameRight(namedChild<FrameShape>(window, "Shape4")),
          programText(namedChild<EditorTextArea>(window, "Memo1")),
          movePanel(namedChild<QWidget>(window, "Panel1")),
          upArrow(namedChild<GlyphLabel>(window, "Label9")),
          rightArrow(namedChild<GlyphLabel>(window, "Label10")),
          leftArrow(namedChild<GlyphLabel>(window, "Label11")),
          downArrow(namedChild<GlyphLabel>(window, "Label12")),
          checkMark(namedChild<GlyphLabel>(window, "Label13")),
          viewer(namedChild<ViewerTextArea>(window, "Memo2")) {}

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
