// Keyboard input of the editor: where the focus is and goes, and the characters the text
// area takes.

#include "editor_test_support.h"

#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace {

// Types the text into whatever has the focus, one key press per character (a surrogate
// pair is one character), as the keyboard does.
void type(const QString& text) {
    // A surrogate pair is two QChars, so i moves on by length: for "a", a pair and "b" (size 4) it
    // takes 0, 1 and 3, and three keys are sent. A high surrogate that ends the text goes alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // With a null widget QTest finds the focused one itself, so a misplaced focus puts the
        // text in the wrong place. The character travels in the event's text, not in the key code.
        QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), Qt::Key_unknown,
                            text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// QTest takes a null point as the widget's centre, so an explicit QPoint(0, 0) would click there
// too.
void click(QWidget* target, QPoint at = QPoint()) {
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, so text and focus do not carry
// over.
class EditorInputTest : public QObject {
    Q_OBJECT

private slots:
    // The window must be active, not just shown: otherwise Qt reports no focus widget. A failure
    // here skips the test itself.
    void init() { QVERIFY(showEditor(editor_, true)); }
    // Keeps two editors from existing at once: showEditor builds the new one before it lets go of
    // the old.
    void cleanup() { editor_.reset(); }

    void typedProgramFillsLineOne();
    void tabMovesTheFocus();
    void keysReachTheEditorBehindTheMovePanel();
    void keysNeverReachTheProgramBehindTheViewer();
    void editorTakesTheFocusBackWhenTheWindowIsActivated();
    void charactersWithoutWindows1251FormBecomeQuestionMarks_data();
    void charactersWithoutWindows1251FormBecomeQuestionMarks();

private:
    QWidget* focus() const { return QApplication::focusWidget(); }

    std::unique_ptr<TestEditor> editor_;
};

void EditorInputTest::typedProgramFillsLineOne() {
    QCOMPARE(focus(), editor_->controls.programText);
    type(u"ЗАГ 2"_qs);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    type(u"ВЫВ"_qs);
    // A fresh program's text is a single line break and typing goes in before it, hence the
    // closing \n. editorLines does not count the emptiness after that break.
    QCOMPARE(editor_->controls.programText->text(), u"ЗАГ 2\nВЫВ\n"_qs);
    QCOMPARE(editor_->window.editorLines().size(), 2u);
}

void EditorInputTest::tabMovesTheFocus() {
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    QCOMPARE(editor_->controls.programText->text(), u"\n"_qs); // no tab character entered
    QCOMPARE(focus(), editor_->controls.programText);          // nothing else to go to
    editor_->controls.viewer->show();
    QCOMPARE(focus(), editor_->controls.viewer); // shown, it takes the focus
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    QCOMPARE(focus(), editor_->controls.programText);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    QCOMPARE(focus(), editor_->controls.viewer);
}

void EditorInputTest::keysReachTheEditorBehindTheMovePanel() {
    click(editor_->controls.moveLabel);
    QVERIFY(editor_->controls.movePanel->isVisible());
    click(editor_->controls.movePanel, QPoint(20, 20));
    // Aimed at the middle of the glyph's box, not of the widget. Neither this click nor the one on
    // the panel may take the focus from the program.
    click(editor_->controls.downArrow, editor_->controls.downArrow->glyphBox().center().toPoint());
    QCOMPARE(focus(), editor_->controls.programText);
    type(u"НОН"_qs);
    QCOMPARE(editor_->controls.programText->text(), u"НОН\n"_qs);
}

// Typing while the viewer shows changes nothing behind it: «ВЫВ» once became «ВЫВЖЖЖ».
void EditorInputTest::keysNeverReachTheProgramBehindTheViewer() {
    // This replaces the fresh text's line break too, so the text expected below has none. It also
    // puts the cursor at the start; moving it to the end lets the last typed character land after
    // ВЫВ.
    editor_->controls.programText->setPlainText(u"ВЫВ"_qs);
    editor_->controls.programText->moveCursor(QTextCursor::End);
    QTest::mouseClick(editor_->controls.aboutLabel, Qt::LeftButton);
    QVERIFY(editor_->controls.viewer->isVisible());
    const QString about = editor_->controls.viewer->toPlainText();
    type(u"ЖЖЖ"_qs);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
    QCOMPARE(editor_->controls.programText->text(), u"ВЫВ"_qs);
    QCOMPARE(editor_->controls.viewer->toPlainText(), about);

    // Press and release are sent apart to look at the focus in between. They go to the viewport,
    // which gets a scroll area's mouse events.
    QTest::mousePress(editor_->controls.viewer->viewport(), Qt::LeftButton);
    QCOMPARE(focus(), editor_->controls.viewer);
    QTest::mouseRelease(editor_->controls.viewer->viewport(), Qt::LeftButton);
    QVERIFY(!editor_->controls.viewer->isVisible());
    // Closed, the viewer gives the keyboard back to the program, where it was left.
    QCOMPARE(focus(), editor_->controls.programText);
    type(u"c"_qs);
    QCOMPARE(editor_->controls.programText->text(), u"ВЫВc"_qs);
}

void EditorInputTest::editorTakesTheFocusBackWhenTheWindowIsActivated() {
    // Qt gives a reactivated window's focus back to the widget that had it, so if the program text
    // kept it, the last check would pass without the editor doing anything.
    editor_->window.setFocus(); // no control holds the focus
    QCOMPARE(focus(), &editor_->window);

    // Away to another window (a dialog, a run, another application) and back.
    QWidget other;
    other.setGeometry(0, 0, 100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    editor_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor_->window));
    QCOMPARE(focus(), editor_->controls.programText);
}

