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

class RunProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Fresh windows for each test: a panel left shown stays into the next run.
    void init() {
        errorBox_.texts.clear();
        errorBox_.whileOpen = nullptr;
        app_ = std::make_unique<Windows>(errorBox_);
    }
    void cleanup() { app_.reset(); }

    // Typed into the editor, run with "ЗАПУСК", read and closed with a click; the editor
    // then takes the keyboard again.
    void typedProgramRunsAndCloses() {
        app_->editorControls.programText->clear();
        QVERIFY(QTest::qWaitForWindowActive(&app_->editor));
        typeText(app_->editorControls.programText, QStringLiteral("ЗАГ 2\nУМН 21\nВЫВ"));
        QCOMPARE(app_->editor.editorLines().size(), 3u);

        QVERIFY(app_->whileRunFromEditor([&] {
            QCOMPARE(QApplication::activeModalWidget(), &app_->runWindow);
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->runWindow.pos(), app_->editor.pos() + QPoint(50, -50));
            QCOMPARE(app_->output(), (QStringList{"42", kEndMessage}));
            QCOMPARE(app_->machine.AKK, 42);
            app_->clickOutput();
            QVERIFY(!app_->runWindow.isVisible());
        }));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(&app_->editor));
        typeText(app_->editorControls.programText, QStringLiteral("\nПСТ ещё"));
        QCOMPARE(app_->editor.editorLines().back(), zuro::utf8ToCp1251("ПСТ ещё"));
        QVERIFY(errorBox_.texts.isEmpty());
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
        app_->setProgram(program);
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), expected);
            app_->clickOutput();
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
        app_->setProgram({"ЗАГ 99", "ВВД СКОЛЬКО?", "ВЫВ"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(app_->run.inputPanel->caption(), QStringLiteral("СКОЛЬКО?"));
            QTest::mouseClick(app_->run.answerField, Qt::LeftButton);
            typeText(app_->run.answerField, typed);
            app_->clickYes();
            QVERIFY(!app_->panelShown());
            QVERIFY(app_->run.answerField->text().isEmpty());
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), (QStringList{printed, kEndMessage}));
            app_->clickOutput();
        }));
        QVERIFY(errorBox_.texts.isEmpty());
    }

    // A rejected answer is reported and the run goes on with the panel shown; the end
    // reached then appends its message again after a valid answer, which hides the panel.
    void rejectedAnswer() {
        app_->setProgram({"ВВД ЧИСЛО", "ПСТ дальше"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            QTest::mouseClick(app_->run.answerField, Qt::LeftButton);
            typeText(app_->run.answerField, QStringLiteral("пять"));
            app_->machine.AKK = 5;
            app_->clickYes();
            QCOMPARE(errorBox_.texts, QStringList{"'пять' is not a valid integer value."});
            QCOMPARE(app_->machine.AKK, 5);
            QCOMPARE(app_->run.answerField->text(), QStringLiteral("пять"));
            QVERIFY(app_->panelShown());
            QVERIFY(app_->waitForState(zuro::RunState::EndedPanelShown));
            QCOMPARE(app_->output(), (QStringList{"дальше", kEndMessage}));

            app_->run.answerField->setText(QStringLiteral("8"));
            app_->clickYes();
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->machine.AKK, 8);
            QVERIFY(!app_->panelShown());
            QCOMPARE(app_->output(), (QStringList{"дальше", kEndMessage, kEndMessage}));
            app_->clickOutput();
        }));
    }

    // Any click on "ДА" with the end reached behind the panel restarts the timer for one
    // tick, which appends the end message again; an invalid entry keeps the panel.
    void yesAfterTheEndWithThePanelShown() {
        app_->setProgram({"ВВД ?"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            app_->run.answerField->setText(QStringLiteral("x"));
            app_->clickYes();
            QVERIFY(app_->waitForState(zuro::RunState::EndedPanelShown));
            app_->clickYes();
            QVERIFY(app_->waitForState(zuro::RunState::EndedPanelShown));
            QCOMPARE(app_->output(), (QStringList{kEndMessage, kEndMessage}));
            QCOMPARE(errorBox_.texts.size(), 2);
        }));
    }

    // While an error box is open no tick is performed. After a failed
    // step the run stays paused once the box closes, and Space goes on; after a rejected
    // answer it goes on at once, with the panel shown.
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
        app_->setProgram(program);
        int boxes = 0;
        QList<int> changedWhileOpen;
        QList<int> accumulatorAtBox;
        errorBox_.whileOpen = [&] {
            ++boxes;
            const int before = app_->machine.AKK;
            const int counter = app_->machine.lineCounter();
            QEventLoop wait;
            QTimer::singleShot(50, &wait, &QEventLoop::quit);
            wait.exec();
            accumulatorAtBox.append(before);
            changedWhileOpen.append(app_->machine.AKK != before ||
                                    app_->machine.lineCounter() != counter);
        };
        QVERIFY(app_->whileRunFromEditor([&] {
            if (!answer.isNull()) {
                QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
                app_->run.answerField->setText(answer);
                app_->clickYes();
                QVERIFY(QTest::qWaitFor([&] { return app_->machine.AKK >= 3; }));
                app_->runWindow.close();
                return;
            }
            for (int box = 1; box <= 3; ++box) {
                QVERIFY(QTest::qWaitFor([&] { return boxes == box; }));
                QVERIFY(app_->runWindow.paused());
                QVERIFY(!app_->timerRunning());
                QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            }
            QVERIFY(QTest::qWaitFor([&] { return boxes == 4; }));
            app_->runWindow.close();
        }));
        QCOMPARE(changedWhileOpen, QList<int>(changedWhileOpen.size(), false));
        if (answer.isNull()) {
            QCOMPARE(accumulatorAtBox, (QList<int>{1, 2, 3, 4}));
            QCOMPARE(errorBox_.texts, QStringList(4, QStringLiteral("Division by zero.")));
        } else {
            QCOMPARE(boxes, 1);
        }
    }

    // The memory cells stay from one run to the next; the accumulator, the line counter
    // and the output start afresh.
    void secondRunFindsTheCells() {
        app_->setProgram({"ЗАГ 7", "ПЕР 100"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            app_->clickOutput();
        }));
        app_->setProgram({"ВЫВ", "ЗАГ №100", "ВЫВ"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), (QStringList{"0", "7", kEndMessage}));
            app_->clickOutput();
        }));
        QCOMPARE(app_->machine.PAMYAT[100], 7);
    }

    // A line too long for the editor's width runs as the lines the editor shows: the part
    // after the wrap is a line of its own.
    void wrappedLineRunsAsTwoLines() {
        QString first = QStringLiteral("ПСТ");
        std::vector<std::string> lines;
        do {
            first += QStringLiteral(" слово");
            app_->setProgram({first + QStringLiteral(" ВЫВ")});
            lines = app_->editor.editorLines();
        } while (lines.size() == 1 && first.size() < 400);
        QCOMPARE(lines.size(), 2u);
        QCOMPARE(lines[1], zuro::utf8ToCp1251("ВЫВ"));
        const QString printed = decodeCp1251(std::string_view(lines[0]).substr(4));
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), (QStringList{printed, "0", kEndMessage}));
            app_->clickOutput();
        }));
    }

    // The output area has the focus when the window opens and keeps it when the panel is
    // shown; Tab reaches the entry field, Enter there does not answer, and after "ДА" the
    // focus stays with the window itself until Tab or a click.
    void focus() {
        app_->setProgram({"ВВД ПЕРВОЕ", "ВВД ВТОРОЕ", "ВЫВ"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(QTest::qWaitForWindowActive(&app_->runWindow));
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(QApplication::focusWidget(), app_->run.outputArea);
            typeText(app_->run.outputArea, QStringLiteral("5"));
            QVERIFY(app_->run.answerField->text().isEmpty());

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), app_->run.answerField);
            typeText(app_->run.answerField, QStringLiteral("3\n"));
            QTest::qWait(20);
            QCOMPARE(app_->runWindow.runState(), zuro::RunState::WaitingForInput);
            QCOMPARE(app_->run.inputPanel->caption(), QStringLiteral("ПЕРВОЕ"));
            QCOMPARE(app_->run.answerField->text(), QStringLiteral("3"));
            app_->clickYes();
            QCOMPARE(QApplication::focusWidget(), &app_->runWindow);

            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            QCOMPARE(app_->run.inputPanel->caption(), QStringLiteral("ВТОРОЕ"));
            QCOMPARE(QApplication::focusWidget(), &app_->runWindow);
            QTest::keyClick(&app_->runWindow, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), app_->run.answerField);
            typeText(app_->run.answerField, QStringLiteral("4"));
            app_->clickYes();
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->output(), (QStringList{"4", kEndMessage}));
            app_->clickOutput();
        }));
    }

    // Alt+F4 is the way out while the panel covers the output; the panel keeps its prompt
    // and entry into the next showing, whose run goes on behind it.
    void closeKeyKeepsThePanel() {
        app_->setProgram({"ВВД ВОПРОС"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(QTest::qWaitForWindowActive(&app_->runWindow));
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            QTest::mouseClick(app_->run.answerField, Qt::LeftButton);
            typeText(app_->run.answerField, QStringLiteral("12"));
            QTest::keyClick(app_->run.answerField, Qt::Key_F4, Qt::AltModifier);
            QVERIFY(!app_->runWindow.isVisible());
        }));
        QVERIFY(app_->panelShown());
        QCOMPARE(app_->run.inputPanel->caption(), QStringLiteral("ВОПРОС"));
        QCOMPARE(app_->run.answerField->text(), QStringLiteral("12"));

        app_->setProgram({"ПСТ за панелью"});
        QVERIFY(app_->whileRunFromEditor([&] {
            QVERIFY(app_->waitForState(zuro::RunState::EndedPanelShown));
            QVERIFY(app_->run.inputPanel->isVisible());
            QCOMPARE(app_->output(), (QStringList{"за панелью", kEndMessage}));
            app_->clickYes();
            QVERIFY(app_->waitForState(zuro::RunState::Ended));
            QCOMPARE(app_->machine.AKK, 12);
            QCOMPARE(app_->output(), (QStringList{"за панелью", kEndMessage, kEndMessage}));
            app_->clickOutput();
        }));
    }

private:
    RecordingErrorBox errorBox_;
    std::unique_ptr<Windows> app_;
};

QTEST_MAIN(RunProgramTest)
#include "run_program_test.moc"
