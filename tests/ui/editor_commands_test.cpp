// The editor's commands as clicks: the click rule of the labels and the viewer, the move
// panel and its arrows, "СОЗДАТЬ" and "ЗАКРЫТЬ".

#include "editor_test_support.h"

#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"

#include <QAction>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// What the mouse does on a control, in its coordinates.
enum class Mouse { Press, Release, DoubleClick };
// One entry of a scripted gesture; a list of these is what the data rows carry and what perform()
// replays in order.
struct MouseStep {
    Mouse action;
    QPoint at; // a null point is the control's middle
};
using MouseSteps = QList<MouseStep>;

// Replays the steps on one fixed target. A release at a point outside its rectangle therefore
// still goes to the control that got the press, as it does while a real mouse button is held.
void perform(QWidget* target, const MouseSteps& steps, Qt::MouseButton button = Qt::LeftButton) {
    for (const MouseStep& step : steps) {
        // QPoint::isNull() is also true for an explicit (0, 0), so the top-left pixel cannot be
        // asked for; rows that want a corner use (1, 1).
        const QPoint at = step.at.isNull() ? target->rect().center() : step.at;
        switch (step.action) {
        case Mouse::Press:
            QTest::mousePress(target, button, {}, at);
            break;
        case Mouse::Release:
            QTest::mouseRelease(target, button, {}, at);
            break;
        case Mouse::DoubleClick:
            QTest::mouseDClick(target, button, {}, at);
            break;
        }
    }
}

// A click as the system delivers it: press and release.
const MouseSteps kClick = {{Mouse::Press, {}}, {Mouse::Release, {}}};
// A double click as the system delivers it: press, release, double-click, release.
const MouseSteps kDoubleClick = {
    {Mouse::Press, {}}, {Mouse::Release, {}}, {Mouse::DoubleClick, {}}, {Mouse::Release, {}}};

// Joins the steps end to end: repeated(kDoubleClick, 2) is eight steps. A count of zero gives an
// empty list, which perform() ignores.
MouseSteps repeated(const MouseSteps& steps, int times) {
    MouseSteps all;
    for (int i = 0; i < times; ++i)
        all += steps;
    return all;
}

// Where an arrow is drawn, in its label's coordinates: the pointer is over the glyph.
QPoint onGlyph(const GlyphLabel* label) {
    // The box has fractional coordinates; toPoint() rounds its centre to the whole pixel a mouse
    // event needs.
    return label->glyphBox().center().toPoint();
}

} // namespace

// Lets the test tables store step lists as column values, which addColumn() and QFETCH need. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(MouseSteps)

class EditorCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so no row sees the
    // window position, panel or text left by another.
    void init() { QVERIFY(showEditor(editor_)); }
    // The texts are copied first because they live in the editor, and the editor goes before the
    // comparison because a failing QCOMPARE returns at once. A test that expects an error must
    // clear the list itself, or it fails here.
    void cleanup() {
        const QStringList failures = editor_->errors.texts;
        editor_.reset();
        QCOMPARE(failures, QStringList());
    }

    // Qt Test pairs a slot with its table by name: X_data() fills the rows and X() runs once for
    // each. Renaming one without the other breaks the pair.
    void clickRule_data();
    void clickRule();
    void arrowsMoveTheWindow_data();
    void arrowsMoveTheWindow();
    void doubleClicksCountOnce_data();
    void doubleClicksCountOnce();
    void checkMarkHidesThePanelAndTheCommandsReactAgain();
    void createClearsTheText();
    void closeClosesTheWindow();
    void closeKeyClosesTheWindow();
    void viewerClickRule_data();
    void viewerClickRule();
    void viewerScrollBarOnlyScrolls();
    void labelAndKeyTriggerOneAction_data();
    void labelAndKeyTriggerOneAction();
    void clickAreaIsTheLabelsRectangle_data();
    void clickAreaIsTheLabelsRectangle();
    void aFailingCommandIsReportedOnce_data();
    void aFailingCommandIsReportedOnce();

private:
    std::unique_ptr<TestEditor> editor_;
};

void EditorCommandsTest::clickRule_data() {
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<bool>("reacts");
    // Left of the label, since x is negative, but within its height, so only the horizontal bound
    // is tested.
    const QPoint outside(-3, 5);
    QTest::newRow("press and release inside") << kClick << true;
    // The label under test is 93 by 24 px, so its last pixel is (92, 23) and (90, 22) is just
    // inside. Press and release may be far apart as long as both are inside.
    QTest::newRow("release at the far corner, still inside")
        << MouseSteps{{Mouse::Press, {1, 1}}, {Mouse::Release, {90, 22}}} << true;
    QTest::newRow("release outside")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, outside}} << false;
    // With a height of 24 px the last row is y = 23; y = 30 is below it while x = 20 is still
    // within the width.
    QTest::newRow("release below")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, {20, 30}}} << false;
    QTest::newRow("release without a press") << MouseSteps{{Mouse::Release, {}}} << false;
    QTest::newRow("press only") << MouseSteps{{Mouse::Press, {}}} << false;
}

