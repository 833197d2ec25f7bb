// The editor's commands as clicks: the click rule of the labels and the viewer, the move
// panel and its arrows, "СОЗДАТЬ" and "ЗАКРЫТЬ".

#include "editor_test_support.h"

#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "Unit1.h"

#include <QScrollBar>
#include <QTest>

namespace {

// What the mouse does on a control, in its coordinates.
enum class Mouse { Press, Release, DoubleClick };
struct MouseStep {
    Mouse action;
    QPoint at; // a null point is the control's middle
};
using MouseSteps = QList<MouseStep>;

void perform(QWidget* target, const MouseSteps& steps, Qt::MouseButton button = Qt::LeftButton) {
    for (const MouseStep& step : steps) {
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

MouseSteps repeated(const MouseSteps& steps, int times) {
    MouseSteps all;
    for (int i = 0; i < times; ++i)
        all += steps;
    return all;
}

// Where an arrow is drawn, in its label's coordinates: the pointer is over the glyph.
QPoint onGlyph(const GlyphLabel* label) {
    return label->glyphBox().center().toPoint();
}

} // namespace

Q_DECLARE_METATYPE(MouseSteps)

class EditorCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setErrorBox(&errors_); }
    void cleanupTestCase() { setErrorBox(nullptr); }
    void init() {
        errors_.texts.clear();
        QVERIFY(showEditor(form_));
    }
    void cleanup() {
        form_.reset();
        QCOMPARE(errors_.texts, QStringList());
    }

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

private:
    RecordingErrorBox errors_;
    std::unique_ptr<TForm1> form_;
};

void EditorCommandsTest::clickRule_data() {
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<bool>("reacts");
    const QPoint outside(-3, 5);
    QTest::newRow("press and release inside") << kClick << true;
    QTest::newRow("release at the far corner, still inside")
        << MouseSteps{{Mouse::Press, {1, 1}}, {Mouse::Release, {90, 22}}} << true;
    QTest::newRow("release outside")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, outside}} << false;
    QTest::newRow("release below")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, {20, 30}}} << false;
    QTest::newRow("release without a press") << MouseSteps{{Mouse::Release, {}}} << false;
    QTest::newRow("press only") << MouseSteps{{Mouse::Press, {}}} << false;
}

void EditorCommandsTest::clickRule() {
    // "ДВИГАТЬ" shows the move panel, which is easy to see.
    QFETCH(MouseSteps, steps);
    QFETCH(bool, reacts);
    perform(form_->Label8, steps);
    QCOMPARE(form_->Panel1->isVisible(), reacts);

    form_->Panel1->hide();
    perform(form_->Label8, kClick, Qt::RightButton);
    QVERIFY(!form_->Panel1->isVisible());
}

void EditorCommandsTest::arrowsMoveTheWindow_data() {
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<QPoint>("move");
    QTest::newRow("up") << u"Label9"_qs << QPoint(0, -30);
    QTest::newRow("right") << u"Label10"_qs << QPoint(30, 0);
    QTest::newRow("left") << u"Label11"_qs << QPoint(-30, 0);
    QTest::newRow("down") << u"Label12"_qs << QPoint(0, 30);
}

void EditorCommandsTest::arrowsMoveTheWindow() {
    QFETCH(QString, arrow);
    QFETCH(QPoint, move);
    perform(form_->Label8, kClick);
    auto* label = form_->Panel1->findChild<GlyphLabel*>(arrow);
    const QPoint start = form_->pos();
    perform(label, {{Mouse::Press, onGlyph(label)}, {Mouse::Release, onGlyph(label)}});
    QCOMPARE(form_->pos(), start + move);
    perform(label, {{Mouse::Press, onGlyph(label)}, {Mouse::Release, onGlyph(label)}});
    QCOMPARE(form_->pos(), start + 2 * move);
    QVERIFY(form_->Panel1->isVisible()); // so the window can be moved in several steps
    // The label's rectangle is its click area, also away from the drawn arrow.
    perform(label, {{Mouse::Press, {1, 1}}, {Mouse::Release, {1, 1}}});
    QCOMPARE(form_->pos(), start + 3 * move);
}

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
    perform(form_->Label8, kClick);
    const int top = form_->y();
    perform(form_->Label9, steps);
    QCOMPARE(top - form_->y(), moved);
}

void EditorCommandsTest::checkMarkHidesThePanelAndTheCommandsReactAgain() {
    perform(form_->Label8, kClick);
    QVERIFY(form_->Panel1->isVisible());
    perform(form_->Label13, kClick);
    QVERIFY(!form_->Panel1->isVisible());
    QCOMPARE(form_->pos(), QPoint(347, 260));
    perform(form_->Label8, kClick);
    QVERIFY(form_->Panel1->isVisible());
}

void EditorCommandsTest::createClearsTheText() {
    form_->Memo1->setPlainText(u"ЗАГ 1\nВЫВ\n"_qs);
    perform(form_->Label6, kClick);
    QCOMPARE(form_->Memo1->text(), QString());
    QCOMPARE(form_->editorLines(), std::vector<std::string>{});
}

void EditorCommandsTest::closeClosesTheWindow() {
    form_->Memo1->setPlainText(u"unsaved"_qs);
    perform(form_->Label2, kClick);
    QVERIFY(!form_->isVisible());
}

void EditorCommandsTest::closeKeyClosesTheWindow() {
    form_->Memo1->setPlainText(u"unsaved"_qs);
    QTest::keyClick(form_->Memo1, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!form_->isVisible());
}

void EditorCommandsTest::viewerClickRule_data() {
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<bool>("hides");
    QTest::newRow("click") << kClick << true;
    QTest::newRow("release outside")
        << MouseSteps{{Mouse::Press, {}}, {Mouse::Release, {-4, 40}}} << false;
    QTest::newRow("double click: hidden by its first click") << kDoubleClick << true;
}

void EditorCommandsTest::viewerClickRule() {
    QFETCH(MouseSteps, steps);
    QFETCH(bool, hides);
    form_->Memo2->setPlainText(u"СПРАВКА"_qs);
    form_->Memo2->show();
    perform(form_->Memo2->viewport(), steps);
    QCOMPARE(form_->Memo2->isVisible(), !hides);
}

void EditorCommandsTest::viewerScrollBarOnlyScrolls() {
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << u"СТРОКА %1"_qs.arg(i);
    form_->Memo2->setPlainText(lines.join(u'\n'));
    form_->Memo2->show();
    QScrollBar* bar = form_->Memo2->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    perform(bar, {{Mouse::Press, {bar->width() / 2, bar->height() - 30}},
                  {Mouse::Release, {bar->width() / 2, bar->height() - 30}}});
    QVERIFY(bar->value() > 0);
    QVERIFY(form_->Memo2->isVisible());
}

QTEST_MAIN(EditorCommandsTest)
#include "editor_commands_test.moc"
