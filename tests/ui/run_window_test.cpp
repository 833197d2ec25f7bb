// The run window itself: its controls and colours, the input panel's caption, the output
// and entry texts in Windows-1251, and how it opens and closes.

#include "run_test_support.h"

#include "Colours.h"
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

// The panel as it paints itself, without the entry field and "ДА".
QImage panelPicture(const QString& caption) {
    Form2->Panel1->setCaption(caption);
    QImage image(Form2->Panel1->size(), QImage::Format_RGB32);
    Form2->Panel1->render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

// The text drawn centred on the panel's surface by QPainter itself, as a reference.
QImage plainPicture(const QString& text) {
    QImage image(Form2->Panel1->size(), QImage::Format_RGB32);
    image.fill(Colours::fuchsia);
    QPainter painter(&image);
    painter.setFont(Form2->Panel1->font());
    painter.setPen(Form2->Panel1->palette().color(QPalette::WindowText));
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
    void initTestCase() { createWindows(); }
    void cleanupTestCase() { destroyWindows(); }
    void init() { errorBox.texts.clear(); }

    void layout_data() {
        QTest::addColumn<QWidget*>("control");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Shape1") << static_cast<QWidget*>(Form2->Shape1) << QRect(8, 0, 385, 9);
        QTest::newRow("Shape2") << static_cast<QWidget*>(Form2->Shape2) << QRect(393, 0, 7, 329);
        QTest::newRow("Shape3") << static_cast<QWidget*>(Form2->Shape3) << QRect(8, 320, 385, 9);
        QTest::newRow("Shape4") << static_cast<QWidget*>(Form2->Shape4) << QRect(0, 0, 9, 329);
        QTest::newRow("Memo1") << static_cast<QWidget*>(Form2->Memo1) << QRect(8, 8, 385, 313);
        QTest::newRow("Panel1") << static_cast<QWidget*>(Form2->Panel1) << QRect(8, 8, 385, 313);
        QTest::newRow("Edit1") << static_cast<QWidget*>(Form2->Edit1)
                               << QRect(QPoint(80, 168),
                                        QSize(217, Form2->Edit1->sizeHint().height()));
        QTest::newRow("Label1") << static_cast<QWidget*>(Form2->Label1)
                                << QRect(QPoint(176, 208), Form2->Label1->sizeHint());
    }
    void layout() {
        QFETCH(QWidget*, control);
        QFETCH(QRect, geometry);
        QCOMPARE(control->geometry(), geometry);
    }

    void startsAsDesigned() {
        QCOMPARE(Form2->size(), QSize(400, 329));
        QCOMPARE(Form2->pos(), QPoint(464, 176));
        QCOMPARE(Form2->parentWidget(), Form1);
        QVERIFY(Form2->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(Form2->windowType(), Qt::Dialog); // no taskbar entry of its own
        QVERIFY(Form2->isHidden());

        QCOMPARE(output(), QStringList{QStringLiteral("Memo1")});
        QVERIFY(Form2->Memo1->isReadOnly());
        QCOMPARE(Form2->Memo1->font().pixelSize(), 21);
        QVERIFY(!Form2->inputVisible());
        QCOMPARE(Form2->Panel1->caption(), QStringLiteral("ВВЕДИТЕ"));
        QCOMPARE(Form2->Panel1->font().pixelSize(), 21);
        QCOMPARE(Form2->Edit1->font(), Form2->Panel1->font());
        QVERIFY(Form2->Edit1->text().isEmpty());
        QCOMPARE(Form2->Edit1->maxLength(), INT_MAX);

        QCOMPARE(Form2->Timer1->interval(), 1);
        QCOMPARE(Form2->Timer1->timerType(), Qt::PreciseTimer);
        QVERIFY(!Form2->timerEnabled());
    }

    // Pixels of the window as it paints itself: the frame aqua, the output lime with red
    // text, the panel fuchsia with "ДА" in teal above the output.
    void colours() {
        const QImage window = Form2->grab().toImage();
        for (const QPoint frame :
             {QPoint(4, 100), QPoint(396, 100), QPoint(200, 4), QPoint(200, 324)})
            QCOMPARE(window.pixelColor(frame), Colours::aqua);
        QCOMPARE(window.pixelColor(200, 250), Colours::lime);
        QVERIFY(countNear(window, QRect(8, 8, 200, 30), Colours::red) > 20);

        Form2->showInput(zuro::utf8ToCp1251("ВВЕДИТЕ"));
        const QImage panel = Form2->grab().toImage();
        Form2->hideInput();
        QCOMPARE(panel.pixelColor(200, 250), Colours::fuchsia);
        QCOMPARE(panel.pixelColor(20, 300), Colours::fuchsia);
        const QRect yes = Form2->Label1->geometry().translated(Form2->Panel1->pos());
        QVERIFY(countNear(panel, yes, Colours::teal) > 10);
        QCOMPARE(countNear(panel, yes, Colours::red), 0);
        const QPoint inEntry = Form2->Edit1->geometry().center() + Form2->Panel1->pos();
        QCOMPARE(panel.pixelColor(inEntry), Form2->Edit1->palette().color(QPalette::Base));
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
        const QImage drawn = panelPicture(caption);
        // The glyphs: the caption itself, or for a prefixed one the same text without "&".
        const QImage glyphs = underline ? panelPicture(plain) : drawn;
        const QRect ink = inkBox(glyphs, Colours::fuchsia);
        const QRect expected = inkBox(plainPicture(plain), Colours::fuchsia);
        QVERIFY(!expected.isEmpty());
        for (const int offset : {ink.left() - expected.left(), ink.right() - expected.right(),
                                 ink.top() - expected.top(), ink.bottom() - expected.bottom()})
            QVERIFY2(qAbs(offset) <= 1, qPrintable(QString::number(offset)));
        if (!underline)
            return;

        // The prefix adds a thin line in the lower half of the text, at least as wide as
        // a capital, in the text colour, and nothing else.
        const QColor text = Form2->Panel1->palette().color(QPalette::WindowText);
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
            QVERIFY(inkBox(panelPicture(caption), Colours::fuchsia).isEmpty());
    }

    void longCaptionIsClippedOnOneLine() {
        const QImage drawn = panelPicture(QString(60, u'Ж'));
        const QRect ink = inkBox(drawn, Colours::fuchsia);
        QCOMPARE(ink.left(), 0);
        QCOMPARE(ink.right(), drawn.width() - 1);
        QVERIFY(ink.height() < QFontMetrics(Form2->Panel1->font()).lineSpacing());
        const int middle = drawn.height() / 2;
        QVERIFY(ink.top() < middle && ink.bottom() > middle);
        Form2->Panel1->setCaption(QStringLiteral("ВВЕДИТЕ"));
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
        Form2->appendLine("stale");
        Form2->clearOutput();
        for (const QString& line : appended)
            Form2->appendLine(zuro::utf8ToCp1251(line.toStdString()));
        QCOMPARE(output(), appended);
        QCOMPARE(Form2->Memo1->document()->blockCount(), qMax<qsizetype>(1, appended.size()));
    }

    void byteWithoutCharacterSurvives() {
        Form2->clearOutput();
        Form2->appendLine("\x98");
        QCOMPARE(output(), QStringList{QString(QChar(0x98))});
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
        Form2->Edit1->clear();
        Form2->Edit1->insert(typed);
        QCOMPARE(QByteArray::fromStdString(Form2->entryText()), bytes);
        Form2->setEntryText(bytes.toStdString());
        QCOMPARE(QByteArray::fromStdString(Form2->entryText()), bytes);
        Form2->setEntryText("");
        QVERIFY(Form2->Edit1->text().isEmpty());
    }

    // The window's step methods work on the process's machine and print into the window;
    // the sub-step leaves out the conditional.
    void stepMethods() {
        zuro::Machine& machine = TForm2::machine();
        Form2->clearOutput();
        machine.PROG[1] = zuro::utf8ToCp1251("ЕСЛ 5");
        machine.PROG[2] = zuro::utf8ToCp1251("ПСТ не пять");
        machine.AKK = 0;
        machine.PAMYAT[0] = 1;
        Form2->KOMMANDI();
        QCOMPARE(machine.lineCounter(), 1);
        QVERIFY(output().isEmpty());
        Form2->KOMMAND();
        QCOMPARE(machine.lineCounter(), 3);
        QCOMPARE(output(), QStringList{QStringLiteral("не пять")});
    }

    void outputFollowsItsEnd() {
        Form2->clearOutput();
        Form2->show();
        for (int i = 0; i < 200; ++i)
            Form2->appendLine(std::to_string(i));
        QScrollBar* bar = Form2->Memo1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // Scrolled back by the user, the view stays there while lines are added.
        bar->setValue(0);
        Form2->appendLine("more");
        QCOMPARE(bar->value(), 0);
        Form2->hide();
    }

    // Each showing starts one run: the window goes to the editor's left + 50, top − 50 and
    // the output is cleared; coming back to the window does not start another.
    void activationStartsOneRunPerShowing() {
        setProgram({QStringLiteral("ПСТ a")});
        Form1->move(300, 200);
        for (int showing = 0; showing < 2; ++showing) {
            QVERIFY(whileRunning([] {
                QVERIFY(waitForState(zuro::RunState::Ended));
                QCOMPARE(Form2->pos(), QPoint(350, 150));
                QCOMPARE(output(), (QStringList{"a", kEndMessage}));
                Form2->move(10, 10);
                Form1->activateWindow();
                QTest::qWait(20);
                Form2->activateWindow();
                QTest::qWait(20);
                QCOMPARE(Form2->pos(), QPoint(10, 10));
                QCOMPARE(output(), (QStringList{"a", kEndMessage}));
                clickOutput();
            }));
        }
        Form1->move(347, 260);
        QVERIFY(errorBox.texts.isEmpty());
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
        setProgram(kEndless);
        bool closedByAction = false;
        QVERIFY(whileRunning([&] {
            QVERIFY(waitForState(zuro::RunState::Running));
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            QWidget* text = Form2->Memo1->viewport();
            QScrollBar* bar = Form2->Memo1->verticalScrollBar();
            switch (how) {
            case Closing::Click:
                clickOutput();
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
                QTest::keyClick(Form2->Memo1, Qt::Key_F4, Qt::AltModifier);
                break;
            case Closing::SystemClose:
                QWidget* window = Form2;
                window->close();
                break;
            }
            closedByAction = !Form2->isVisible();
            if (!closedByAction) {
                QTest::qWait(20);
                QCOMPARE(Form2->runState(), zuro::RunState::Running);
            }
        }));
        QCOMPARE(closedByAction, closes);
        QVERIFY(!Form2->timerEnabled());
        QCOMPARE(Form2->runState(), zuro::RunState::NotRunning);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(RunWindowTest)
#include "run_window_test.moc"
