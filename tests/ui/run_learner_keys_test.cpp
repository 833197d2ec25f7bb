// The run window's keys for learners, offscreen: the pace along its ladder, the focus rule
// that leaves the answer field its typing, pause, one step, steps back over every kind of
// tick, the machine view, the fastest pace, the editor's command keys and `zuro --pace`.

#include "editor_test_support.h"
#include "run_test_support.h"

#include "CornerNote.h"
#include "MachineView.h"
#include "StartOptions.h"

#include "machine.h"
#include "run_pace.h"

#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QScreen>

using namespace runtest;

namespace {

// What a step back must bring back, as the window shows it and the machine holds it.
struct WindowPicture {
    // The order of these fields is the order in which picture() lists its values without naming
    // them, so a field added or moved here must be added or moved there too.
    QStringList output;
    // Holds whether the panel is shown within the run window, apart from whether that window
    // itself is on the screen.
    bool panel = false;
    QString prompt;
    QString entry;
    int accumulator = 0;
    int counter = 0;
    zuro::RunState state = zuro::RunState::NotRunning;
    bool operator==(const WindowPicture&) const = default;
};

// The step-back tests compare these strings instead of the structs, so a failing QCOMPARE prints
// both pictures in full and the differing field can be read off. The state appears as its enum
// number.
QString describe(const WindowPicture& picture) {
    return QStringLiteral("output [%1], panel %2 «%3» «%4», AKK %5, counter %6, state %7")
        .arg(picture.output.join(u'|'))
        .arg(picture.panel)
        .arg(picture.prompt, picture.entry)
        .arg(picture.accumulator)
        .arg(picture.counter)
        .arg(static_cast<int>(picture.state));
}

// Reads the rows from the list's model, not from what is painted, so rows scrolled out of sight
// count as well. The name must be the object name of a QListView under the view: the pointer found
// is used unchecked.
QStringList listRows(const MachineView* view, const char* name) {
    const auto* list = view->findChild<QListView*>(QLatin1String(name));
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows.append(list->model()->index(row, 0).data().toString());
    return rows;
}

// Finds the label by object name and uses the pointer unchecked, so a label renamed in the view
// must be renamed in the calls here too.
QString labelText(const MachineView* view, const char* name) {
    return view->findChild<QLabel*>(QLatin1String(name))->text();
}

// The text must be a rung of the ladder, such as "1" or "125", because the result of fromText is
// dereferenced unchecked. A text like "100", which is off the ladder, must not be passed.
zuro::Pace pace(const char* text) {
    return *zuro::Pace::fromText(text);
}

} // namespace

