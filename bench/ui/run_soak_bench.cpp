// A long run in the run window, offscreen: a program that prints forever, started with
// "ЗАПУСК" and left running for a given time (600 s unless the first argument says
// otherwise; the second argument is the report interval, 30 s unless given) at a pace (the
// third argument, as zuro --pace takes it; the fastest unless given).
//
// Every interval it prints the steps performed, the lines the output area holds (it keeps
// the last zuro::RunOutput::kKeptLines and drops the oldest in batches), the lines printed (the
// accumulator counts them), the process's resident and peak memory, and the longest gap
// between two steps in that interval: a click arriving from the window system waits at
// most that long before its handler runs, so it bounds how long a close waits behind the
// run, and it includes the dropping of a batch. Once the area is full, memory should stay
// flat: the summary gives the growth from then on. At the fastest pace one timer event
// performs a burst of steps: "steps" then counts the timer events, and the lines printed
// (one every two steps) give the pace.
//
// A click on the output area ends the run it closes, and the next showing starts a new run
// that clears the output. So the close itself is measured where it is dearest, once, at the
// end of the long run, on the full output: the click as Qt Test delivers it (at once), the
// milliseconds until the window is hidden and the steps after it. Then a second showing
// measures how long the new run takes to clear that output and perform its first step,
// refills the output to the same number of lines, and closes it with a click posted to the
// event queue, the way the window system delivers one, counting the steps performed
// between the click's arrival and the window being hidden.

#include "OutputArea.h"
#include "StartUp.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "window_controls.h"

#include "machine.h"
#include "run_pace.h"

#include "bench_windows.h"
#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

long rssKb() {
    return statusKilobytes("VmRSS:");
}

long hwmKb() {
    return statusKilobytes("VmHWM:");
}

long outputLines(const RunControls& run) {
    return run.outputArea->document()->blockCount();
}

double ms(qint64 nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

// Counts the ticks that performed a step: connected after the window's own handler, so it
// sees the timer as that handler left it. Keeps the longest gap between two steps.
struct StepCounter {
    long steps = 0;
    qint64 lastStepNs = -1;
    qint64 longestGapNs = 0;
    long gapsOver5ms = 0;
    std::function<void()> onFirstStep;
    QElapsedTimer clock;
    QMetaObject::Connection connection;

    explicit StepCounter(const RunWindowWidget& window) {
        clock.start();
        connection =
            QObject::connect(RunControls(window).stepTimer, &QTimer::timeout, [this, &window] {
                if (!window.ticksDue())
                    return;
                ++steps;
                const qint64 now = clock.nsecsElapsed();
                if (lastStepNs >= 0) {
                    const qint64 gap = now - lastStepNs;
                    longestGapNs = std::max(longestGapNs, gap);
                    if (gap > 5'000'000)
                        ++gapsOver5ms;
                }
                lastStepNs = now;
                if (steps == 1 && onFirstStep)
                    onFirstStep();
            });
    }
    ~StepCounter() { QObject::disconnect(connection); }

    void resetGaps() {
        longestGapNs = 0;
        gapsOver5ms = 0;
    }
};

// Notes when the run window is hidden, and how many steps had been performed by then.
struct HideWatch : QObject {
    RunWindowWidget& window;
    const StepCounter& counter;
    const QElapsedTimer& clock;
    qint64 hiddenAtNs = -1;
    long stepsAtHide = -1;

    HideWatch(RunWindowWidget& w, const StepCounter& c, const QElapsedTimer& k)
        : window(w), counter(c), clock(k) {
        window.installEventFilter(this);
    }
    ~HideWatch() override { window.removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window && event->type() == QEvent::Hide && hiddenAtNs < 0) {
            hiddenAtNs = clock.nsecsElapsed();
            stepsAtHide = counter.steps;
        }
        return false;
    }
};

const QPoint kClickPoint(40, 40);

} // namespace

