#pragma once

// What the run window tests share: the two windows as start-up makes them, on a machine of
// their own, typing as the keyboard does, and a way to act inside the run window's modal
// loop.

#include "ErrorBox.h"
#include "OutputArea.h"
#include "StartUp.h"
#include "TextAreas.h"
#include "WindowPlaces.h"
#include "recording_error_box.h"
#include "window_controls.h"

#include "machine.h"

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace runtest {

inline const QString kEndMessage = QStringLiteral("ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ");

// Key presses that carry the text, one a character, Return for "\n". QTest::keyClicks
// sends Latin-1 only, and a ЗУРО program is Cyrillic.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        if (character == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

// One machine, zeroed, and the editor, shown, with the hidden run window, as the
// application starts them, reporting to the given box.
struct Windows {
    explicit Windows(ErrorBox& errorBox) : windows(machine, errorBox) {}

    zuro::Machine machine;
    ApplicationWindows windows;
    EditorWindow& editor = windows.editor;
    RunWindowWidget& runWindow = windows.runWindow;
    EditorControls editorControls{editor};
    RunControls run{runWindow};

    void setProgram(const QStringList& lines) {
        editorControls.programText->setPlainText(lines.join(u'\n'));
    }

    QStringList output() const { return run.outputArea->lines(); }
    bool panelShown() const { return run.inputPanel->isVisibleTo(&runWindow); }
    bool timerRunning() const { return run.stepTimer->isActive(); }

    bool waitForState(zuro::RunState state, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return runWindow.runState() == state; }, timeoutMs);
    }

    // Runs `inside` within the run window's modal loop, which `open` enters, and closes the
    // window afterwards if `inside` left it open (a failed check returns early), so that
    // the loop ends and the test goes on. True when `inside` ran and the loop returned.
    bool whileShown(const std::function<void()>& open, const std::function<void()>& inside) {
        bool ran = false;
        {
            QObject scope; // a call still pending when `open` returns is dropped with it
            QTimer::singleShot(0, &scope, [&] {
                ran = true;
                inside();
                if (runWindow.isVisible())
                    runWindow.close();
            });
            open();
        }
        return ran && !runWindow.isVisible();
    }

    bool whileRunning(const std::function<void()>& inside) {
        return whileShown([this] { runWindow.showModal(editor.editorLines()); }, inside);
    }

    // The same with the window opened by a click on "ЗАПУСК", which returns once the run
    // window has been closed.
    bool whileRunFromEditor(const std::function<void()>& inside) {
        return whileShown([this] { QTest::mouseClick(editorControls.runLabel, Qt::LeftButton); },
                          inside);
    }

    // A click on the output area's text.
    void clickOutput() {
        QTest::mouseClick(run.outputArea->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    }

    void clickYes() { QTest::mouseClick(run.yesLabel, Qt::LeftButton); }
};

} // namespace runtest