// Most tests here set a program, often a pace, and hand their checks to whileRunning as a lambda.
// A failed QCOMPARE or QVERIFY inside a lambda returns from that lambda alone, not from the test
// function. A pace of one step a second keeps the timer's own ticks out of the way, so that the
// ticks counted are those made by key.
class RunLearnerKeysTest : public QObject {
    Q_OBJECT

private slots:
    // Fresh windows for each test: a panel left shown by a window closed while it asked
    // stays into the next run.
    void init() {
        // The error box outlives the windows of a single test, so the texts an earlier test
        // recorded have to go before this one counts its own.
        errorBox_.texts.clear();
        // theFastestPaceKeepsBoxesAndTheCloseClick leaves a callback here that refers to its local
        // variables. They are gone once that test returns, so the callback must not reach the next
        // one.
        errorBox_.whileOpen = nullptr;
        app_ = std::make_unique<Windows>(errorBox_);
        // Offscreen, a hidden window can stay the active one.
        app_->editor.activateWindow();
        // Activation can arrive through the event loop, so it is waited for instead of being
        // checked straight after the call.
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &app_->editor; }));
    }
    void cleanup() { app_.reset(); }

    // Every row starts from the standard pace of 64. One rung up is 125 and one rung down is 32,
    // so a row expecting 64 says that the key changed nothing.
    void paceKeysClimbAndDescendTheLadder_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("stepsPerSecond");
        QTest::newRow("+") << int(Qt::Key_Plus) << Qt::KeyboardModifiers() << 125;
        // On many keyboards "+" is typed with Shift on the "=" key, so the shifted "+" and the
        // bare "=" both have to climb.
        QTest::newRow("shifted +")
            << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 125;
        QTest::newRow("=") << int(Qt::Key_Equal) << Qt::KeyboardModifiers() << 125;
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 125;
        QTest::newRow("-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << 32;
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 32;
        QTest::newRow("Ctrl+ is not a pace key")
            << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ControlModifier) << 64;
    }
    void paceKeysClimbAndDescendTheLadder() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, stepsPerSecond);
        app_->setProgram({"НОН", "ВВХ 1"});
        QVERIFY(app_->whileRunning([&] {
            QTest::keyClick(app_->run.outputArea, Qt::Key(key), modifiers);
            QCOMPARE(app_->runWindow.pace().stepsPerSecond(), stepsPerSecond);
            // Where the pace stays at 64 there is no pace note to expect: on a first opening the
            // corner shows the note about the keys instead.
            if (stepsPerSecond != 64) {
                QVERIFY(app_->run.cornerNote->isVisible());
                QCOMPARE(app_->run.cornerNote->text(),
                         QStringLiteral("%1 ШАГ/С").arg(stepsPerSecond));
            }
        }));
    }

    void paceReachesTheFastestShowsItForASecondAndHoldsToTheNextRun() {
        app_->setProgram({"НОН", "ВВХ 1"});
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            // Five presses climb from 64 over 125, 250, 500 and 1000 to the fastest. The other
            // three check that the top of the ladder holds and does not wrap round.
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(app_->run.outputArea, Qt::Key_Plus);
            QVERIFY(app_->runWindow.pace().unlimited());
            QCOMPARE(app_->run.cornerNote->text(), QStringLiteral("МАКС"));
            QVERIFY(app_->run.cornerNote->isVisible());
            // The limit of 3 seconds leaves a slow machine room beyond the one second the note is
            // meant to stay.
            QVERIFY(QTest::qWaitFor([&] { return !app_->run.cornerNote->isVisible(); }, 3000));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Minus);
            QCOMPARE(app_->runWindow.pace().stepsPerSecond(), 1000);
        }));
        // The second run uses the same windows and sets no pace, so the 1000 found here can only
        // have been kept from the first run.
        QVERIFY(app_->whileRunning([&] {
            QCOMPARE(app_->runWindow.pace().stepsPerSecond(), 1000);
            QVERIFY(!app_->runWindow.paused());
        }));
    }

    // In the answer field the keys type, as they always did: answers may be negative.
    void keysInTheAnswerFieldType() {
        app_->setProgram({"ВВД Число?", "ВЫВ"});
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            app_->run.answerField->setFocus();
            QVERIFY(app_->run.answerField->hasFocus());
            QTest::keyClick(app_->run.answerField, Qt::Key_Minus);
            QTest::keyClick(app_->run.answerField, Qt::Key_5);
            QTest::keyClick(app_->run.answerField, Qt::Key_Space);
            QTest::keyClick(app_->run.answerField, Qt::Key_Plus);
            QTest::keyClick(app_->run.answerField, Qt::Key_Equal);
            QTest::keyClick(app_->run.answerField, Qt::Key_Minus, Qt::KeypadModifier);
            // The field holds "-5 +=-" at this point. Left puts the caret before the last "-" and
            // Backspace then removes the "=", which leaves "-5 +-". The result shows that the
            // editing keys reach the field as well as the characters.
            QTest::keyClick(app_->run.answerField, Qt::Key_Left);
            QTest::keyClick(app_->run.answerField, Qt::Key_Backspace);
            QCOMPARE(app_->run.answerField->text(), QStringLiteral("-5 +-"));
            // Typing "+", "=" and "-" has left the pace alone, and the Space typed among them has
            // not paused the run.
            QCOMPARE(app_->runWindow.pace(), zuro::Pace::standard());
            QVERIFY(!app_->runWindow.paused());
            // Outside the field the same keys are the run's again.
            app_->run.outputArea->setFocus();
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            QVERIFY(app_->runWindow.paused());
        }));
    }

    void spacePausesAndResumes() {
        app_->setProgram({"ПРИ 1", "ВВХ 1"});
        app_->runWindow.setPace(pace("1000"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(QTest::qWaitFor([&] { return app_->machine.AKK > 20; }));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            QVERIFY(app_->runWindow.paused());
            QVERIFY(app_->run.cornerNote->isVisible());
            QCOMPARE(app_->run.cornerNote->text(), QStringLiteral("ПАУЗА"));
            const int pausedAt = app_->machine.AKK;
            // At this pace 200 ms would bring about 200 more ticks, so a run that was not really
            // paused would show in the accumulator.
            QTest::qWait(200);
            QCOMPARE(app_->machine.AKK, pausedAt);
            // A pace chosen while paused shows for a second, then the pause again.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Minus);
            // One rung below 1000 is 500. The new pace is taken while the run stands still.
            QCOMPARE(app_->run.cornerNote->text(), QStringLiteral("500 ШАГ/С"));
            QVERIFY(QTest::qWaitFor(
                [&] { return app_->run.cornerNote->text() == QStringLiteral("ПАУЗА"); }, 3000));
            QCOMPARE(app_->machine.AKK, pausedAt);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            QVERIFY(!app_->runWindow.paused());
            QVERIFY(!app_->run.cornerNote->isVisible());
            // Counts from the value at the pause, so this holds only if the run went on from there
            // by its own ticks.
            QVERIFY(QTest::qWaitFor([&] { return app_->machine.AKK > pausedAt + 20; }));
        }));
    }

    // Ticks come no earlier than the pace: at one a second, none in the first half second.
    void aSlowPaceHoldsTheTicksBack() {
        app_->setProgram({"ПРИ 1", "ВВХ 1"});
        app_->runWindow.setPace(pace("1"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QTest::qWait(500);
            QCOMPARE(app_->machine.AKK, 0);
            // The accumulator stays at 1 for about a second, until the next tick makes it 2, which
            // gives the repeated check ample time to catch it.
            QVERIFY(QTest::qWaitFor([&] { return app_->machine.AKK == 1; }, 3000));
        }));
    }

    // Right and Left only while paused; otherwise the output area keeps its arrows.
    void arrowsStepOnlyWhilePaused() {
        app_->setProgram({"ПРИ 1", "ВВХ 1"});
        app_->runWindow.setPace(pace("1"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            // At one step a second no timed tick is due yet, so a 1 in the accumulator here would
            // have come from the Right key.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->machine.AKK, 0);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->machine.AKK, 1);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->machine.AKK, 2);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->machine.AKK, 1);
            // Shift with an arrow selects in the output area, as before.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right, Qt::ShiftModifier);
            QCOMPARE(app_->machine.AKK, 1);
        }));
    }

    // Steps forward one tick at a time to the end, then back to the start, over a jump, a
    // conditional both ways with its sub-step, a clear, a failing step and the end; or up
    // to an input request, over which Right does nothing more.
    void stepsBackOverEveryKindOfTick_data() {
        // The column "ticks" counts steps, not lines, and includes the one that ends the run or
        // asks for input. The column "failures" counts the error boxes that going forward opens.
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("failures");
        // The accumulator is 0 at the first "ЕСЛ 1" and 1 at the second, after "ЗАГ 1", so the
        // conditional goes each way once. Lines passed over, or performed within another line's
        // tick, have no tick of their own, which is why eleven lines take only 8 ticks. "ДЕЛ 0" is
        // the one failure.
        QTest::newRow("to the end")
            << QStringList{"ПСТ а", "ЕСЛ 1", "ПСТ б",         "ПСТ пропущено", "ОЧС",  "ДЕЛ 0",
                           "ЗАГ 1", "ЕСЛ 1", "ПСТ пропущено", "ВНЗ 1",         "ПСТ в"}
            << 8 << 1;
        // The fourth tick is the question itself. The run then waits for an answer, so "ВЫВ" is
        // not performed.
        QTest::newRow("to an input request")
            << QStringList{"ПСТ а", "ОЧС", "ПСТ б", "ВВД Число?", "ВЫВ"} << 4 << 0;
    }
    void stepsBackOverEveryKindOfTick() {
        QFETCH(QStringList, program);
        QFETCH(int, ticks);
        QFETCH(int, failures);
        app_->setProgram(program);
        app_->runWindow.setPace(pace("1"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            // Pausing before the first timed tick makes the first picture the state with nothing
            // performed.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            // With a text in the field from the start, an answer entry lost on the way forward or
            // back shows up as a difference between pictures.
            app_->run.answerField->setText(QStringLiteral("12"));
            // The picture at index i is the window after i ticks, with index 0 the start. The loop
            // below adds one more than there are ticks, for the extra Right.
            std::vector<WindowPicture> pictures{picture()};
            for (int i = 0; i < ticks + 1; ++i) {
                QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
                pictures.push_back(picture());
            }
            // The last Right found the timer off and did nothing.
            QCOMPARE(describe(pictures[ticks + 1]), describe(pictures[ticks]));
            QCOMPARE(errorBox_.texts.size(), failures);
            // Goes from ticks - 1 down to 0: with 8 ticks, the first Left must give picture 7 and
            // the eighth picture 0.
            for (int i = ticks; i-- > 0;) {
                QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
                QCOMPARE(describe(picture()), describe(pictures[i]));
            }
            // With every tick taken back, one more Left must leave the start as it is.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(describe(picture()), describe(pictures[0]));
            // Stepping back over the failing tick must not open its box a second time, so the
            // count is the same as after going forward.
            QCOMPARE(errorBox_.texts.size(), failures);
        }));
    }

    // The lines an «ОЧС» removed come back, also from an area full to its bound.
    void stepBackOverAClearOfAFullOutputArea() {
        app_->setProgram({"ОЧС", "ПСТ после"});
        app_->runWindow.setPace(pace("1"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            constexpr auto kKept = static_cast<int>(zuro::RunOutput::kKeptLines);
            // The lines go straight into the run's output, without a program printing them.
            // Exactly kKeptLines of them fill it without reaching the point at which the oldest
            // batch is dropped.
            for (int i = 0; i < kKept; ++i)
                app_->runWindow.runOutput().appendLine("строка " + std::to_string(i));
            // No tick announced the lines just appended, so the window is told of the change here
            // before the area is read.
            app_->runWindow.runChanged(true);
            const QStringList full = app_->output();
            QCOMPARE(full.size(), kKept);
            // This Right performs the "ОЧС". The next one prints a line into the emptied area, so
            // the way back has to undo an append first and then the clear.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->output(), QStringList());
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->output(), QStringList{"после"});
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->output(), QStringList());
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->output(), full);
            QVERIFY2(app_->run.outputArea->textCursor().atEnd(),
                     "the caret stands at the end, as after the appends");
        }));
    }

    // The keys show in the corner the first time the window opens, and not again; Left
    // with nothing to take back says why there.
    void theCornerNoteShowsTheKeysOnceAndWhyNoStepBack() {
        app_->setProgram({"ПРИ 1", "ВВХ 1"});
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QVERIFY(app_->run.cornerNote->isVisible());
            QCOMPARE(app_->run.cornerNote->text().toStdString(), zuro::LearnerSession::kKeysNote);
        }));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QVERIFY(!app_->run.cornerNote->isVisible());
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            app_->runWindow.setPace(pace("1"));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            // At 64 steps a second some ticks may have passed before the pause, and their number
            // differs from one machine to another. They are taken back until none is left, so that
            // the Left after the loop surely finds nothing to undo.
            while (app_->runWindow.steps() > 0)
                QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->run.cornerNote->text().toStdString(),
                     zuro::LearnerSession::kNothingDoneNote);
        }));
    }

    // At every timer event the machine view's accumulator is the one the output area's
    // last number shows or newer: never a printed number behind. Watched for a number of
    // events, however long a loaded machine takes to deliver them.
    void theMachineViewShowsTheMomentTheOutputShows() {
        app_->editor.move(0, kEditorDesignPlace.y());
        app_->setProgram({"ПРИ 1", "ВЫВ", "ВВХ 2"});
        app_->runWindow.setPace(pace("125"));
        QLabel* accumulator = app_->run.machineView->findChild<QLabel*>("Accumulator");
        QVERIFY(accumulator);
        int behind = 0;
        int compared = 0;
        // Qt calls the slots of a signal in the order they were connected, so this check comes
        // after those connected to the timer before it. It then sees the window as that timer
        // event left it.
        const QMetaObject::Connection watch =
            connect(app_->run.stepTimer, &QTimer::timeout, this, [&] {
                const QStringList output = app_->output();
                // There is nothing to compare while the view is hidden or before the first number
                // is printed. Such events are not counted either.
                if (!app_->run.machineView->isVisible() || output.isEmpty())
                    return;
                // The label reads like "АККУМУЛЯТОР 7", and the part after the last space is the
                // number.
                const int shown = accumulator->text().section(u' ', -1).toInt();
                ++compared;
                // The program only counts up, so a smaller number in the view is an older one. A
                // larger one is allowed: the accumulator may have been raised since the last
                // number was printed.
                if (shown < output.last().toInt())
                    ++behind;
            });
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(QTest::qWaitForWindowExposed(app_->run.machineView));
            // The test ends by the number of comparisons and not by time. The two minutes are only
            // a limit for a machine that delivers its timer events very slowly.
            QVERIFY(QTest::qWaitFor([&] { return compared >= 100; }, 120000));
        }));
        // The lambda refers to the local counters, while the timer and the test object live on
        // after this function. The connection has to go before the counters do.
        disconnect(watch);
        QCOMPARE(behind, 0);
    }

    void anAnswerIsNeverTakenBack() {
        app_->setProgram({"ВВД Число?", "ВЫВ"});
        app_->runWindow.setPace(pace("1"));
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            // This tick performs the question, and the run then waits although it is paused.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            app_->run.answerField->setText(QStringLiteral("7"));
            app_->clickYes();
            QCOMPARE(app_->machine.AKK, 7);
            // The answer has just been accepted, and Left must change nothing: a step back would
            // have shown as a return to waiting for input or as another accumulator.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->runWindow.runState(), zuro::RunState::Running);
            QCOMPARE(app_->machine.AKK, 7);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            QCOMPARE(app_->output(), QStringList{"7"});
            // The first Left takes back the printed 7. The second one meets the answer and stops
            // there, so the accumulator keeps its 7.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(app_->output(), QStringList());
            QCOMPARE(app_->machine.AKK, 7);
        }));
    }

    void machineViewShowsTheRunBesideTheWindow() {
        // The run window opens 50 pixels right of the editor: room for the view to its right.
        app_->editor.move(0, kEditorDesignPlace.y());
        app_->setProgram({"ЗАГ 5", "ПЕР 3", "ПРИ 1", "ВВХ 1"});
        app_->runWindow.setPace(pace("1"));
        MachineView* view = app_->run.machineView;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(app_->run.outputArea, Qt::Key_Right);
            // The steps before this have not opened the view; it takes F2 to do so.
            QVERIFY(!view->isVisible());
            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(view->isVisible());
            QCOMPARE(view->windowTitle(), QStringLiteral("МАШИНА"));
            QCOMPARE(labelText(view, "CellsHeading"), QStringLiteral("ЯЧЕЙКИ, НОВЫЕ СВЕРХУ"));
            QCOMPARE(labelText(view, "LinesHeading"), QStringLiteral("СТРОКИ × РАЗ"));
            // The view is a window of its own and still a child of the run window, so Qt destroys
            // it along with its parent.
            QVERIFY(view->isWindow());
            QCOMPARE(view->parentWidget(), &app_->runWindow);
            QVERIFY(view->frameGeometry().left() > app_->runWindow.frameGeometry().right());
            QCOMPARE(view->frameGeometry().top(), app_->runWindow.frameGeometry().top());
            // Keys still go to the run window.
            QCOMPARE(QApplication::activeWindow(), &app_->runWindow);

            QCOMPARE(labelText(view, "Counter"), QStringLiteral("СЧЁТЧИК 3: ПРИ 1"));
            QCOMPARE(labelText(view, "Accumulator"), QStringLiteral("АККУМУЛЯТОР 7"));
            QCOMPARE(labelText(view, "Steps"), QStringLiteral("ШАГОВ 4"));
            QCOMPARE(labelText(view, "Pace"), QStringLiteral("ТЕМП 1 ШАГ/С · ПАУЗА"));
            QCOMPARE(listRows(view, "Cells"), QStringList{"3 = 5"});
            QCOMPARE(listRows(view, "Lines"), (QStringList{"1 × 1", "2 × 1", "3 × 2", "4 × 1"}));

            // A step back shows at once.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Left);
            QCOMPARE(labelText(view, "Steps"), QStringLiteral("ШАГОВ 3"));
            QCOMPARE(labelText(view, "Accumulator"), QStringLiteral("АККУМУЛЯТОР 6"));
            QCOMPARE(listRows(view, "Lines"), (QStringList{"1 × 1", "2 × 1", "3 × 1"}));
            // A run that goes on shows within a refresh.
            QTest::keyClick(app_->run.outputArea, Qt::Key_Plus);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            // One rung above 1 is 2, and the pause mark leaves the label once Space has set the
            // run going again.
            QVERIFY(QTest::qWaitFor(
                [&] { return labelText(view, "Pace") == QStringLiteral("ТЕМП 2 ШАГ/С"); }));
            QVERIFY(QTest::qWaitFor(
                [&] { return labelText(view, "Steps") == QStringLiteral("ШАГОВ 4"); }, 3000));

            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(!view->isVisible());
            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(view->isVisible());
            // A click on the output closes the run window, and the view, open at this moment, has
            // to go with it.
            app_->clickOutput();
            QVERIFY(!app_->runWindow.isVisible());
            QVERIFY(!view->isVisible());
        }));
        app_->editor.move(kEditorDesignPlace);
    }

    void machineViewGoesLeftWhereTheRightHasNoRoom() {
        app_->setProgram({"НОН", "ВВХ 1"});
        MachineView* view = app_->run.machineView;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            const QRect screen = app_->runWindow.screen()->availableGeometry();
            // Checks the premise first: with the gap of 8 pixels the view would pass the right
            // edge of the screen. On a screen wide enough for it the test would otherwise fail
            // further down with a misleading message.
            QVERIFY(app_->runWindow.frameGeometry().right() + 8 + view->frameGeometry().width() >
                    screen.right());
            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(view->isVisible());
            QVERIFY(view->frameGeometry().right() < app_->runWindow.frameGeometry().left());
            QVERIFY(view->frameGeometry().left() >= screen.left());
        }));
        // The view was open when the run finished, and it must not stay behind without its run
        // window.
        QVERIFY(!view->isVisible());
    }

    // With no room on either side, the view goes where the screen has most room and is
    // made to fit there: never over the run window, never off the screen.
    void machineViewNeverCoversTheRunWindow() {
        const QRect screen = app_->editor.screen()->availableGeometry();
        // Puts the editor near the middle of the screen, so that the run window, which stands
        // beside and above it, leaves little room on either side.
        app_->editor.move(screen.center().x() - 250, screen.center().y() - 100);
        app_->setProgram({"НОН", "ВВХ 1"});
        MachineView* view = app_->run.machineView;
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Running));
            const QRect run = app_->runWindow.frameGeometry();
            // Makes sure that neither side offers 328 pixels, the condition under which the view
            // has to be fitted in.
            QVERIFY(run.left() - screen.left() < 8 + 320);
            QVERIFY(screen.right() - run.right() < 8 + 320);
            QTest::keyClick(app_->run.outputArea, Qt::Key_F2);
            QVERIFY(view->isVisible());
            QVERIFY(!view->frameGeometry().intersects(run));
            QVERIFY(screen.contains(view->frameGeometry()));
        }));
    }

    // A tick stays one tick at the fastest pace: each failing step opens its box, nothing
    // is performed while it is open, the run waits, paused, after it until Space, and a
    // click on the output closes the window at once.
    void theFastestPaceKeepsBoxesAndTheCloseClick() {
        app_->setProgram({"ПРИ 1", "ПЕР 10", "ДЕЛ 0", "ВВХ 3"});
        app_->runWindow.setPace(zuro::Pace::fastest());
        QList<int> accumulatorAtBox;
        bool movedBehindABox = false;
        // Runs inside the error box's show(). The wait turns the event loop, as a modal box does,
        // so a timer still ticking behind the box would get its chance to move the line counter.
        errorBox_.whileOpen = [&] {
            accumulatorAtBox.append(app_->machine.AKK);
            const int counter = app_->machine.lineCounter();
            QTest::qWait(20);
            // Keeps a movement seen behind one box through the boxes that follow. The flag is
            // checked after the run, because a QVERIFY in here would only leave this callback.
            movedBehindABox |= app_->machine.lineCounter() != counter;
        };
        QVERIFY(app_->whileRunning([&] {
            for (int box = 1; box <= 5; ++box) {
                // A box opened by a timer tick runs within this wait, so the condition is tested
                // again only after that box has closed. The run must be paused by then.
                QVERIFY(QTest::qWaitFor([&] { return accumulatorAtBox.size() == box; }));
                QVERIFY(app_->runWindow.paused());
                // At the fastest pace 5 ms would be enough for another failure if the run had not
                // really stopped.
                QTest::qWait(5);
                QCOMPARE(accumulatorAtBox.size(), box);
                QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
            }
            // The sixth box is followed by a click instead of Space, so the window is closed from
            // the paused state.
            QVERIFY(QTest::qWaitFor([&] { return accumulatorAtBox.size() == 6; }));
            app_->clickOutput();
            QVERIFY(!app_->runWindow.isVisible());
            const int closedAt = app_->machine.AKK;
            QTest::qWait(20);
            QCOMPARE(app_->machine.AKK, closedAt);
        }));
        QVERIFY(!movedBehindABox);
        for (int box = 0; box < 5; ++box)
            QCOMPARE(accumulatorAtBox.at(box), box + 1);
    }

    void editorKeysActAsClicks_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The command decides which trace of the key's work the test looks for.
        QTest::addColumn<QString>("command");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl << "open";
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "save";
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << "new";
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "run";
        QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << "help";
    }
    void editorKeysActAsClicks() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, command);
        EditorControls& editor = app_->editorControls;
        ScriptedDialog openDialog;
        ScriptedDialog saveDialog;
        // The scripted dialogs stand in for the system's and count how often they are shown, so
        // Ctrl+O and Ctrl+S can be checked without a real dialog.
        app_->editor.setFileDialogs(&openDialog, &saveDialog);
        // Sets up a fresh state, presses the key once and returns whether the command left its
        // trace. It is called with the editor covered and uncovered, so it must leave no counts
        // behind.
        const auto pressAndSee = [&] {
            // The program must not be empty, or an emptied text would prove nothing about Ctrl+N.
            // The viewer and the error texts are cleared for the same reason: they are the
            // evidence for F1.
            app_->setProgram({"ПСТ а"});
            editor.viewer->clear();
            errorBox_.texts.clear();
            bool ran = false;
            if (command == "run") {
                // The first callback presses the key, and the second notes whether the run window
                // is up.
                app_->whileShown(
                    [&] { QTest::keyClick(editor.programText, Qt::Key(key), modifiers); },
                    [&] { ran = app_->runWindow.isVisible(); });
            } else {
                QTest::keyClick(editor.programText, Qt::Key(key), modifiers);
            }
            const bool acted = command == "open"   ? openDialog.showings == 1
                               : command == "save" ? saveDialog.showings == 1
                               : command == "new"  ? editor.programText->toPlainText().isEmpty()
                               // the help text, or the box that says it cannot be read
                               : command == "help" ? !editor.viewer->toPlainText().isEmpty() ||
                                                         !errorBox_.texts.isEmpty()
                                                   : ran;
            // Each call expects exactly one showing, so the counts start from 0 again for the next
            // one.
            openDialog.showings = saveDialog.showings = 0;
            return acted;
        };
        // Covered by the move panel or the viewer, the labels take no clicks, and the keys
        // do nothing either.
        editor.movePanel->show();
        QVERIFY(!pressAndSee());
        editor.movePanel->hide();
        editor.viewer->show();
        const bool actedUnderViewer = pressAndSee();
        editor.viewer->hide();
        QVERIFY(!actedUnderViewer);
        // With nothing covering the editor the same key must act. This shows that the two refusals
        // above came from the cover and not from a key without effect.
        QVERIFY(pressAndSee());
        editor.viewer->hide();
        // The dialogs are local and the editor outlives them, so it must let go of both pointers
        // before they are destroyed.
        app_->editor.setFileDialogs(nullptr, nullptr);
    }

    // Rows that expect an error leave the pace and the file empty, as the test does not look at
    // them then.
    void paceOnTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("pace");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        const QString choices =
            QStringLiteral("1, 2, 4, 8, 16, 32, 64, 125, 250, 500, 1000 or max");
        QTest::newRow("none") << QStringList{"zuro"} << "64"
                              << ""
                              << "";
        QTest::newRow("a file") << QStringList{"zuro", "a.ZUR"} << "64"
                                << "a.ZUR"
                                << "";
        QTest::newRow("a rung") << QStringList{"zuro", "--pace", "250", "a.ZUR"} << "250"
                                << "a.ZUR"
                                << "";
        // The option may stand after the file, and its value may follow an equals sign instead of
        // a space.
        QTest::newRow("max after the file") << QStringList{"zuro", "a.ZUR", "--pace=max"} << "max"
                                            << "a.ZUR"
                                            << "";
        // A number between two rungs is refused, not rounded: 100 lies between 64 and 125.
        QTest::newRow("off the ladder") << QStringList{"zuro", "--pace", "100"} << ""
                                        << ""
                                        << "--pace takes " + choices + ", not '100'";
        QTest::newRow("empty") << QStringList{"zuro", "--pace="} << ""
                               << ""
                               << "--pace takes " + choices + ", not ''";
        // A missing value has a message of its own, while the empty value in the row above is
        // reported as a wrong one.
        QTest::newRow("no value") << QStringList{"zuro", "--pace"} << ""
                                  << ""
                                  << "--pace needs a value: " + choices;
    }
    void paceOnTheCommandLine() {
        QFETCH(QStringList, arguments);
        // This local variable hides the helper pace() within the function, which is why fromText
        // is called directly below.
        QFETCH(QString, pace);
        QFETCH(QString, file);
        QFETCH(QString, error);
        const StartOptions options = readStartOptions(arguments);
        QCOMPARE(options.error, error);
        // The expected pace is an empty text in these rows, and dereferencing what fromText makes
        // of it would not be valid.
        if (!error.isEmpty())
            return;
        QCOMPARE(options.pace, *zuro::Pace::fromText(pace.toStdString()));
        QCOMPARE(options.programFile, file);
    }

    // A bad pace ends the program with status 2 and a message, before any window shows.
    void aBadPaceEndsTheProgram() {
        QProcess zuro;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child process gets the offscreen platform whatever the surroundings of the test are,
        // so it needs no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        zuro.setProcessEnvironment(environment);
        zuro.start(QStringLiteral(ZURO_BUILD_DIR "/zuro"),
                   {QStringLiteral("--pace"), QStringLiteral("fast")});
        QVERIFY(zuro.waitForFinished(10000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(zuro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zuro.exitCode(), 2);
        QVERIFY2(zuro.readAllStandardError().contains("zuro: --pace takes 1, 2, 4"),
                 "the message names the values --pace takes");
    }

private:
    // Takes the output, the panel, the prompt, the entry and the state from the window, but the
    // accumulator and the counter from the machine. A step back that restores only one of the two
    // therefore shows. The values must stand in the order of the struct's fields.
    WindowPicture picture() const {
        return {app_->output(),
                app_->run.inputPanel->isVisibleTo(&app_->runWindow),
                app_->run.inputPanel->caption(),
                app_->run.answerField->text(),
                app_->machine.AKK,
                app_->machine.lineCounter(),
                app_->runWindow.runState()};
    }

    // Declared before the windows, which report to it: members are destroyed in reverse order, so
    // the box is still there while the windows go.
    RecordingErrorBox errorBox_;
    std::unique_ptr<Windows> app_;
};

QTEST_MAIN(RunLearnerKeysTest)
#include "run_learner_keys_test.moc"
