// On a screen scaled twice (QT_SCALE_FACTOR=2) the program's own moves stay in screen
// pixels: an arrow moves the editor 30 of them, and the run window opens 50 right of and
// 50 above the editor, as on an unscaled screen.

#include "editor_test_support.h"
#include "run_test_support.h"

#include <QTest>

class ScaledScreenTest : public QObject {
    Q_OBJECT

    RecordingErrorBox errors_;
    std::unique_ptr<runtest::Windows> windows_;

    // A window's place in screen pixels.
    static QPoint screenPlace(const QWidget& window) {
        return window.pos() * window.devicePixelRatioF();
    }

private slots:
    void init() {
        windows_ = std::make_unique<runtest::Windows>(errors_);
        QVERIFY(QTest::qWaitForWindowExposed(&windows_->editor));
        QCOMPARE(windows_->editor.devicePixelRatioF(), 2.0);
    }
    void cleanup() { windows_.reset(); }

    void arrowsMoveThirtyScreenPixels_data() {
        QTest::addColumn<GlyphLabel * EditorControls::*>("arrow");
        QTest::addColumn<QPoint>("move");
        QTest::newRow("up") << &EditorControls::upArrow << QPoint(0, -30);
        QTest::newRow("right") << &EditorControls::rightArrow << QPoint(30, 0);
        QTest::newRow("left") << &EditorControls::leftArrow << QPoint(-30, 0);
        QTest::newRow("down") << &EditorControls::downArrow << QPoint(0, 30);
    }
    void arrowsMoveThirtyScreenPixels() {
        QFETCH(GlyphLabel * EditorControls::*, arrow);
        QFETCH(QPoint, move);
        const EditorControls& controls = windows_->editorControls;
        QTest::mouseClick(controls.moveLabel, Qt::LeftButton);
        QVERIFY(controls.movePanel->isVisible());
        const QPoint start = screenPlace(windows_->editor);
        QTest::mouseClick(controls.*arrow, Qt::LeftButton);
        QCOMPARE(screenPlace(windows_->editor), start + move);
    }

    // The run places its window from the editor's place in screen pixels, 50 right and 50
    // up.
    void runWindowOpensFiftyScreenPixelsAway() {
        RunWindowWidget& runWindow = windows_->runWindow;
        QVERIFY(windows_->whileRunning([&] {
            QCOMPARE(screenPlace(runWindow), screenPlace(windows_->editor) + QPoint(50, -50));
        }));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    ScaledScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "scaled_screen_test.moc"
