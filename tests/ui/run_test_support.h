#pragma once

// What the run window tests share: the two windows as start-up makes them, a recording
// error box, typing as the keyboard does, and a way to act inside the run window's modal
// loop.

#include "ErrorBox.h"
#include "OutputArea.h"
#include "StartUp.h"
#include "TextAreas.h"
#include "Unit1.h"
#include "Unit2.h"
#include "recording_error_box.h"

#include "machine.h"

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace runtest {

inline const QString kEndMessage = QStringLiteral("ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ");

// The error box of the windows createWindows() makes.
inline RecordingErrorBox errorBox;

// The editor, shown, and the hidden run window, as the application starts them, with the
// error box recording; for a test class's initTestCase and cleanupTestCase.
inline void createWindows() {
    startApplication();
    setErrorBox(&errorBox);
}

inline void destroyWindows() {
    setErrorBox(nullptr);
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
}

inline void setProgram(const QStringList& lines) {
    Form1->Memo1->setPlainText(lines.join(u'\n'));
}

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

inline QStringList output() {
    return Form2->Memo1->lines();
}

inline bool waitForState(zuro::RunState state, int timeoutMs = 5000) {
    return QTest::qWaitFor([state] { return Form2->runState() == state; }, timeoutMs);
}

// Runs `inside` within the run window's modal loop, which `open` enters, and closes the
// window afterwards if `inside` left it open (a failed check returns early), so that the
// loop ends and the test goes on. True when `inside` ran and the loop returned.
inline bool whileShown(const std::function<void()>& open, const std::function<void()>& inside) {
    bool ran = false;
    {
        QObject scope; // a call still pending when `open` returns is dropped with it
        QTimer::singleShot(0, &scope, [&] {
            ran = true;
            inside();
            if (Form2->isVisible())
                Form2->close();
        });
        open();
    }
    return ran && !Form2->isVisible();
}

inline bool whileRunning(const std::function<void()>& inside) {
    return whileShown([] { Form2->ShowModal(); }, inside);
}

// A click on the output area's text.
inline void clickOutput() {
    QTest::mouseClick(Form2->Memo1->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
}

} // namespace runtest
