// The paced run window, offscreen, measured in one run: steps a second at the rungs 1, 64,
// 250 and 1000 against the pace chosen, and at the fastest with the output area shown;
// timer events between a click on the output area and the window hiding, at every rung;
// the process's memory after 10 000 recorded ticks of a printing loop and of a loop of
// «ОЧС» behind a full output area; and what the machine view costs at the fastest pace.

#include "StartUp.h"
#include "window_controls.h"

#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_pace.h"
#include "run_watch.h"

#include "bench_windows.h"
#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

// Runs `inside` in the run window's modal loop once the run has started.
void whileRunning(RunWindowWidget& window, const std::function<void()>& inside) {
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitFor([&] { return window.runState() == zuro::RunState::Running; }))
            inside();
        if (window.isVisible())
            window.close();
    });
    // The editor owns the run window; the run is of its lines, as "ЗАПУСК" asks for it.
    window.showModal(static_cast<const EditorWindow*>(window.parentWidget())->editorLines());
}

// Lets the run go on in an event loop of its own (QTest::qWait sleeps between its rounds).
void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Steps a second between the first and the last tick seen in `milliseconds`, the ticks
// read after each timer event.
double measuredPace(RunWindowWidget& window, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    uint64_t lastTicks = window.steps();
    uint64_t firstTicks = 0;
    qint64 firstAt = -1;
    qint64 lastAt = -1;
    uint64_t ticksAtLast = 0;
    const QMetaObject::Connection connection =
        QObject::connect(RunControls(window).stepTimer, &QTimer::timeout, [&] {
            const uint64_t ticks = window.steps();
            if (ticks == lastTicks)
                return;
            lastTicks = ticks;
            if (firstAt < 0) {
                firstAt = clock.nsecsElapsed();
                firstTicks = ticks;
            }
            lastAt = clock.nsecsElapsed();
            ticksAtLast = ticks;
        });
    runFor(milliseconds);
    QObject::disconnect(connection);
    if (lastAt <= firstAt)
        return 0;
    return static_cast<double>(ticksAtLast - firstTicks) /
           (static_cast<double>(lastAt - firstAt) / 1e9);
}

// Ticks a second over the whole time, for the fastest rung.
double tickRate(RunWindowWidget& window, int milliseconds) {
    const uint64_t before = window.steps();
    QElapsedTimer clock;
    clock.start();
    runFor(milliseconds);
    return static_cast<double>(window.steps() - before) /
           (static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

// Timer events delivered after a click on the output area is posted, before the window
// hides.
int timerEventsBeforeHiding(RunWindowWidget& window) {
    const RunControls run(window);
    int events = 0;
    const QMetaObject::Connection connection =
        QObject::connect(run.stepTimer, &QTimer::timeout, [&] { ++events; });
    QWidget* viewport = run.outputArea->viewport();
    const QPointF at(40, 40);
    const QPointF global = viewport->mapToGlobal(at);
    QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                          Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                          Qt::LeftButton, Qt::NoButton, {}));
    QElapsedTimer waited;
    waited.start();
    while (window.isVisible() && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QObject::disconnect(connection);
    return window.isVisible() ? -1 : events;
}

// The heap in use, in kB.
long heapKilobytes() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// The history alone, on the tests' recording window: the heap it holds after `ticks` ticks
// of the program, behind an output area of `lines` lines.
long historyKilobytes(std::initializer_list<std::string_view> program, int lines, int ticks) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::testing::RecordingWindow window;
    window.recording = false;
    window.setEditor(program);
    zuro::RunWatch watch;
    zuro::RunHistory history(*machine, window, watch);
    zuro::RunCycle cycle(*machine, history.window(), [] { return 1u; });
    history.runStart(cycle, window.editor);
    const long before = heapKilobytes();
    window.output.assign(lines, zuro::testing::cp("строка вывода, которую очистят"));
    for (int i = 0; i < ticks; ++i)
        history.tick(cycle);
    // What the window still holds is not the history's.
    window.output.clear();
    window.output.shrink_to_fit();
    return heapKilobytes() - before;
}

