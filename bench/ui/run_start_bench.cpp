// "ЗАПУСК" of a huge program against one that fills the store, offscreen: from the command to
// the run's first tick due, with the program already in the editor. Only the store's 32 000
// lines can run, so a 60 MB program should start about as fast; the ratio of the two is
// printed, each figure the median of several starts in this one run.

#include "StartUp.h"
#include "TextAreas.h"
#include "window_controls.h"

#include "machine.h"

#include "bench_windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStarts = 5;

// Lines as programs have them, repeated to at least the given size in characters.
QString programOf(qsizetype characters) {
    static const QStringList kinds = {u"ЗАГ 12"_qs, u"ПРИ №7"_qs, u"ПСТ Привет, мир!"_qs,
                                      u"ЕСЛ 0"_qs,  u"ВНЗ 3"_qs,  u"ПЕР 100"_qs,
                                      u"ВЫВ"_qs,    u"УМН -3"_qs, u"ПСТ РЕЗУЛЬТАТ РАВЕН"_qs,
                                      u"ВВХ 9"_qs};
    QString text;
    text.reserve(characters + 32);
    for (int i = 0; text.size() < characters; ++i)
        text += kinds[i % kinds.size()] + u'\n';
    return text;
}

// Milliseconds from the editor's run command to the run's first tick due, the median.
double startMilliseconds(ApplicationWindows& windows) {
    std::vector<double> times;
    for (int start = 0; start < kStarts; ++start) {
        QElapsedTimer clock;
        QTimer::singleShot(0, &windows.runWindow, [&] {
            if (!QTest::qWaitFor([&] { return windows.runWindow.ticksDue(); }, 60000))
                std::fprintf(stderr, "run_start_bench: the run did not start in a minute\n");
            times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            windows.runWindow.close();
        });
        clock.start();
        QTest::mouseClick(EditorControls(windows.editor).runLabel, Qt::LeftButton);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    BenchWindows bench(argc, argv);
    ApplicationWindows& windows = bench.windows;
    if (!QTest::qWaitForWindowExposed(&windows.editor))
        return 1;
    auto* programText = EditorControls(windows.editor).programText;

    QString storeFull;
    for (int line = 1; line <= zuro::kStoreLines; ++line)
        storeFull += u"ПСТ строка %1\n"_qs.arg(line);
    programText->setPlainText(storeFull);
    const double store = startMilliseconds(windows);

    const qsizetype huge = 60 * 1000 * 1000;
    programText->setPlainText(programOf(huge));
    const double hugeStart = startMilliseconds(windows);

    std::printf("run start of a %d-line program: %.1f ms\n", zuro::kStoreLines, store);
    std::printf("run start of a 60 MB program (%d lines): %.1f ms\n",
                programText->document()->blockCount(), hugeStart);
    std::printf("ratio 60 MB / %d lines: %.2f (target <= 2)\n", zuro::kStoreLines,
                hugeStart / store);
    return 0;
}
