// A program whose every tick fails, run in the run window with an error box that stays open
// while the user reads it, as a modal box does: one box at a time, nothing performed while
// it is open, the run paused after it until Space goes on with the next line, and a click on the
// output area after a box closing the window. Checked with a box that holds its own event
// loop, and with the application's real message box.

#include "run_test_support.h"

#include "TextLabel.h"

#include "machine.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

using namespace runtest;

namespace {

// Every tick fails: lines 1 to 3 divide by zero, and line 4 jumps back to line 1, whose
// "ДЕЛ" is then tested in the same step and fails as well. So the boxes find the line
// counter at 1, 2, 3, 1, 2, 3, ... as long as each tick after a box is the next one.
const QStringList kFailingLoop{"ДЕЛ 0", "ДЕЛ 0", "ДЕЛ 0", "ВВХ 3"};

// The same loop on lines 2 to 5, after a question on line 1.
const QStringList kQuestionThenFailingLoop{"ВВД ?", "ДЕЛ 0", "ДЕЛ 0", "ДЕЛ 0", "ВВХ 3"};

// The counter the box-th failing tick finds when the loop starts at line `first`.
int loopCounter(int box, int first) {
    return first + box % 3;
}

const QString kDivision = QStringLiteral("Division by zero.");

// One box as the user saw it.
struct BoxRecord {
    QString text;
    int counter = 0;       // the line counter when it opened
    bool runMoved = false; // the counter or the accumulator changed while it was open
};

// Stays open for a while in an event loop of its own, as a modal box does while the user
// reads it. A box opened while another is open is recorded and returns at once, so that a
// window that stacks boxes fails the checks instead of nesting them without end.
class LingeringErrorBox : public ErrorBox {
public:
    static constexpr int kOpenMs = 30;

    int openNow = 0;
    int mostOpenAtOnce = 0;
    QList<BoxRecord> boxes;

    int closed() const { return static_cast<int>(boxes.size()) - openNow; }

    const Windows* windows = nullptr; // the windows that report to this box

    void show(const QString& text) override {
        ++openNow;
        mostOpenAtOnce = std::max(mostOpenAtOnce, openNow);
        boxes.append({text, windows->machine.lineCounter()});
        const auto index = boxes.size() - 1;
        if (openNow == 1) {
            const int accumulator = windows->machine.AKK;
            QEventLoop reading;
            QTimer::singleShot(kOpenMs, &reading, &QEventLoop::quit);
            reading.exec();
            BoxRecord& record = boxes[index];
            record.runMoved = windows->machine.lineCounter() != record.counter ||
                              windows->machine.AKK != accumulator;
        }
        --openNow;
    }
};

} // namespace

class RunErrorStormTest : public QObject {
    Q_OBJECT

    LingeringErrorBox box;
    MessageErrorBox realBox;
    std::unique_ptr<Windows> app_;

    // The boxes from `from` on come from failing ticks of the loop that starts at line
    // `firstLoopLine`: each found the loop's next line, and saw nothing performed while it
    // was open.
    void verifyStorm(qsizetype from, int firstLoopLine) {
        QVERIFY(box.boxes.size() > from + 1);
        for (qsizetype i = from; i < box.boxes.size(); ++i) {
            const BoxRecord& record = box.boxes[i];
            QCOMPARE(record.text, kDivision);
            QCOMPARE(record.counter, loopCounter(static_cast<int>(i - from), firstLoopLine));
            QVERIFY(!record.runMoved);
        }
    }

    // After each of the next `count` boxes the run stays paused, with "ПАУЗА" in the
    // corner, and nothing more fails until Space goes on.
    void goOnAfterEachBox(int count) {
        for (int i = 0; i < count; ++i) {
            const int before = box.closed();
            QVERIFY(QTest::qWaitFor([&] { return box.closed() > before; }));
            QVERIFY(app_->runWindow.paused());
            QCOMPARE(app_->run.cornerNote->text(), QStringLiteral("ПАУЗА"));
            QTest::qWait(2 * LingeringErrorBox::kOpenMs);
            QCOMPARE(box.closed(), before + 1);
            QTest::keyClick(app_->run.outputArea, Qt::Key_Space);
        }
    }

private slots:
    void init() {
        box = LingeringErrorBox();
        app_ = std::make_unique<Windows>(box);
        box.windows = app_.get();
    }
    void cleanup() { app_.reset(); }

    // The failing ticks open one box at a time; after each the run waits, paused, and Space
    // goes on with the next line, which fails again.
    void failingTicksOneBoxAtATime() {
        app_->setProgram(kFailingLoop);
        QVERIFY(app_->whileRunning([&] { goOnAfterEachBox(6); }));
        QCOMPARE(box.mostOpenAtOnce, 1);
        verifyStorm(0, 1);
    }

