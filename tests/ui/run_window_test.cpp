// The run window itself: its controls and colours, the input panel's caption, the output
// and entry texts in Windows-1251, and how it opens and closes.

#include "run_test_support.h"

#include "Colours.h"
#include "Cp1251Text.h"
#include "FrameShape.h"
#include "InputPanel.h"
#include "TextLabel.h"

#include "cp1251.h"

#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <climits>

using namespace runtest;

namespace {

// The rectangle of the pixels that differ from the background.
QRect inkBox(const QImage& image, const QColor& background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
}

int countNear(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), colour);
    return count;
}

// The panel as it paints itself, without the answer field and "ДА".
QImage panelPicture(InputPanel* panel, const QString& caption) {
    panel->setCaption(caption);
    QImage image(panel->size(), QImage::Format_RGB32);
    panel->render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// The text drawn centred on the panel's surface by QPainter itself, as a reference.
QImage plainPicture(const InputPanel* panel, const QString& text) {
    QImage image(panel->size(), QImage::Format_RGB32);
    image.fill(Colours::fuchsia);
    QPainter painter(&image);
    painter.setFont(panel->font());
    painter.setPen(panel->palette().color(QPalette::WindowText));
    painter.drawText(image.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    return image;
}

// A program that never ends: line 2 jumps back to line 1, which runs in the same step.
const QStringList kEndless = {QStringLiteral("НОН"), QStringLiteral("ВВХ 1")};

enum class Closing { Click, ReleaseOutside, ScrollBar, RightButton, CloseKey, SystemClose };

} // namespace

Q_DECLARE_METATYPE(Closing)

class RunWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app_ = std::make_unique<Windows>(errorBox_); }
    void cleanupTestCase() { app_.reset(); }
    void init() { errorBox_.texts.clear(); }

    // Each control at its place, under the name the window's layout gives it.
    void layout_data() {
        QTest::addColumn<QWidget*>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        const RunControls& run = app_->run;
        const auto row = [](const char* tag, QWidget* control, const char* name,
                            const QRect& geometry) {
            QTest::newRow(tag) << control << QString::fromLatin1(name) << geometry;
        };
        row("frame top", run.frameTop, "Shape1", {8, 0, 385, 9});
        row("frame right", run.frameRight, "Shape2", {393, 0, 7, 329});
        row("frame bottom", run.frameBottom, "Shape3", {8, 320, 385, 9});
        row("frame left", run.frameLeft, "Shape4", {0, 0, 9, 329});
        row("output area", run.outputArea, "Memo1", {8, 8, 385, 313});
        row("input panel", run.inputPanel, "Panel1", {8, 8, 385, 313});
        row("answer field", run.answerField, "Edit1", {80, 168, 217, 33});
        row("yes", run.yesLabel, "Label1", {176, 208, 27, 24});
    }
    void layout() {
        QFETCH(QWidget*, control);
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QCOMPARE(control->objectName(), name);
        QCOMPARE(control->geometry(), geometry);
    }

    void startsAsDesigned() {
        QCOMPARE(app_->runWindow.objectName(), u"Form2"_qs);
        QCOMPARE(app_->run.stepTimer->objectName(), u"Timer1"_qs);
        QCOMPARE(app_->runWindow.size(), QSize(400, 329));
        QCOMPARE(app_->runWindow.pos(), QPoint(464, 176));
        QCOMPARE(app_->runWindow.parentWidget(), &app_->editor);
        QVERIFY(app_->runWindow.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(app_->runWindow.windowType(), Qt::Dialog); // no taskbar entry of its own
        QVERIFY(app_->runWindow.isHidden());

        QCOMPARE(app_->output(), QStringList{QStringLiteral("Memo1")});
        QVERIFY(app_->run.outputArea->isReadOnly());
        QCOMPARE(app_->run.outputArea->font().pixelSize(), 21);
        QVERIFY(!app_->panelShown());
        QCOMPARE(app_->run.inputPanel->caption(), QStringLiteral("ВВЕДИТЕ"));
        QCOMPARE(app_->run.inputPanel->font().pixelSize(), 21);
        QCOMPARE(app_->run.answerField->font(), app_->run.inputPanel->font());
        QVERIFY(app_->run.answerField->text().isEmpty());
        QCOMPARE(app_->run.answerField->maxLength(), INT_MAX);

        QCOMPARE(app_->run.stepTimer->interval(), 1);
        QCOMPARE(app_->run.stepTimer->timerType(), Qt::PreciseTimer);
        QVERIFY(!app_->timerRunning());
    }

    // Pixels of the window as it paints itself: the frame aqua, the output lime with red
    // text, the panel fuchsia with "ДА" in teal above the output.
    void colours() {
        const QImage window = app_->runWindow.grab().toImage();
        for (const QPoint frame :
             {QPoint(4, 100), QPoint(396, 100), QPoint(200, 4), QPoint(200, 324)})
            QCOMPARE(window.pixelColor(frame), Colours::aqua);
        QCOMPARE(window.pixelColor(200, 250), Colours::lime);
        QVERIFY(countNear(window, QRect(8, 8, 200, 30), Colours::red) > 20);

        app_->runWindow.runOutput().showInput(zuro::utf8ToCp1251("ВВЕДИТЕ"));
        app_->runWindow.runChanged(true);
        const QImage panel = app_->runWindow.grab().toImage();
        app_->runWindow.runOutput().hideInput();
        app_->runWindow.runChanged(true);
        QCOMPARE(panel.pixelColor(200, 250), Colours::fuchsia);
        QCOMPARE(panel.pixelColor(20, 300), Colours::fuchsia);
        const QRect yes = app_->run.yesLabel->geometry().translated(app_->run.inputPanel->pos());
        QVERIFY(countNear(panel, yes, Colours::teal) > 10);
        QCOMPARE(countNear(panel, yes, Colours::red), 0);
        const QPoint inEntry =
            app_->run.answerField->geometry().center() + app_->run.inputPanel->pos();
        QCOMPARE(panel.pixelColor(inEntry), app_->run.answerField->palette().color(QPalette::Base));
    }

    void captionText_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("underlined");
        const auto row = [](const char* tag, const QString& caption, const QString& shown,
                            const QList<int>& underlined) {
            QTest::newRow(tag) << caption << shown << underlined;
        };
        row("plain", "ВВЕДИТЕ", "ВВЕДИТЕ", {});
        row("prefix", "&ДА", "ДА", {0});
        row("inside", "ЧИС&ЛО", "ЧИСЛО", {3});
        row("two prefixes", "&a&b", "ab", {0, 1});
        row("doubled", "a&&b", "a&b", {});
        row("doubled then prefix", "a&&&b", "a&b", {2});
        row("prefixed blank", "a& b", "a b", {1});
        row("final lone", "end&", "end", {});
        row("only a prefix", "&", "", {});
        row("four", "&&&&", "&&", {});
        row("empty", "", "", {});
    }
    void captionText() {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QList<int>, underlined);
        const CaptionText text = ::captionText(caption);
        QCOMPARE(text.text, shown);
        QCOMPARE(text.underlined, underlined);
    }

    // The caption on the panel looks like the text it shows drawn centred on one line,
    // with a line under each prefixed character.
    void captionDrawing_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("underline");
        const auto row = [](const char* tag, const QString& caption, const QString& plain,
                            bool underline) {
            QTest::newRow(tag) << caption << plain << underline;
        };
        row("plain", "ВВЕДИТЕ ЧИСЛО", "ВВЕДИТЕ ЧИСЛО", false);
        row("doubled", "a&&b", "a&b", false);
        row("final lone", "ШШ&", "ШШ", false);
        row("prefix", "&Ш", "Ш", true);
        row("prefix inside", "ВВОД &ЧИСЛА", "ВВОД ЧИСЛА", true);
    }
    void captionDrawing() {
        QFETCH(QString, caption);
        QFETCH(QString, plain);
        QFETCH(bool, underline);
        const QImage drawn = panelPicture(app_->run.inputPanel, caption);
        // The glyphs: the caption itself, or for a prefixed one the same text without "&".
        const QImage glyphs = underline ? panelPicture(app_->run.inputPanel, plain) : drawn;
        const QRect ink = inkBox(glyphs, Colours::fuchsia);
        const QRect expected = inkBox(plainPicture(app_->run.inputPanel, plain), Colours::fuchsia);
        QVERIFY(!expected.isEmpty());
        for (const int offset : {ink.left() - expected.left(), ink.right() - expected.right(),
                                 ink.top() - expected.top(), ink.bottom() - expected.bottom()})
            QVERIFY2(qAbs(offset) <= 1, qPrintable(QString::number(offset)));
        if (!underline)
            return;

        // The prefix adds a thin line in the lower half of the text, at least as wide as
        // a capital, in the text colour, and nothing else.
        const QColor text = app_->run.inputPanel->palette().color(QPalette::WindowText);
        QRect added;
        int longestRun = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            int run = 0;
            for (int x = 0; x < drawn.width(); ++x) {
                const bool differs = drawn.pixelColor(x, y) != glyphs.pixelColor(x, y);
                if (differs)
                    added |= QRect(x, y, 1, 1);
                run = differs && near(drawn.pixelColor(x, y), text) ? run + 1 : 0;
                longestRun = qMax(longestRun, run);
            }
        }
        QVERIFY(added.height() <= 3);
        QVERIFY(added.top() > ink.center().y());
        QVERIFY(added.bottom() <= ink.bottom() + 3);
        QVERIFY2(longestRun >= 8, qPrintable(QString::number(longestRun)));
    }

    void emptyCaptionLeavesThePanelBare() {
        for (const QString& caption : {QString(), QStringLiteral("&")})
            QVERIFY(
                inkBox(panelPicture(app_->run.inputPanel, caption), Colours::fuchsia).isEmpty());
    }

    void longCaptionIsClippedOnOneLine() {
        const QImage drawn = panelPicture(app_->run.inputPanel, QString(60, u'Ж'));
        const QRect ink = inkBox(drawn, Colours::fuchsia);
        QCOMPARE(ink.left(), 0);
        QCOMPARE(ink.right(), drawn.width() - 1);
        QVERIFY(ink.height() < QFontMetrics(app_->run.inputPanel->font()).lineSpacing());
        const int middle = drawn.height() / 2;
        QVERIFY(ink.top() < middle && ink.bottom() > middle);
        app_->run.inputPanel->setCaption(QStringLiteral("ВВЕДИТЕ"));
    }

    // The output area keeps every appended line, empty ones included, in Unicode.
    void outputLines_data() {
        QTest::addColumn<QStringList>("appended"); // UTF-8 of the Windows-1251 lines
        QTest::newRow("none") << QStringList{};
        QTest::newRow("one empty") << QStringList{""};
        QTest::newRow("empty then text") << QStringList{"", "42"};
        QTest::newRow("two empty") << QStringList{"", ""};
        QTest::newRow("text then empty") << QStringList{"a", "", "b"};
        QTest::newRow("Cyrillic and symbols") << QStringList{"Привет, мир!", "Ёё № €"};
    }
    void outputLines() {
        QFETCH(QStringList, appended);
        zuro::RunOutput& output = app_->runWindow.runOutput();
        output.appendLine("stale");
        app_->runWindow.runChanged(true);
        output.clear();
        for (const QString& line : appended)
            output.appendLine(zuro::utf8ToCp1251(line.toStdString()));
        app_->runWindow.runChanged(true);
        QCOMPARE(app_->output(), appended);
        QCOMPARE(app_->run.outputArea->document()->blockCount(),
                 qMax<qsizetype>(1, appended.size()));
    }

    void byteWithoutCharacterSurvives() {
        app_->runWindow.runOutput().clear();
        app_->runWindow.runOutput().appendLine("\x98");
        app_->runWindow.runChanged(true);
        QCOMPARE(app_->output(), QStringList{QString(QChar(0x98))});
    }

    void entryText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("digits") << "-12" << QByteArray("-12");
        QTest::newRow("Cyrillic") << "Ёж№" << QByteArray("\xA8\xE6\xB9");
        QTest::newRow("outside the code page") << "a\u4E2D😀" << QByteArray("a??");
        QTest::newRow("longer than a line edit's default limit")
            << QString(40000, u'7') << QByteArray(40000, '7');
    }
    void entryText() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        app_->run.answerField->clear();
        app_->run.answerField->insert(typed);
        // What is typed is the run's entry, and what the run puts there the field shows.
        zuro::RunOutput& output = app_->runWindow.runOutput();
        QCOMPARE(QByteArray::fromStdString(output.entry()), bytes);
        output.setEntry("");
        app_->runWindow.runChanged(true);
        QVERIFY(app_->run.answerField->text().isEmpty());
        output.setEntry(bytes.toStdString());
        app_->runWindow.runChanged(true);
        QCOMPARE(QByteArray::fromStdString(encodeCp1251(app_->run.answerField->text())), bytes);
    }

    // The window's ticks step the machine it was given and print into the window: the
    // conditional, with the accumulator not 5, performs the next line at once.
    void ticksStepTheGivenMachine() {
        app_->setProgram({"ЕСЛ 5", "ПСТ не пять"});
        app_->machine.AKK = 9;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), (QStringList{"не пять", kEndMessage}));
            app_->clickOutput();
        }));
        QCOMPARE(app_->machine.PROG[1], zuro::utf8ToCp1251("ЕСЛ 5"));
        QCOMPARE(app_->machine.AKK, 0); // reset by the run's start
    }

    void outputFollowsItsEnd() {
        zuro::RunOutput& output = app_->runWindow.runOutput();
        output.clear();
        app_->runWindow.show();
        for (int i = 0; i < 200; ++i)
            output.appendLine(std::to_string(i));
        app_->runWindow.runChanged(true);
        QScrollBar* bar = app_->run.outputArea->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Scrolled back by the user, the view stays there while lines are added.
        bar->setValue(0);
        output.appendLine("more");
        app_->runWindow.runChanged(true);
        QCOMPARE(bar->value(), 0);
        app_->runWindow.hide();
    }

    // A burst of ticks at the fastest pace paints the lines it printed once it is over, and
    // before the box of a failing step in it opens: the box shows over them.
    void linesOfABurstArePainted() {
        app_->setProgram({"ПСТ ДО ОШИБКИ", "ДЕЛ 0"});
        app_->runWindow.setPace(zuro::Pace::fastest());
        int textBehindTheBox = -1;
        errorBox_.whileOpen = [&] {
            textBehindTheBox =
                countNear(app_->runWindow.grab().toImage(), QRect(8, 8, 200, 30), Colours::red);
        };
        int textAfterTheBox = -1;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(QTest::qWaitFor([&] { return !errorBox_.texts.isEmpty(); }));
            textAfterTheBox =
                countNear(app_->runWindow.grab().toImage(), QRect(8, 8, 200, 30), Colours::red);
            app_->clickOutput();
        }));
        errorBox_.whileOpen = nullptr;
        app_->runWindow.setPace(zuro::Pace::standard());
        QCOMPARE(app_->output().value(0), QStringLiteral("ДО ОШИБКИ"));
        QVERIFY(textBehindTheBox > 20);
        QVERIFY(textAfterTheBox > 20);
    }

    // Each showing starts one run: the window goes to the editor's left + 50, top − 50 and
    // the output is cleared; coming back to the window does not start another.
    void activationStartsOneRunPerShowing() {
        app_->setProgram({QStringLiteral("ПСТ a")});
        app_->editor.move(300, 200);
        for (int showing = 0; showing < 2; ++showing) {
            QVERIFY(app_->whileRunning([&] {
                QVERIFY(app_->waitForState(zuro::RunState::Ended));
                QCOMPARE(app_->runWindow.pos(), QPoint(350, 150));
                QCOMPARE(app_->output(), (QStringList{"a", kEndMessage}));
                app_->runWindow.move(10, 10);
                app_->editor.activateWindow();
                QTest::qWait(20);
                app_->runWindow.activateWindow();
                QTest::qWait(20);
                QCOMPARE(app_->runWindow.pos(), QPoint(10, 10));
                QCOMPARE(app_->output(), (QStringList{"a", kEndMessage}));
                app_->clickOutput();
            }));
        }
        app_->editor.move(kEditorDesignPlace);
        QVERIFY(errorBox_.texts.isEmpty());
    }

    // A click on the output area's text or the close key closes the window in the middle
    // of a run, which stops it; a release elsewhere, the scroll bar or the right button do
    // not.
    void closing_data() {
        QTest::addColumn<Closing>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("click on the text") << Closing::Click << true;
        QTest::newRow("release outside") << Closing::ReleaseOutside << false;
        QTest::newRow("scroll bar") << Closing::ScrollBar << false;
        QTest::newRow("right button") << Closing::RightButton << false;
        QTest::newRow("Alt+F4") << Closing::CloseKey << true;
        QTest::newRow("closed by the system") << Closing::SystemClose << true;
    }
    void closing() {
        QFETCH(Closing, how);
        QFETCH(bool, closes);
        app_->setProgram(kEndless);
        bool closedByAction = false;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QVERIFY(QTest::qWaitForWindowActive(&app_->runWindow));
            QWidget* text = app_->run.outputArea->viewport();
            QScrollBar* bar = app_->run.outputArea->verticalScrollBar();
            switch (how) {
            case Closing::Click:
                app_->clickOutput();
                break;
            case Closing::ReleaseOutside:
                QTest::mousePress(text, Qt::LeftButton, {}, QPoint(40, 40));
                QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(text->width() + 5, 40));
                break;
            case Closing::ScrollBar:
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  QPoint(bar->width() / 2, bar->height() - 5));
                break;
            case Closing::RightButton:
                QTest::mouseClick(text, Qt::RightButton, {}, QPoint(40, 40));
                break;
            case Closing::CloseKey:
                QTest::keyClick(app_->run.outputArea, Qt::Key_F4, Qt::AltModifier);
                break;
            case Closing::SystemClose:
                QWidget* window = &app_->runWindow;
                window->close();
                break;
            }
            closedByAction = !app_->runWindow.isVisible();
            if (!closedByAction) {
                QTest::qWait(20);
                QCOMPARE(app_->runWindow.runState(), zuro::RunState::Running);
            }
        }));
        QCOMPARE(closedByAction, closes);
        QVERIFY(!app_->timerRunning());
        QCOMPARE(app_->runWindow.runState(), zuro::RunState::NotRunning);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

private:
    RecordingErrorBox errorBox_;
    std::unique_ptr<Windows> app_;
};

QTEST_MAIN(RunWindowTest)
#include "run_window_test.moc"