int main(int argc, char** argv) {
    BenchWindows bench(argc, argv);
    const double durationS = argc > 1 ? std::atof(argv[1]) : 600.0;
    const double intervalS = argc > 2 ? std::atof(argv[2]) : 30.0;
    const std::optional<zuro::Pace> pace =
        argc > 3 ? zuro::Pace::fromText(argv[3]) : zuro::Pace::fastest();
    if (durationS <= 0 || intervalS <= 0 || !pace) {
        std::fprintf(stderr, "usage: run_soak_bench [seconds [report interval seconds [pace]]]\n");
        return 2;
    }

    ApplicationWindows& windows = bench.windows;
    const zuro::Machine& machine = bench.machine;
    RunWindowWidget& window = windows.runWindow;
    const RunControls run(window);
    window.setPace(*pace);
    // The click on "ЗАПУСК", which returns once the run window has been closed.
    const auto clickRun = [&] {
        QTest::mouseClick(EditorControls(windows.editor).runLabel, Qt::LeftButton);
    };
    // Prints forever: line 3 jumps back to line 1, whose "ПРИ" runs in the same step, and
    // line 2 prints the accumulator; one line every two steps, the numbers 1, 2, 3, ...
    EditorControls(windows.editor).programText->setPlainText(QStringLiteral("ПРИ 1\nВЫВ\nВВХ 2"));
    const long startRss = rssKb();
    const long startHwm = hwmKb();

    std::printf("run window soak, offscreen, %s platform, program «ПРИ 1» «ВЫВ» «ВВХ 2», "
                "%.0f s, a row every %.0f s, pace %s\n",
                qPrintable(QGuiApplication::platformName()), durationS, intervalS,
                pace->unlimited() ? "fastest" : std::to_string(pace->stepsPerSecond()).c_str());
    std::printf("before the run: VmRSS %ld kB, VmHWM %ld kB\n", startRss, startHwm);
    std::printf("%8s %11s %10s %10s %9s %10s %10s %9s %8s\n", "time s", "steps", "held", "printed",
                "lines/s", "VmRSS kB", "VmHWM kB", "gap ms", "gaps>5");
    std::fflush(stdout);

    // The long run. It starts with the first step; the report timer runs in the window's
    // own modal loop, and the last report clicks the output area.
    long soakLines = 0;
    long soakSteps = 0;
    int soakAccumulator = 0;
    long rssAtFirstStep = 0;
    long rssWhenFull = -1;
    double fullAtS = -1;
    long rssAtEnd = 0;
    long hwmAtEnd = 0;
    double soakSeconds = 0;
    double closeMs = -1;
    bool hiddenByClick = false;
    long stepsAfterClick = -1;
    double worstGapMs = 0;
    {
        StepCounter counter(window);
        QElapsedTimer soakClock;
        QTimer report;
        report.setTimerType(Qt::PreciseTimer);
        report.setInterval(static_cast<int>(intervalS * 1000));
        long previousPrinted = 0;
        double previousS = 0;
        long clickSteps = 0;
        counter.onFirstStep = [&] {
            soakClock.start();
            rssAtFirstStep = rssKb();
            report.start();
        };
        QObject::connect(&report, &QTimer::timeout, [&] {
            const double elapsedS = static_cast<double>(soakClock.nsecsElapsed()) / 1e9;
            const long lines = outputLines(run);
            const long printed = machine.AKK;
            const bool last = elapsedS + intervalS / 2 >= durationS;
            worstGapMs = std::max(worstGapMs, ms(counter.longestGapNs));
            if (rssWhenFull < 0 && static_cast<std::size_t>(lines) >= zuro::RunOutput::kKeptLines) {
                rssWhenFull = rssKb();
                fullAtS = elapsedS;
            }
            std::printf("%8.1f %11ld %10ld %10ld %9.0f %10ld %10ld %9.2f %8ld\n", elapsedS,
                        counter.steps, lines, printed,
                        (printed - previousPrinted) / (elapsedS - previousS), rssKb(), hwmKb(),
                        ms(counter.longestGapNs), counter.gapsOver5ms);
            std::fflush(stdout);
            previousPrinted = printed;
            previousS = elapsedS;
            counter.resetGaps();
            if (!last)
                return;
            report.stop();
            soakSeconds = elapsedS;
            soakLines = lines;
            soakSteps = counter.steps;
            soakAccumulator = machine.AKK;
            rssAtEnd = rssKb();
            hwmAtEnd = hwmKb();
            clickSteps = counter.steps;
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(run.outputArea->viewport(), Qt::LeftButton, {}, kClickPoint);
            closeMs = ms(clock.nsecsElapsed());
            hiddenByClick = !window.isVisible();
        });
        clickRun();       // returns once the window has been closed
        QTest::qWait(50); // any tick still to come would step now
        stepsAfterClick = counter.steps - clickSteps;
    }

    // The second showing: the new run clears the long output, then gets it back and is
    // closed by a click that waits in the event queue like one from the window system.
    double reopenMs = -1;
    long rssAfterClear = -1;
    double refillS = -1;
    double queuedCloseMs = -1;
    long stepsBeforeQueuedClick = -1;
    long stepsAfterQueuedClick = -1;
    {
        StepCounter counter(window);
        QElapsedTimer clock;
        HideWatch watch(window, counter, clock);
        qint64 postedAtNs = -1;
        long stepsAtPost = -1;
        counter.onFirstStep = [&] {
            reopenMs = ms(clock.nsecsElapsed());
            QTimer::singleShot(0, &window, [&] {
                rssAfterClear = rssKb();
                QElapsedTimer refill;
                refill.start();
                for (long i = outputLines(run); i < soakLines; ++i)
                    window.runOutput().appendLine(std::to_string(i));
                window.runChanged(true);
                QCoreApplication::processEvents();
                refillS = static_cast<double>(refill.nsecsElapsed()) / 1e9;
                // Let the run settle into its pace again before the click arrives.
                QTimer::singleShot(200, &window, [&] {
                    QWidget* viewport = run.outputArea->viewport();
                    const QPointF local(kClickPoint);
                    const QPointF global(viewport->mapToGlobal(kClickPoint));
                    stepsAtPost = counter.steps;
                    postedAtNs = clock.nsecsElapsed();
                    QCoreApplication::postEvent(
                        viewport, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                  Qt::LeftButton, Qt::LeftButton, {}));
                    QCoreApplication::postEvent(
                        viewport, new QMouseEvent(QEvent::MouseButtonRelease, local, global,
                                                  Qt::LeftButton, Qt::NoButton, {}));
                });
            });
        };
        clock.start();
        clickRun();
        QTest::qWait(50);
        if (watch.hiddenAtNs >= 0 && postedAtNs >= 0) {
            queuedCloseMs = ms(watch.hiddenAtNs - postedAtNs);
            stepsBeforeQueuedClick = watch.stepsAtHide - stepsAtPost;
            stepsAfterQueuedClick = counter.steps - watch.stepsAtHide;
        }
    }

    const long growthKb = rssAtEnd - rssAtFirstStep;
    std::printf("\nsummary\n");
    std::printf("run: %.1f s, %ld steps (%.0f steps/s), %d lines printed (%.0f lines/s), %ld "
                "held at the end\n",
                soakSeconds, soakSteps, soakSteps / soakSeconds, soakAccumulator,
                soakAccumulator / soakSeconds, soakLines);
    std::printf("memory: VmRSS %ld kB at the first step, %ld kB at the end (+%ld kB); VmHWM "
                "%ld kB before the run, %ld kB at the end\n",
                rssAtFirstStep, rssAtEnd, growthKb, startHwm, hwmAtEnd);
    std::printf("memory per printed line: %.0f bytes (VmRSS growth / lines printed)\n",
                soakAccumulator > 0 ? growthKb * 1024.0 / soakAccumulator : 0.0);
    if (rssWhenFull >= 0)
        std::printf("since the output area filled (%zu lines, at %.1f s): VmRSS %ld kB then, %ld "
                    "kB at the end (%+ld kB over %.1f s)\n",
                    zuro::RunOutput::kKeptLines, fullAtS, rssWhenFull, rssAtEnd,
                    rssAtEnd - rssWhenFull, soakSeconds - fullAtS);
    else
        std::printf("the output area did not fill in this run (%zu lines)\n",
                    zuro::RunOutput::kKeptLines);
    std::printf("longest gap between two steps in the run: %.2f ms\n", worstGapMs);
    std::printf("click on the output area at the end (delivered at once): window %s in %.3f ms, "
                "steps after the click: %ld\n",
                hiddenByClick ? "hidden" : "STILL SHOWN", closeMs, stepsAfterClick);
    std::printf("next showing: first step %.1f ms after the click on ЗАПУСК (clears %ld lines), "
                "VmRSS then %ld kB; refilling %ld lines took %.1f s\n",
                reopenMs, soakLines, rssAfterClear, soakLines, refillS);
    std::printf("click posted to the event queue at %ld lines: window hidden %.3f ms after it "
                "arrived, steps between arrival and close: %ld, steps after the close: %ld\n",
                soakLines, queuedCloseMs, stepsBeforeQueuedClick, stepsAfterQueuedClick);
    std::printf("VmHWM after the refill: %ld kB\n", hwmKb());
    std::fflush(stdout);
    return 0;
}
