// Programs typed into the editor and run in the run window: the output, the answers given
// through the entry field and "ДА", failures and the error box, the focus, and the machine
// kept from one run to the next.

#include "run_test_support.h"

#include "Cp1251Text.h"
#include "InputPanel.h"
#include "TextLabel.h"

#include "machine.h"

#include <QLineEdit>
#include <QTimer>

using namespace runtest;

namespace {

zuro::Machine& machine() {
    return TForm2::machine();
}

void clickYes() {
    QTest::mouseClick(Form2->Label1, Qt::LeftButton);
}

// The click on "ЗАПУСК", which returns once the run window has been closed.
void clickRun() {
    QTest::mouseClick(Form1->Label7, Qt::LeftButton);
}

} // namespace

class RunProgramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { createWindows(); }
    void cleanupTestCase() { destroyWindows(); }
    void init() {
        errorBox.texts.clear();
        errorBox.whileOpen = nullptr;
        Form2->hideInput();
        Form2->setEntryText("");
    }

    // Typed into the editor, run with "ЗАПУСК", read and closed with a click; the editor
    // then takes the keyboard again.
    void typedProgramRunsAndCloses() {
        Form1->Memo1->clear();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        typeText(Form1->Memo1, QStringLiteral("ЗАГ 2\nУМН 21\nВЫВ"));
        QCOMPARE(Form1->editorLines().size(), 3u);

        QVERIFY(whileShown(clickRun, [] {
            QCOMPARE(QApplication::activeModalWidget(), Form2);
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(Form2->pos(), Form1->pos() + QPoint(50, -50));
            QCOMPARE(output(), (QStringList{"42", kEndMessage}));
            QCOMPARE(machine().AKK, 42);
            clickOutput();
            QVERIFY(!Form2->isVisible());
        }));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        typeText(Form1->Memo1, QStringLiteral("\nПСТ ещё"));
        QCOMPARE(Form1->editorLines().back(), zuro::utf8ToCp1251("ПСТ ещё"));
        QVERIFY(errorBox.texts.isEmpty());
    }

    void programs_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty editor") << QStringList{} << QStringList{kEndMessage};
        QTest::newRow("one empty line") << QStringList{"", ""} << QStringList{kEndMessage};
        QTest::newRow("text") << QStringList{"ПСТ Привет"} << QStringList{"Привет", kEndMessage};
        QTest::newRow("clear") << QStringList{"ПСТ a", "ОЧС", "ПСТ b"}
                               << QStringList{"b", kEndMessage};
        QTest::newRow("conditional")
            << QStringList{"ЗАГ 3", "ЕСЛ 3", "ПСТ differs", "ПСТ equals", "ВЫВ"}
            << QStringList{"equals", "3", kEndMessage};
    }
    void programs() {
        QFETCH(QStringList, program);
        QFETCH(QStringList, expected);
        setProgram(program);
        QVERIFY(whileShown(clickRun, [&] {
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(output(), expected);
            clickOutput();
        }));
    }

    // The answer typed into the entry field becomes the accumulator on a click of "ДА";
    // an empty entry gives 0.
    void answers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed");
        const auto row = [](const char* tag, const QString& typed, const QString& printed) {
            QTest::newRow(tag) << typed << printed;
        };
        row("number", "12", "12");
        row("empty", "", "0");
        row("negative", "-7", "-7");
        row("hexadecimal", "$1F", "31");
    }
    void answers() {
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        setProgram({"ЗАГ 99", "ВВД СКОЛЬКО?", "ВЫВ"});
        QVERIFY(whileShown(clickRun, [&] {
            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(Form2->Panel1->caption(), QStringLiteral("СКОЛЬКО?"));
            QTest::mouseClick(Form2->Edit1, Qt::LeftButton);
            typeText(Form2->Edit1, typed);
            clickYes();
            QVERIFY(!Form2->inputVisible());
            QVERIFY(Form2->Edit1->text().isEmpty());
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(output(), (QStringList{printed, kEndMessage}));
            clickOutput();
        }));
        QVERIFY(errorBox.texts.isEmpty());
    }

    // A rejected answer is reported and the run goes on with the panel shown; the end
    // reached then appends its message again after a valid answer, which hides the panel.
    void rejectedAnswer() {
        setProgram({"ВВД ЧИСЛО", "ПСТ дальше"});
        QVERIFY(whileShown(clickRun, [&] {
            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            QTest::mouseClick(Form2->Edit1, Qt::LeftButton);
            typeText(Form2->Edit1, QStringLiteral("пять"));
            machine().AKK = 5;
            clickYes();
            QCOMPARE(errorBox.texts, QStringList{"'пять' is not a valid integer value."});
            QCOMPARE(machine().AKK, 5);
            QCOMPARE(Form2->Edit1->text(), QStringLiteral("пять"));
            QVERIFY(Form2->inputVisible());
            QVERIFY(waitForState(zuro::RunState::EndedPanelShown));
            QCOMPARE(output(), (QStringList{"дальше", kEndMessage}));

            Form2->Edit1->setText(QStringLiteral("8"));
            clickYes();
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(machine().AKK, 8);
            QVERIFY(!Form2->inputVisible());
            QCOMPARE(output(), (QStringList{"дальше", kEndMessage, kEndMessage}));
            clickOutput();
        }));
    }

    // Any click on "ДА" with the end reached behind the panel restarts the timer for one
    // tick, which appends the end message again; an invalid entry keeps the panel.
    void yesAfterTheEndWithThePanelShown() {
        setProgram({"ВВД ?"});
        QVERIFY(whileShown(clickRun, [&] {
            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            Form2->Edit1->setText(QStringLiteral("x"));
            clickYes();
            QVERIFY(waitForState(zuro::RunState::EndedPanelShown));
            clickYes();
            QVERIFY(waitForState(zuro::RunState::EndedPanelShown));
            QCOMPARE(output(), (QStringList{kEndMessage, kEndMessage}));
            QCOMPARE(errorBox.texts.size(), 2);
        }));
    }

    // While an error box is open no tick is performed, and the run resumes when it closes:
    // after a failed step, and after a rejected answer, which has turned the timer on.
    void errorBoxPausesTheRun_data() {
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<QString>("answer");
        // Lines 1 and 2 repeat: "ВВХ 1" goes back to line 1, whose "ПРИ" runs in the same
        // step, then line 2 again.
        QTest::newRow("failed step") << QStringList{"ПРИ 1", "ДЕЛ 0", "ВВХ 2"} << QString();
        QTest::newRow("rejected answer") << QStringList{"ВВД ?", "ПРИ 1", "ВВХ 1"} << "?";
    }
    void errorBoxPausesTheRun() {
        QFETCH(QStringList, program);
        QFETCH(QString, answer);
        setProgram(program);
        int boxes = 0;
        bool timerOn = true;
        QList<int> changedWhileOpen;
        QList<int> accumulatorAtBox;
        errorBox.whileOpen = [&] {
            ++boxes;
            const int before = machine().AKK;
            const int counter = machine().lineCounter();
            QEventLoop wait;
            QTimer::singleShot(50, &wait, &QEventLoop::quit);
            wait.exec();
            accumulatorAtBox.append(before);
            changedWhileOpen.append(machine().AKK != before || machine().lineCounter() != counter);
            timerOn = timerOn && Form2->timerEnabled();
            if (boxes == 3)
                Form2->close();
        };
        QVERIFY(whileShown(clickRun, [&] {
            if (!answer.isNull()) {
                QVERIFY(waitForState(zuro::RunState::WaitingForInput));
                Form2->Edit1->setText(answer);
                clickYes();
                QVERIFY(QTest::qWaitFor([&] { return machine().AKK >= 3; }));
                Form2->close();
                return;
            }
            QVERIFY(QTest::qWaitFor([&] { return boxes == 3; }));
        }));
        QCOMPARE(changedWhileOpen, QList<int>(changedWhileOpen.size(), false));
        QVERIFY(timerOn);
        if (answer.isNull()) {
            QCOMPARE(accumulatorAtBox, (QList<int>{1, 2, 3}));
            QCOMPARE(errorBox.texts, QStringList(3, QStringLiteral("Division by zero.")));
        } else {
            QCOMPARE(boxes, 1);
        }
    }

    // The memory cells stay from one run to the next; the accumulator, the line counter
    // and the output start afresh.
    void secondRunFindsTheCells() {
        setProgram({"ЗАГ 7", "ПЕР 100"});
        QVERIFY(whileShown(clickRun, [] {
            QVERIFY(waitForState(zuro::RunState::Ended));
            clickOutput();
        }));
        setProgram({"ВЫВ", "ЗАГ №100", "ВЫВ"});
        QVERIFY(whileShown(clickRun, [] {
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(output(), (QStringList{"0", "7", kEndMessage}));
            clickOutput();
        }));
        QCOMPARE(machine().PAMYAT[100], 7);
    }

    // A line too long for the editor's width runs as the lines the editor shows: the part
    // after the wrap is a line of its own.
    void wrappedLineRunsAsTwoLines() {
        QString first = QStringLiteral("ПСТ");
        std::vector<std::string> lines;
        do {
            first += QStringLiteral(" слово");
            setProgram({first + QStringLiteral(" ВЫВ")});
            lines = Form1->editorLines();
        } while (lines.size() == 1 && first.size() < 400);
        QCOMPARE(lines.size(), 2u);
        QCOMPARE(lines[1], zuro::utf8ToCp1251("ВЫВ"));
        const QString printed = decodeCp1251(std::string_view(lines[0]).substr(4));
        QVERIFY(whileShown(clickRun, [&] {
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(output(), (QStringList{printed, "0", kEndMessage}));
            clickOutput();
        }));
    }

    // The output area has the focus when the window opens and keeps it when the panel is
    // shown; Tab reaches the entry field, Enter there does not answer, and after "ДА" the
    // focus stays with the window itself until Tab or a click.
    void focus() {
        setProgram({"ВВД ПЕРВОЕ", "ВВД ВТОРОЕ", "ВЫВ"});
        QVERIFY(whileShown(clickRun, [] {
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(QApplication::focusWidget(), Form2->Memo1);
            typeText(Form2->Memo1, QStringLiteral("5"));
            QVERIFY(Form2->Edit1->text().isEmpty());

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Form2->Edit1);
            typeText(Form2->Edit1, QStringLiteral("3\n"));
            QTest::qWait(20);
            QCOMPARE(Form2->runState(), zuro::RunState::WaitingForInput);
            QCOMPARE(Form2->Panel1->caption(), QStringLiteral("ПЕРВОЕ"));
            QCOMPARE(Form2->Edit1->text(), QStringLiteral("3"));
            clickYes();
            QCOMPARE(QApplication::focusWidget(), Form2);

            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(Form2->Panel1->caption(), QStringLiteral("ВТОРОЕ"));
            QCOMPARE(QApplication::focusWidget(), Form2);
            QTest::keyClick(Form2, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), Form2->Edit1);
            typeText(Form2->Edit1, QStringLiteral("4"));
            clickYes();
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(output(), (QStringList{"4", kEndMessage}));
            clickOutput();
        }));
    }

    // Alt+F4 is the way out while the panel covers the output; the panel keeps its prompt
    // and entry into the next showing, whose run goes on behind it.
    void closeKeyKeepsThePanel() {
        setProgram({"ВВД ВОПРОС"});
        QVERIFY(whileShown(clickRun, [] {
            QVERIFY(QTest::qWaitForWindowActive(Form2));
            QVERIFY(waitForState(zuro::RunState::WaitingForInput));
            QTest::mouseClick(Form2->Edit1, Qt::LeftButton);
            typeText(Form2->Edit1, QStringLiteral("12"));
            QTest::keyClick(Form2->Edit1, Qt::Key_F4, Qt::AltModifier);
            QVERIFY(!Form2->isVisible());
        }));
        QVERIFY(Form2->inputVisible());
        QCOMPARE(Form2->Panel1->caption(), QStringLiteral("ВОПРОС"));
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("12"));

        setProgram({"ПСТ за панелью"});
        QVERIFY(whileShown(clickRun, [] {
            QVERIFY(waitForState(zuro::RunState::EndedPanelShown));
            QVERIFY(Form2->Panel1->isVisible());
            QCOMPARE(output(), (QStringList{"за панелью", kEndMessage}));
            clickYes();
            QVERIFY(waitForState(zuro::RunState::Ended));
            QCOMPARE(machine().AKK, 12);
            QCOMPARE(output(), (QStringList{"за панелью", kEndMessage, kEndMessage}));
            clickOutput();
        }));
    }
};

QTEST_MAIN(RunProgramTest)
#include "run_program_test.moc"