    // A rejected answer opens a box; nothing is performed behind it, and once it is closed the
    // run goes on unpaused, with the panel shown, into the failing loop, which pauses after
    // each box. A valid answer between two boxes hides the panel, and the storm goes on.
    void rejectedAnswerDuringTheStorm() {
        app_->setProgram(kQuestionThenFailingLoop);
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::WaitingForInput));
            app_->run.answerField->setText(QStringLiteral("x"));
            app_->clickYes();
            QCOMPARE(box.boxes.size(), 1);
            QCOMPARE(box.boxes[0].text, QStringLiteral("'x' is not a valid integer value."));
            QCOMPARE(box.boxes[0].counter, 1);
            QVERIFY(!box.boxes[0].runMoved);
            QVERIFY(!app_->runWindow.paused());
            goOnAfterEachBox(3);
            QVERIFY(app_->panelShown());

            QCOMPARE(box.openNow, 0);
            app_->run.answerField->setText(QStringLiteral("7"));
            app_->clickYes();
            QVERIFY(!app_->panelShown());
            QCOMPARE(app_->machine.AKK, 7);
            goOnAfterEachBox(3);
        }));
        QCOMPARE(box.mostOpenAtOnce, 1);
        verifyStorm(1, 2);
    }

    // After a box the output area takes clicks, and one closes the window: no step and no
    // box follows.
    void clickBetweenBoxesCloses() {
        app_->setProgram(kFailingLoop);
        int boxesAtClick = -1;
        int counterAtClick = -1;
        QVERIFY(app_->whileRunning([&] {
            goOnAfterEachBox(2);
            QVERIFY(QTest::qWaitFor([&] { return box.closed() >= 3; }));
            QCOMPARE(box.openNow, 0);
            QVERIFY(app_->runWindow.paused());
            boxesAtClick = box.closed();
            counterAtClick = app_->machine.lineCounter();
            app_->clickOutput();
            QVERIFY(!app_->runWindow.isVisible());
        }));
        // Longer than a box stays open: a run still going would have failed again by now.
        QTest::qWait(2 * LingeringErrorBox::kOpenMs);
        QCOMPARE(box.boxes.size(), boxesAtClick);
        QCOMPARE(app_->machine.lineCounter(), counterAtClick);
        QVERIFY(!app_->timerRunning());
        QCOMPARE(box.mostOpenAtOnce, 1);
    }

    // The application's own message box, accepted 20 ms after it appears, then Space: never
    // two on the screen, nothing performed while one is up, and the run goes on after each.
    void realMessageBoxOneAtATime() {
        app_ = std::make_unique<Windows>(realBox);
        app_->setProgram(kFailingLoop);
        int mostVisible = 0;
        int accepted = 0;
        QStringList texts;
        QList<int> counterAtBox;
        int boxesDuringWhichTheRunMoved = 0;
        struct Seen {
            QElapsedTimer since;
            int counter = 0;
        };
        QHash<QMessageBox*, Seen> seen;
        QTimer reader;
        reader.setTimerType(Qt::PreciseTimer);
        reader.setInterval(2);
        connect(&reader, &QTimer::timeout, [&] {
            QList<QMessageBox*> visible;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* messageBox = qobject_cast<QMessageBox*>(widget))
                    if (messageBox->isVisible())
                        visible.append(messageBox);
            mostVisible = std::max(mostVisible, static_cast<int>(visible.size()));
            for (QMessageBox* messageBox : visible) {
                if (!seen.contains(messageBox)) {
                    seen[messageBox].since.start();
                    seen[messageBox].counter = app_->machine.lineCounter();
                    texts.append(messageBox->text());
                    counterAtBox.append(app_->machine.lineCounter());
                    continue;
                }
                if (seen[messageBox].since.elapsed() < 20)
                    continue;
                if (app_->machine.lineCounter() != seen[messageBox].counter)
                    ++boxesDuringWhichTheRunMoved;
                seen.remove(messageBox); // the next box may come at the same address
                ++accepted;
                messageBox->button(QMessageBox::Ok)->click();
                QTimer::singleShot(0, app_->run.outputArea,
                                   [&] { QTest::keyClick(app_->run.outputArea, Qt::Key_Space); });
            }
        });
        reader.start();
        QVERIFY(
            app_->whileRunning([&] { QVERIFY(QTest::qWaitFor([&] { return accepted >= 4; })); }));
        reader.stop();
        QCOMPARE(mostVisible, 1);
        QCOMPARE(boxesDuringWhichTheRunMoved, 0);
        QCOMPARE(texts, QStringList(texts.size(), kDivision));
        QVERIFY(counterAtBox.size() >= 4);
        for (int i = 0; i < counterAtBox.size(); ++i)
            QCOMPARE(counterAtBox[i], loopCounter(i, 1));
    }
};

QTEST_MAIN(RunErrorStormTest)
#include "run_error_storm_test.moc"