void EditorInputTest::charactersWithoutWindows1251FormBecomeQuestionMarks_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("taken");
    // Six rows for each of three ways, plus the pasted one below, make 19.
    for (const QString& way : {u"typed"_qs, u"pasted"_qs, u"input method"_qs}) {
        const QByteArray prefix = way.toLatin1() + ": ";
        QTest::newRow(prefix + "Russian and ASCII")
            << way << u"ПСТ Ёж, ё №1!"_qs << u"ПСТ Ёж, ё №1!"_qs;
        QTest::newRow(prefix + "Windows-1251 symbols") << way << u"€‰«»–—™§"_qs << u"€‰«»–—™§"_qs;
        QTest::newRow(prefix + "Chinese") << way << u"ПСТ 日本"_qs << u"ПСТ ??"_qs;
        QTest::newRow(prefix + "accented Latin") << way << u"café"_qs << u"caf?"_qs;
        QTest::newRow(prefix + "a surrogate pair is one character")
            << way << u"a\U0001F600b"_qs << u"a?b"_qs;
        QTest::newRow(prefix + "Greek and a question mark") << way << u"?λ?"_qs << u"???"_qs;
    }
    // Both \r\n and \n come out as one \n; line breaks do not turn into question marks.
    QTest::newRow("pasted: several lines")
        << u"pasted"_qs << u"ЗАГ 1\r\nПСТ ∑\nВЫВ"_qs << u"ЗАГ 1\nПСТ ?\nВЫВ"_qs;
}

void EditorInputTest::charactersWithoutWindows1251FormBecomeQuestionMarks() {
    QFETCH(QString, way);
    QFETCH(QString, entered);
    QFETCH(QString, taken);
    if (way == u"typed"_qs) {
        type(entered);
    } else if (way == u"pasted"_qs) {
        QGuiApplication::clipboard()->setText(entered);
        editor_->controls.programText->paste();
    } else {
        QInputMethodEvent event;
        // The commit string is an input method's finished text, which arrives whole in one event
        // without key presses.
        event.setCommitString(entered);
        QApplication::sendEvent(editor_->controls.programText, &event);
    }
    QCOMPARE(editor_->controls.programText->text(), taken + u"\n"_qs);
}

QTEST_MAIN(EditorInputTest)
#include "editor_input_test.moc"