void EditorCommandsTest::clickRule() {
    // "ДВИГАТЬ" shows the move panel, which is easy to see.
    QFETCH(MouseSteps, steps);
    QFETCH(bool, reacts);
    perform(editor_->controls.moveLabel, steps);
    QCOMPARE(editor_->controls.movePanel->isVisible(), reacts);

    // Rows that react have left the panel open, so it is hidden before the right button is tried;
    // otherwise the last check would fail for the wrong reason.
    editor_->controls.movePanel->hide();
    perform(editor_->controls.moveLabel, kClick, Qt::RightButton);
    QVERIFY(!editor_->controls.movePanel->isVisible());
}

// The arrow column holds pointers to members of EditorControls, because the controls themselves do
// not exist until init() has run. Screen y grows downwards, so "up" is a negative move.
void EditorCommandsTest::arrowsMoveTheWindow_data() {
    QTest::addColumn<GlyphLabelRole>("arrow");
    QTest::addColumn<QPoint>("move");
    QTest::newRow("up") << &EditorControls::upArrow << QPoint(0, -30);
    QTest::newRow("right") << &EditorControls::rightArrow << QPoint(30, 0);
    QTest::newRow("left") << &EditorControls::leftArrow << QPoint(-30, 0);
    QTest::newRow("down") << &EditorControls::downArrow << QPoint(0, 30);
}

void EditorCommandsTest::arrowsMoveTheWindow() {
    QFETCH(GlyphLabelRole, arrow);
    QFETCH(QPoint, move);
    perform(editor_->controls.moveLabel, kClick);
    GlyphLabel* label = editor_->controls.*arrow;
    // Read after the panel is opened, so the checks below measure the arrow clicks alone.
    const QPoint start = editor_->window.pos();
    perform(label, {{Mouse::Press, onGlyph(label)}, {Mouse::Release, onGlyph(label)}});
    QCOMPARE(editor_->window.pos(), start + move);
    perform(label, {{Mouse::Press, onGlyph(label)}, {Mouse::Release, onGlyph(label)}});
    // The second click must add to the first: for "up" the window is now 60 px above its start.
    QCOMPARE(editor_->window.pos(), start + 2 * move);
    QVERIFY(
        editor_->controls.movePanel->isVisible()); // so the window can be moved in several steps
    // The label's rectangle is its click area, also away from the drawn arrow.
    perform(label, {{Mouse::Press, {1, 1}}, {Mouse::Release, {1, 1}}});
    // Third step of the same size, 90 px in total for "up". The click was at (1, 1) because (0, 0)
    // would have meant the middle.
    QCOMPARE(editor_->window.pos(), start + 3 * move);
}

// One step is 30 px, so the expected distance divided by 30 is the number of reactions. A double
// click holds two press-like events but must count once: two double clicks give 60, while four
// separate clicks give 120.
void EditorCommandsTest::doubleClicksCountOnce_data() {
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<int>("moved");
    QTest::newRow("one double click: 30") << kDoubleClick << 30;
    QTest::newRow("four quick clicks: 60") << repeated(kDoubleClick, 2) << 60;
    QTest::newRow("four slow clicks: 120") << repeated(kClick, 4) << 120;
    QTest::newRow("a click, then a double click: 60") << (kClick + kDoubleClick) << 60;
}

void EditorCommandsTest::doubleClicksCountOnce() {
    QFETCH(MouseSteps, steps);
    QFETCH(int, moved);
    perform(editor_->controls.moveLabel, kClick);
    const int top = editor_->window.y();
    perform(editor_->controls.upArrow, steps);
    // Moving up lowers y, so the start minus the end is positive. From y = 260 the longest row
    // ends at 140, still below the screen's top edge.
    QCOMPARE(top - editor_->window.y(), moved);
}

void EditorCommandsTest::checkMarkHidesThePanelAndTheCommandsReactAgain() {
    perform(editor_->controls.moveLabel, kClick);
    QVERIFY(editor_->controls.movePanel->isVisible());
    perform(editor_->controls.checkMark, kClick);
    QVERIFY(!editor_->controls.movePanel->isVisible());
    // The position the editor starts at: neither opening the panel nor confirming it moves the
    // window.
    QCOMPARE(editor_->window.pos(), QPoint(347, 260));
    // The panel is hidden, not used up: the same label must bring it back.
    perform(editor_->controls.moveLabel, kClick);
    QVERIFY(editor_->controls.movePanel->isVisible());
}

