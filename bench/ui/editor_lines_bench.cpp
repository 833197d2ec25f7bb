// Opening a 32000-line program file and reading the editor's displayed lines from it, as a
// run start does, and reading the lines alone for texts of short and of wrapping lines.

#include "DisplayedLines.h"
#include "EditorWindow.h"
#include "ErrorBox.h"
#include "TextAreas.h"
#include "cp1251.h"
#include "window_controls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 32000;
// An odd count, so the median is one measured run: of 9 sorted times, index 9 / 2 = 4 has four on
// either side.
constexpr int kRuns = 9;

// Lines as programs have them, with a long text line now and then.
QString programText() {
    static const QStringList kinds = {u"ЗАГ 12"_qs,
                                      u"ПРИ №7"_qs,
                                      u"ПСТ Привет, мир!"_qs,
                                      u"ВВД ВВЕДИ ЧИСЛО"_qs,
                                      u"ЕСЛ 0"_qs,
                                      u"ВНЗ 3"_qs,
                                      u"ПЕР 100"_qs,
                                      u"ВЫВ"_qs,
                                      u"УМН -3"_qs,
                                      u"НОН"_qs,
                                      u"ПСТ РЕЗУЛЬТАТ РАВЕН"_qs,
                                      u"ВВХ 9"_qs};
    QStringList lines;
    // The long line falls on every 500th index, 499 being the first, which gives 32000 / 500 = 64
    // of them; the other lines cycle through the 12 kinds.
    for (int i = 0; i < kLines; ++i)
        lines << (i % 500 == 499 ? u"ПСТ "_qs + u"длинная строка текста "_qs.repeated(5)
                                 : kinds[i % kinds.size()]);
    return lines.join(u'\n');
}

// Every line wraps once.
QString wrappingText() {
    QStringList lines;
    // The line's own number goes into its text, so no two lines are equal.
    for (int i = 0; i < kLines; ++i)
        lines << u"ПСТ строка %1 из слов, которая длиннее ширины редактора и потому переносится"_qs
                     .arg(i);
    return lines.join(u'\n');
}

struct Figure {
    double median;
    double best;
};

// Times each call of the work separately and converts nanoseconds to milliseconds. There is no
// warm-up: the first call counts as one of the runs, and the median keeps a slow one from shifting
// the figure much.
Figure measure(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

// The target is only printed beside the figure and compared with nothing, so a missed target
// leaves the exit status at 0.
void print(const char* what, const Figure& figure, const char* target) {
    std::printf("%-52s %8.1f ms (best %.1f)  %s\n", what, figure.median, figure.best, target);
}

} // namespace

int main(int argc, char** argv) {
    // This has to come before QApplication is constructed, since that is when Qt picks its
    // platform plugin. A value already set in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MessageErrorBox errorBox;
    EditorWindow form(errorBox);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    // Deletes the folder when main returns, so it must outlive every opening of the file.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"BIG.ZUR"_qs);
    {
        QString crlf = programText();
        crlf.replace(u'\n', u"\r\n"_qs);
        // The enclosing block closes the file, which flushes it before the first timed opening
        // reads it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QByteArray::fromStdString(zuro::utf8ToCp1251(crlf.toStdString())));
    }

    std::size_t count = 0;
    const Figure open = measure([&] {
        form.openProgramFile(path);
        count = form.editorLines().size();
    });
    std::printf("%d-line program file: %zu displayed lines\n", kLines, count);
    print("open the file + read its displayed lines", open, "target < 200");
    print("  open only", measure([&] { form.openProgramFile(path); }), "");
    // The text stays the same between these runs, unlike in the first figure, where each read
    // follows a fresh opening.
    print("  displayed lines only", measure([&] { count = form.editorLines().size(); }),
          "target well under 100");

    // Set outside the timed work, so the figure below covers reading the lines and not replacing
    // the text.
    EditorControls(form).programText->setPlainText(wrappingText());
    const Figure wrapped = measure([&] { count = form.editorLines().size(); });
    std::printf("%d lines that each wrap: %zu displayed lines\n", kLines, count);
    print("  displayed lines, every line laid out", wrapped, "");
    return 0;
}
