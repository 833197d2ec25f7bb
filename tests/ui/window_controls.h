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

struct RunControls {
    explicit RunControls(const RunWindowWidget& window)
        : frameTop(window.frameTop_), frameRight(window.frameRight_),
          frameBottom(window.frameBottom_), frameLeft(window.frameLeft_),
          outputArea(window.outputArea_), inputPanel(window.inputPanel_),
          answerField(window.answerField_), yesLabel(window.yesLabel_),
          stepTimer(window.stepTimer_), cornerNote(window.cornerNote_),
          machineView(window.machineView_) {}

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
};
