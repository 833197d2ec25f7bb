// The run window at the fastest pace, offscreen: steps a second of a printing loop and of a
// loop without output, each with the machine view hidden and shown, and of a printing loop
// that fills the machine view's list of cells. The source builds
// against older trees of the window too, so that bench/ui/fastest_pace_compare.sh can set
// two builds side by side in one run.
//
//   fastest_pace_bench [MILLISECONDS [CASE]]   each case (or only CASE) measured this long
//                                              (default 1000)
//
// Prints one line a case: its name and the steps a second. Under callgrind each measured
// stretch is dumped on its own ("Trigger: Client Request: NAME"), so that its instructions
// divided by its steps give instructions per step. (A burst of ticks lasts as long under
// callgrind as without it, so it holds fewer ticks there: the work between bursts weighs
// more in that figure than on the wall clock.)

#include "StartUp.h"
#include "window_controls.h"

#include "machine.h"
#include "run_pace.h"

#include "bench_windows.h"

#include <valgrind/callgrind.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs `inside` in the run window's modal loop once the run has started. A template, so
// that only the call the window has is compiled.
template <typename Window> void whileRunning(Window& window, const std::function<void()>& inside) {
    QTimer::singleShot(0, &window, [&] {
        if (QTest::qWaitFor([&] { return window.runState() == zuro::RunState::Running; }))
            inside();
        if (window.isVisible())
            window.close();
    });
    // Older windows read the editor's lines themselves.
    if constexpr (requires { window.showModal(); })
        window.showModal();
    else
        window.showModal(static_cast<const EditorWindow*>(window.parentWidget())->editorLines());
}

// Lets the run go on in an event loop of its own (QTest::qWait sleeps between its rounds).
void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Steps a second over `milliseconds`; under callgrind, the stretch's instructions are
// dumped under the name.
double stepRate(RunWindowWidget& window, int milliseconds, const char* name) {
    const uint64_t before = window.steps();
    QElapsedTimer clock;
    CALLGRIND_ZERO_STATS;
    clock.start();
    runFor(milliseconds);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const uint64_t steps = window.steps() - before;
    CALLGRIND_DUMP_STATS_AT(name);
    std::fprintf(stderr, "%s: %llu steps\n", name, static_cast<unsigned long long>(steps));
    return static_cast<double>(steps) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    const int milliseconds = argc > 1 ? std::atoi(argv[1]) : 1000;
    const QString onlyCase = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    BenchWindows bench(argc, argv);
    ApplicationWindows& windows = bench.windows;
    RunWindowWidget& window = windows.runWindow;
    EditorTextArea* program = EditorControls(windows.editor).programText;
    window.setPace(zuro::Pace::fastest());
    // The first run shows the keys in the corner for some seconds; the cases come after.
    program->setPlainText(QStringLiteral("НОН"));
    whileRunning(window, [] { runFor(3500); });

    const struct {
        const char* name;
        // Line 3 (or 2) jumps to line 1, whose «ПРИ» runs in the same step: every tick is
        // one step.
        QString program;
        bool machineViewShown;
    } cases[] = {
        {"printing", QStringLiteral("ПРИ 1\nВЫВ\nВВХ 2"), false},
        {"quiet", QStringLiteral("ПРИ 1\nВВХ 1"), false},
        {"printing+machine", QStringLiteral("ПРИ 1\nВЫВ\nВВХ 2"), true},
        {"quiet+machine", QStringLiteral("ПРИ 1\nВВХ 1"), true},
        // Prints and writes the cells 1 to 2000 over and over: the view's list of cells is
        // full and changes at every refresh. «ЕСЛ» performs the «ВВХ 6» at once, landing
        // on the «ПРИ», and skips the «НОН»; at 2000 «ОЧТ» starts again.
        {"cells+machine",
         QStringLiteral("ПРИ 1\nНОН\nПЕР 2\nПЕР №2\nВЫВ\nЕСЛ 2000\nВВХ 6\nОЧТ\nВВХ 8"), true},
    };
    for (const auto& run : cases) {
        if (!onlyCase.isEmpty() && onlyCase != QLatin1String(run.name))
            continue;
        program->setPlainText(run.program);
        double rate = 0;
        whileRunning(window, [&] {
            MachineView* view = RunControls(window).machineView;
            if (run.machineViewShown)
                view->toggle();
            // Past the first paint and the first key note.
            runFor(200);
            rate = stepRate(window, milliseconds, run.name);
            if (run.machineViewShown)
                view->toggle();
        });
        std::printf("%s %.0f\n", run.name, rate);
    }
    return 0;
}
