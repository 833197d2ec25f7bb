// Where the keyboard goes and where the windows stand: the program text has the keyboard
// again after a file dialog closes, the machine view never keeps it from the run window,
// the run window stands 50 right of and 50 above the editor also above the screen's top,
// minimising the editor takes the run window and the machine view along, and the editor
// opens where it fits its monitor whole.

#include "FileDialogs.h"
#include "run_test_support.h"

#include <QFileDialog>
#include <QTest>

class KeyboardAndPlacesTest : public QObject {
    Q_OBJECT

    RecordingErrorBox errors_;
    std::unique_ptr<runtest::Windows> windows_;

private slots:
    void init() {
        windows_ = std::make_unique<runtest::Windows>(errors_);
        QVERIFY(QTest::qWaitForWindowActive(&windows_->editor));
        windows_->setProgram({"ПРИ 1", "ВВХ 1"});
    }
    void cleanup() {
        windows_.reset();
        QCOMPARE(errors_.texts, QStringList());
        errors_.texts.clear();
    }

    // The editor at y = 20 once had its run window at 0 instead of -30.
    void runWindowStandsAboveTheEditorEvenOffTheTop_data() {
        QTest::addColumn<int>("editorTop");
        QTest::newRow("y = 260") << 260;
        QTest::newRow("y = 20") << 20;
        QTest::newRow("y = 0") << 0;
        QTest::newRow("y = -40") << -40;
    }
    void runWindowStandsAboveTheEditorEvenOffTheTop() {
        QFETCH(int, editorTop);
        windows_->editor.move(300, editorTop);
        for (int start = 1; start <= 2; ++start)
            QVERIFY(windows_->whileRunning(
                [&] { QCOMPARE(windows_->runWindow.pos(), QPoint(350, editorTop - 50)); }));
    }

    // The dialog once left the keyboard nowhere (with the focus at the screen's root).
    void programTextHasTheKeyboardAfterAFileDialog() {
        SystemFileDialog open(SystemFileDialog::Kind::Open, &windows_->editor);
        QTimer::singleShot(100, &open.dialog(), [&] {
            QVERIFY(QTest::qWaitForWindowActive(&open.dialog()));
            open.dialog().reject();
        });
        QCOMPARE(open.execute(), std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(&windows_->editor));
        QCOMPARE(QApplication::focusWidget(), windows_->editorControls.programText);
    }

    // Given the keyboard anyway (weston, sway), the view hands it back to the run window at
    // once, so Space, F2 and Escape still work.
    void machineViewNeverKeepsTheKeyboard() {
        MachineView* view = windows_->run.machineView;
        QVERIFY(view->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(windows_->whileRunning([&] {
            QVERIFY(QTest::qWaitForWindowActive(&windows_->runWindow));
            QTest::keyClick(windows_->run.outputArea, Qt::Key_F2);
            QVERIFY(QTest::qWaitForWindowExposed(view));
            view->activateWindow();
            QVERIFY(QTest::qWaitFor([&] { return windows_->runWindow.isActiveWindow(); }));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            QVERIFY(!view->isVisible());
        }));
    }

    // kwin once left the run window on the screen over the minimised editor.
    void minimisingTheEditorTakesTheRunWindowAlong() {
        MachineView* view = windows_->run.machineView;
        RunWindowWidget& runWindow = windows_->runWindow;
        QVERIFY(windows_->whileRunning([&] {
            QTest::keyClick(windows_->run.outputArea, Qt::Key_F2);
            QVERIFY(QTest::qWaitForWindowExposed(view));
            windows_->editor.setWindowState(Qt::WindowMinimized);
            QVERIFY(runWindow.isMinimized());
            QVERIFY(view->isMinimized());
            QTest::qWait(50); // the view does not bring itself and the others back
            QVERIFY(windows_->editor.isMinimized());
            QVERIFY(runWindow.isVisible());

            windows_->editor.setWindowState(Qt::WindowNoState);
            QVERIFY(!runWindow.isMinimized());
            QVERIFY(!view->isMinimized());
            QVERIFY(QTest::qWaitForWindowActive(&runWindow));
        }));
    }

    // The design place where the editor fits, else the nearest place where it fits whole;
    // at scale 2 on 1280 x 1024 ДВИГАТЬ and СОЗДАТЬ were once off the screen.
    void editorOpensWhereItFitsWhole_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("room") << QRect(0, 0, 1280, 1024) << QPoint(347, 260);
        QTest::newRow("just room") << QRect(0, 0, 835, 509) << QPoint(347, 260);
        QTest::newRow("too narrow") << QRect(0, 0, 800, 600) << QPoint(312, 260);
        QTest::newRow("scale 2 on 1280 x 1024") << QRect(0, 0, 640, 512) << QPoint(152, 260);
        QTest::newRow("too low") << QRect(0, 0, 1024, 400) << QPoint(347, 151);
        QTest::newRow("smaller than the editor") << QRect(0, 0, 400, 200) << QPoint(0, 0);
        QTest::newRow("a monitor further on") << QRect(1280, 100, 600, 400) << QPoint(1280, 251);
    }
    void editorOpensWhereItFitsWhole() {
        QFETCH(QRect, monitor);
        QFETCH(QPoint, place);
        QCOMPARE(editorFirstPlace(QSize(488, 249), monitor), place);
    }
};

QTEST_MAIN(KeyboardAndPlacesTest)
#include "keyboard_and_places_test.moc"