void fillOutput(RunWindowWidget& window, int lines) {
    for (int i = 0; i < lines; ++i)
        window.runOutput().appendLine("строка вывода " + std::to_string(i));
    window.runChanged(true);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    BenchWindows bench(argc, argv);
    ApplicationWindows& windows = bench.windows;
    RunWindowWidget& window = windows.runWindow;
    EditorTextArea* program = EditorControls(windows.editor).programText;
    // Prints the counter and goes back: line 3 jumps to line 1, whose "ПРИ" runs in the
    // same step, then line 2 prints; every tick is one step.
    const QString printingLoop = QStringLiteral("ПРИ 1\nВЫВ\nВВХ 2");
    program->setPlainText(printingLoop);

    std::printf("run window, offscreen, printing loop; pace measured between the first and "
                "the last tick\n");
    for (const char* rung : {"1", "64", "250", "1000"}) {
        const zuro::Pace pace = *zuro::Pace::fromText(rung);
        window.setPace(pace);
        const int milliseconds = pace.stepsPerSecond() == 1 ? 8000 : 3000;
        double measured = 0;
        whileRunning(window, [&] { measured = measuredPace(window, milliseconds); });
        std::printf("pace %4d: %8.2f steps/s, ratio %.4f (target 0.95 to 1.05)\n",
                    pace.stepsPerSecond(), measured, measured / pace.stepsPerSecond());
    }

    window.setPace(zuro::Pace::fastest());
    double fastest = 0;
    long long outputLines = 0;
    whileRunning(window, [&] {
        fastest = tickRate(window, 3000);
        outputLines = RunControls(window).outputArea->document()->blockCount();
    });
    std::printf("fastest, output area shown: %.0f steps/s, %lld lines in the area at the end\n",
                fastest, outputLines);

    std::printf("\nclick on the output area while running (target: at most 1 timer event "
                "before the window hides)\n");
    zuro::Pace rung = *zuro::Pace::fromText("1");
    for (;;) {
        window.setPace(rung);
        int events = -1;
        whileRunning(window, [&] {
            runFor(300);
            events = timerEventsBeforeHiding(window);
        });
        std::printf("pace %-10s timer events before hiding: %d\n",
                    rung.unlimited() ? "max" : std::to_string(rung.stepsPerSecond()).c_str(),
                    events);
        if (rung.unlimited())
            break;
        rung = rung.faster();
    }

    std::printf("\nstep back: memory of 10 000 recorded ticks (the fastest pace, behind "
                "100 000 lines of output)\n");
    const struct {
        const char* name;
        QString program;
    } histories[] = {
        {"printing loop", printingLoop},
        // Line 2 jumps to line 1, whose «ОЧС» runs in the same step: every tick clears.
        {"loop of «ОЧС»", QStringLiteral("ОЧС\nВВХ 1")},
    };
    for (const auto& history : histories) {
        program->setPlainText(history.program);
        long before = 0;
        long after = 0;
        uint64_t ticks = 0;
        whileRunning(window, [&] {
            QTest::keyClick(RunControls(window).outputArea, Qt::Key_Space);
            fillOutput(window, 100000);
            before = statusKilobytes("VmRSS:");
            QTest::keyClick(RunControls(window).outputArea, Qt::Key_Space);
            const uint64_t start = window.steps();
            while (window.steps() - start < zuro::RunHistory::kTicksKept + 1000)
                QCoreApplication::processEvents();
            QTest::keyClick(RunControls(window).outputArea, Qt::Key_Space);
            ticks = window.steps() - start;
            after = statusKilobytes("VmRSS:");
        });
        std::printf("%-14s %llu ticks: VmRSS %ld kB before, %ld kB after, %+ld kB\n", history.name,
                    static_cast<unsigned long long>(ticks), before, after, after - before);
    }

    std::printf("the history alone, heap after 10 000 ticks: printing loop %+ld kB; loop of "
                "«ОЧС» behind 100 000 lines %+ld kB (a copy of those lines: %ld kB)\n",
                historyKilobytes({"ПРИ 1", "ВЫВ", "ВВХ 2"}, 0, 10000),
                historyKilobytes({"ОЧС", "ВВХ 1"}, 100000, 10000), [] {
                    const long before = heapKilobytes();
                    const std::vector<std::string> copy(
                        100000, zuro::testing::cp("строка вывода, которую очистят"));
                    return heapKilobytes() - before;
                }());

    std::printf("\nmachine view at the fastest pace, loop without output\n");
    program->setPlainText(QStringLiteral("ПРИ 1\nВВХ 1"));
    double hidden = 0;
    double shown = 0;
    whileRunning(window, [&] {
        MachineView* view = RunControls(window).machineView;
        // Alternating halves, so that a drift of the machine's speed touches both alike.
        for (int round = 0; round < 3; ++round) {
            hidden += tickRate(window, 1000);
            view->toggle();
            shown += tickRate(window, 1000);
            view->toggle();
        }
    });
    std::printf("steps/s: %.0f hidden, %.0f shown, ratio %.4f (target >= 0.95)\n", hidden / 3,
                shown / 3, shown / hidden);
    return 0;
}