void EditorCommandsTest::createClearsTheText() {
    editor_->controls.programText->setPlainText(u"ЗАГ 1\nВЫВ\n"_qs);
    perform(editor_->controls.newLabel, kClick);
    QCOMPARE(editor_->controls.programText->text(), QString());
    // A cleared editor has no lines at all, which differs from a list holding one empty line.
    QCOMPARE(editor_->window.editorLines(), std::vector<std::string>{});
}

// The text is changed first to show that it does not hold up the closing: the window must be gone
// right after the click.
void EditorCommandsTest::closeClosesTheWindow() {
    editor_->controls.programText->setPlainText(u"unsaved"_qs);
    perform(editor_->controls.closeLabel, kClick);
    QVERIFY(!editor_->window.isVisible());
}

void EditorCommandsTest::closeKeyClosesTheWindow() {
    editor_->controls.programText->setPlainText(u"unsaved"_qs);
    // Sent to the text field, not the window, so the shortcut has to work while the user is
    // typing.
    QTest::keyClick(editor_->controls.programText, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!editor_->window.isVisible());
}

void EditorCommandsTest::viewerClickRule_data() {
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<bool>("hides");
    QTest::newRow("click") << kClick << true;
    QTest::newRow("release outside")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, {-4, 40}}} << false;
    // The first release already hides the viewer; the remaining double-click and release must not
    // bring it back.
    QTest::newRow("double click: hidden by its first click") << kDoubleClick << true;
}

void EditorCommandsTest::viewerClickRule() {
    QFETCH(MouseSteps, steps);
    QFETCH(bool, hides);
    // Filled and shown directly, so the rule is tested without a help file or the command that
    // loads one.
    editor_->controls.viewer->setPlainText(u"СПРАВКА"_qs);
    editor_->controls.viewer->show();
    // In a scroll area the mouse events over the text go to the viewport, not to the outer widget.
    perform(editor_->controls.viewer->viewport(), steps);
    QCOMPARE(editor_->controls.viewer->isVisible(), !hides);
}

void EditorCommandsTest::viewerScrollBarOnlyScrolls() {
    QStringList lines;
    // Enough lines to overflow the viewer, so that the scroll bar has a range to move in.
    for (int i = 0; i < 100; ++i)
        lines << u"СТРОКА %1"_qs.arg(i);
    editor_->controls.viewer->setPlainText(lines.join(u'\n'));
    editor_->controls.viewer->show();
    QScrollBar* bar = editor_->controls.viewer->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // At value 0 the slider is at the top, so a click 30 px above the bar's lower end is aimed at
    // the groove below it and scrolls down.
    perform(bar, {{Mouse::Press, {bar->width() / 2, bar->height() - 30}},
                  {Mouse::Release, {bar->width() / 2, bar->height() - 30}}});
    QVERIFY(bar->value() > 0);
    // The same click on the text would have hidden the viewer.
    QVERIFY(editor_->controls.viewer->isVisible());
}

// Each command is one action: the click on its label and its key trigger it, and nothing
// else does.
void EditorCommandsTest::labelAndKeyTriggerOneAction_data() {
    QTest::addColumn<TextLabelRole>("label");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("ОТКРЫТЬ") << &EditorControls::openLabel << u"actionOpen"_qs
                             << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("СОХРАНИТЬ") << &EditorControls::saveLabel << u"actionSave"_qs
                               << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("СОЗДАТЬ") << &EditorControls::newLabel << u"actionNew"_qs
                             << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("ЗАПУСК") << &EditorControls::runLabel << u"actionRun"_qs
                            << QKeySequence(Qt::Key_F5);
    QTest::newRow("СПРАВКА") << &EditorControls::helpLabel << u"actionHelp"_qs
                             << QKeySequence(Qt::Key_F1);
    QTest::newRow("ЗАКРЫТЬ") << &EditorControls::closeLabel << u"actionClose"_qs
                             << QKeySequence(Qt::ALT | Qt::Key_F4);
    // An empty key sequence marks a command that only its label triggers; the test then also
    // checks that the action has no shortcut.
    QTest::newRow("О ПРОГРАММЕ") << &EditorControls::aboutLabel << u"actionAbout"_qs
                                 << QKeySequence();
    QTest::newRow("ДВИГАТЬ") << &EditorControls::moveLabel << u"actionMove"_qs << QKeySequence();
}

