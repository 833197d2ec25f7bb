// The run window under load, offscreen: steps per second with the 1 ms timer, how fast the
// output area takes lines when it already holds 1 000 and 100 000 of them, how soon a
// click on it closes the window then, and the process's peak memory.

#include "OutputArea.h"
#include "StartUp.h"
#include "TextAreas.h"
#include "window_controls.h"

#include "machine.h"
#include "run_pace.h"

#include "bench_windows.h"
#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Counts the ticks that performed a step: connected after the window's own handler, so it
// sees the counter that handler left.
struct StepCounter {
    long steps = 0;
    QMetaObject::Connection connection;

    explicit StepCounter(const RunWindowWidget& window) {
        connection =
            QObject::connect(RunControls(window).stepTimer, &QTimer::timeout, [this, &window] {
                if (window.ticksDue())
                    ++steps;
            });
    }
    ~StepCounter() { QObject::disconnect(connection); }
};

// Runs `inside` in the run window's modal loop once the run has started.
void whileRunning(RunWindowWidget& window, const std::function<void()>& inside) {
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitFor([&] { return window.ticksDue(); }))
            inside();
        if (window.isVisible())
            window.close();
    });
    // The editor owns the run window; the run is of its lines, as "ЗАПУСК" asks for it.
    window.showModal(static_cast<const EditorWindow*>(window.parentWidget())->editorLines());
}

// Lets the run go on for a while in an event loop of its own (QTest::qWait sleeps 10 ms
// between its rounds, which would cap the ticks); the steps and the milliseconds it took.
std::pair<long, double> runFor(const RunWindowWidget& window, int milliseconds) {
    StepCounter counter(window);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return {counter.steps, static_cast<double>(clock.nsecsElapsed()) / 1e6};
}

void fillOutput(RunWindowWidget& window, int lines) {
    window.runOutput().clear();
    for (int i = 0; i < lines; ++i)
        window.runOutput().appendLine(std::to_string(i));
    window.runChanged(true);
    QCoreApplication::processEvents();
}

// Appends per second with the window shown and repainted between appends, as in a run.
double appendRate(RunWindowWidget& window, int appends) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < appends; ++i) {
        window.runOutput().appendLine("1234567");
        window.runChanged(false);
        QCoreApplication::processEvents();
    }
    return appends / (static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    BenchWindows bench(argc, argv);
    ApplicationWindows& windows = bench.windows;
    RunWindowWidget& window = windows.runWindow;
    const RunControls run(window);
    // One step per 1 ms timer event: the rung of 1000 steps a second.
    window.setPace(*zuro::Pace::fromText("1000"));
    // Prints the counter and goes back: line 3 jumps to line 1, whose "ПРИ" runs in the
    // same step, then line 2 prints.
    EditorControls(windows.editor).programText->setPlainText(QStringLiteral("ПРИ 1\nВЫВ\nВВХ 2"));

    std::printf("run window, offscreen, 1 ms precise timer, pace 1000\n");
    whileRunning(window, [&] {
        const auto [steps, ms] = runFor(window, 3000);
        std::printf("steps: %ld in %.0f ms: %.0f steps/s, ratio steps/ms %.3f (target >= 0.9)\n",
                    steps, ms, steps * 1000.0 / ms, steps / ms);
        std::printf("output lines after the run: %lld\n",
                    static_cast<long long>(run.outputArea->document()->blockCount()));
    });

    const long baseHwm = statusKilobytes("VmHWM:");
    window.show();
    fillOutput(window, 1000);
    const double rate1k = appendRate(window, 5000);
    QElapsedTimer fillClock;
    fillClock.start();
    fillOutput(window, 100000);
    const double fillSeconds = static_cast<double>(fillClock.nsecsElapsed()) / 1e9;
    const double rate100k = appendRate(window, 5000);
    window.hide();
    std::printf("appends/s (shown, repainted after each): %.0f at 1 000 lines, %.0f at 100 000 "
                "lines, ratio %.3f (target >= 0.8)\n",
                rate1k, rate100k, rate100k / rate1k);
    std::printf("filling 100 000 lines without repaints: %.2f s\n", fillSeconds);

    // The same in a run: steps of the printing program behind 1 000 and 100 000 lines, then
    // a click on the output area, which must close the window before another step.
    double stepRate[2] = {};
    long stepsAfterClick = -1;
    double closeMs = -1;
    for (const int lines : {1000, 100000}) {
        whileRunning(window, [&] {
            fillOutput(window, lines);
            const auto [steps, ms] = runFor(window, 2000);
            stepRate[lines == 100000] = steps * 1000.0 / ms;
            if (lines != 100000)
                return;
            StepCounter after(window);
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(run.outputArea->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
            closeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            QTest::qWait(20);
            stepsAfterClick = window.isVisible() ? -1 : after.steps;
        });
    }
    std::printf("steps/s in a run: %.0f behind 1 000 lines, %.0f behind 100 000 lines, "
                "ratio %.3f\n",
                stepRate[0], stepRate[1], stepRate[1] / stepRate[0]);
    std::printf("click on the output area with 100 000 lines: closed in %.3f ms, steps after "
                "the click: %ld\n",
                closeMs, stepsAfterClick);

    std::printf("peak memory (VmHWM): %ld kB before the output, %ld kB after 100 000 lines; "
                "VmRSS now %ld kB\n",
                baseHwm, statusKilobytes("VmHWM:"), statusKilobytes("VmRSS:"));
    return 0;
}
