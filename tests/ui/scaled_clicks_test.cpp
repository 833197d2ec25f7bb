// On a scaled screen (QT_SCALE_FACTOR 1.25, 1.5 or 2, one run each) a label's click area is
// the device pixels drawn for its rectangle: a press and release on each device pixel just
// inside and just outside each of its four edges, given to the window as the platform gives
// it (in the toolkit's pixels, 15.5 at scale 2), clicks it or not. At scale 2 every label's
// click area was once a device pixel up and to the left of its rectangle.

#include "editor_test_support.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>

class ScaledClicksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEditor> editor_;

    // A press and a release at a device pixel of the window.
    void clickDevicePixel(QPoint pixel) {
        QWindow* window = editor_->window.windowHandle();
        const qreal ratio = editor_->window.devicePixelRatioF();
        const QPointF at(pixel.x() / ratio, pixel.y() / ratio);
        const QPointF global = at + editor_->window.pos();
        static int time = 0;
        time += 1000; // never the second click of a double click
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, time);
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, time + 10);
    }

private slots:
    void init() {
        QVERIFY(showEditor(editor_, true));
        // The labels' clicks are counted, their commands not run.
        for (QAction* action : editor_->window.actions())
            action->setEnabled(false);
    }
    void cleanup() { editor_.reset(); }

    void labelsClickWithinTheirDrawnDevicePixels_data() {
        QTest::addColumn<TextLabelRole>("label");
        QTest::newRow("ОТКРЫТЬ") << &EditorControls::openLabel;
        QTest::newRow("О ПРОГРАММЕ") << &EditorControls::aboutLabel;
        QTest::newRow("ЗАКРЫТЬ") << &EditorControls::closeLabel;
        QTest::newRow("ДВИГАТЬ") << &EditorControls::moveLabel;
        QTest::newRow("СПРАВКА") << &EditorControls::helpLabel;
        QTest::newRow("СОХРАНИТЬ") << &EditorControls::saveLabel;
        QTest::newRow("ЗАПУСК") << &EditorControls::runLabel;
        QTest::newRow("СОЗДАТЬ") << &EditorControls::newLabel;
    }
    void labelsClickWithinTheirDrawnDevicePixels() {
        QFETCH(TextLabelRole, label);
        TextLabel* control = editor_->controls.*label;
        const qreal ratio = editor_->window.devicePixelRatioF();
        const QRect box = control->geometry();
        // The device pixels drawn for the rectangle: those that start inside it.
        const int left = int(std::ceil(box.left() * ratio));
        const int top = int(std::ceil(box.top() * ratio));
        const int right = int(std::ceil((box.left() + box.width()) * ratio)); // just past it
        const int bottom = int(std::ceil((box.top() + box.height()) * ratio));
        const int middleX = (left + right) / 2;
        const int middleY = (top + bottom) / 2;
        struct Probe {
            const char* where;
            QPoint pixel;
            bool inside;
        };
        const Probe probes[] = {
            {"left edge", {left, middleY}, true},
            {"left of it", {left - 1, middleY}, false},
            {"right edge", {right - 1, middleY}, true},
            {"right of it", {right, middleY}, false},
            {"top edge", {middleX, top}, true},
            {"above it", {middleX, top - 1}, false},
            {"bottom edge", {middleX, bottom - 1}, true},
            {"below it", {middleX, bottom}, false},
        };
        QSignalSpy clicks(control, &TextLabel::clicked);
        for (const Probe& probe : probes) {
            clicks.clear();
            clickDevicePixel(probe.pixel);
            QVERIFY2(clicks.size() == (probe.inside ? 1 : 0),
                     qPrintable(QStringLiteral("device pixel %1,%2 (%3): %4 clicks")
                                    .arg(probe.pixel.x())
                                    .arg(probe.pixel.y())
                                    .arg(QLatin1String(probe.where))
                                    .arg(clicks.size())));
        }
    }

    // The editor fits its monitor whole, so every label can be reached.
    void editorFitsItsMonitor() {
        const QRect monitor = editor_->window.screen()->availableGeometry();
        QVERIFY2(monitor.contains(editor_->window.frameGeometry()),
                 qPrintable(QStringLiteral("the editor at %1,%2 on a monitor %3 x %4")
                                .arg(editor_->window.x())
                                .arg(editor_->window.y())
                                .arg(monitor.width())
                                .arg(monitor.height())));
    }
};

QTEST_MAIN(ScaledClicksTest)
#include "scaled_clicks_test.moc"