void EditorCommandsTest::labelAndKeyTriggerOneAction() {
    QFETCH(TextLabelRole, label);
    QFETCH(QString, action);
    QFETCH(QKeySequence, key);
    // Without answers these behave as cancelled dialogs, so opening and saving can be triggered
    // without a real dialog blocking the test.
    ScriptedDialog open, save;
    editor_->window.setFileDialogs(&open, &save);
    editor_->window.activateWindow();
    // Shortcuts are delivered only to an active window, and activation is asynchronous on many
    // platforms.
    QVERIFY(QTest::qWaitForWindowActive(&editor_->window));
    auto* command = editor_->window.findChild<QAction*>(action);
    QVERIFY(command);
    QCOMPARE(command->shortcut(), key);
    // Counts from here on, so the click must bring it to 1 and the key to 2; a command wired twice
    // would overshoot.
    QSignalSpy triggered(command, &QAction::triggered);
    perform(editor_->controls.*label, kClick);
    QCOMPARE(triggered.size(), 1);
    if (key.isEmpty())
        return;
    editor_->window.show(); // ЗАКРЫТЬ closed it
    // The click may have opened the viewer or the move panel; both are hidden so that the key
    // meets the window in the state the click did.
    editor_->controls.viewer->hide();
    editor_->controls.movePanel->hide();
    QVERIFY(QTest::qWaitForWindowActive(&editor_->window));
    QTest::keySequence(&editor_->window, key);
    QCOMPARE(triggered.size(), 2);
}

// The rectangle of the layout is the click area, to the pixel: a click 1 px right of
// ЗАКРЫТЬ once ended the program, the label being drawn 2 px wider.
void EditorCommandsTest::clickAreaIsTheLabelsRectangle_data() {
    // The areas are in the window's coordinates. QRect::right() is left + width - 1: ЗАКРЫТЬ spans
    // x = 280 to 376, so a click at 377 must miss it. The next label starts at 384, so that click
    // lands in a gap and not on a neighbour.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QRect>("area");
    QTest::newRow("ОТКРЫТЬ") << u"actionOpen"_qs << QRect(16, 16, 99, 24);
    QTest::newRow("О ПРОГРАММЕ") << u"actionAbout"_qs << QRect(120, 16, 152, 24);
    QTest::newRow("ЗАКРЫТЬ") << u"actionClose"_qs << QRect(280, 16, 97, 24);
    QTest::newRow("ДВИГАТЬ") << u"actionMove"_qs << QRect(384, 16, 93, 24);
    QTest::newRow("СПРАВКА") << u"actionHelp"_qs << QRect(16, 48, 95, 24);
    QTest::newRow("СОХРАНИТЬ") << u"actionSave"_qs << QRect(128, 48, 127, 24);
    QTest::newRow("ЗАПУСК") << u"actionRun"_qs << QRect(272, 48, 80, 24);
    QTest::newRow("СОЗДАТЬ") << u"actionNew"_qs << QRect(368, 48, 97, 24);
}

void EditorCommandsTest::clickAreaIsTheLabelsRectangle() {
    QFETCH(QString, action);
    QFETCH(QRect, area);
    ScriptedDialog open, save;
    editor_->window.setFileDialogs(&open, &save);
    QSignalSpy triggered(editor_->window.findChild<QAction*>(action), &QAction::triggered);
    // Where the pointer is, the window finds the control that takes the click.
    const auto clickAt = [&](QPoint at) {
        QWidget* target = editor_->window.childAt(at);
        // childAt() gives null where no child lies, as in the gaps between labels; the window
        // itself then takes the click.
        target = target ? target : &editor_->window;
        // perform() wants the target's own coordinates, so the window point is converted for
        // whichever control was found.
        perform(target, {{Mouse::Press, target->mapFrom(&editor_->window, at)},
                         {Mouse::Release, target->mapFrom(&editor_->window, at)}});
    };
    clickAt({area.right() + 1, area.center().y()});
    clickAt({area.center().x(), area.bottom() + 1});
    QCOMPARE(triggered.size(), 0);
    // The last pixel inside, for ОТКРЫТЬ (114, 39), shows that the two misses were exactly one
    // pixel out.
    clickAt(area.bottomRight());
    QCOMPARE(triggered.size(), 1);
}

// A failure is reported once, as the command's key or its label triggered it.
void EditorCommandsTest::aFailingCommandIsReportedOnce_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("label") << false;
    QTest::newRow("key") << true;
}

void EditorCommandsTest::aFailingCommandIsReportedOnce() {
    QFETCH(bool, byKey);
    ScriptedDialog open, save;
    open.answers.push_back(u"/nonexistent/folder/a.ZUR"_qs);
    editor_->window.setFileDialogs(&open, &save);
    editor_->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor_->window));
    if (byKey)
        QTest::keyClick(&editor_->window, Qt::Key_O, Qt::ControlModifier);
    else
        perform(editor_->controls.openLabel, kClick);
    // The whole list is compared, so a second report of the same failure would fail the test as
    // well.
    QCOMPARE(editor_->errors.texts,
             QStringList{u"Cannot open file \"/nonexistent/folder/a.ZUR\". No such file or "
                         u"directory."_qs});
    // The error was expected; left in the list, it would make cleanup() fail.
    editor_->errors.texts.clear();
}

QTEST_MAIN(EditorCommandsTest)
#include "editor_commands_test.moc"
