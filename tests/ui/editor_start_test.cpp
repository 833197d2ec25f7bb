// The editor's command line: what each form asks for, and that --help, --version and a
// refused command line are answered by the program without any display.

#include "StartOptions.h"
#include "exit_status.h"

#include <QProcess>
#include <QTest>

// One test calls readStartOptions in this process; the other runs the built program and checks its
// exit code and both output streams.
class EditorStartTest : public QObject {
    Q_OBJECT

private slots:
    // Each row: the arguments, and what they ask for as "ANSWER FILE" or "refused: WHY".
    void readsTheCommandLine_data() {
        // The program's name comes first, as in argv; the other table leaves it out because
        // QProcess supplies it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("asked");
        QTest::newRow("a file") << QStringList{"zuro", "a.ZUR"} << "windows a.ZUR";
        // The space stays when no file is given, since the answer and the file are joined with
        // one.
        QTest::newRow("--help") << QStringList{"zuro", "--help"} << "help ";
        QTest::newRow("-h after a file") << QStringList{"zuro", "a.ZUR", "-h"} << "help a.ZUR";
        QTest::newRow("--version") << QStringList{"zuro", "--version"} << "version ";
        QTest::newRow("unknown") << QStringList{"zuro", "--frobnicate", "a.ZUR"}
                                 << "refused: unknown option '--frobnicate'";
        QTest::newRow("unknown short")
            << QStringList{"zuro", "-x"} << "refused: unknown option '-x'";
        // -platform takes offscreen as its value and -reverse takes none, so a.ZUR is still the
        // file.
        QTest::newRow("the toolkit's own, with its value")
            << QStringList{"zuro", "-platform", "offscreen", "-reverse", "a.ZUR"}
            << "windows a.ZUR";
        QTest::newRow("a file named like an option, after --")
            << QStringList{"zuro", "--", "--help"} << "windows --help";
        QTest::newRow("standard input's name") << QStringList{"zuro", "-"} << "windows -";
    }
    void readsTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, asked);
        const StartOptions options = readStartOptions(arguments);
        // Indexed by the answer's number, so the order must follow the enum's values. A non-empty
        // error is reported instead, and then neither the answer nor the file is looked at.
        const QString answers[] = {u"windows"_qs, u"help"_qs, u"version"_qs};
        QCOMPARE(options.error.isEmpty() ? answers[int(options.answer)] + u' ' + options.programFile
                                         : u"refused: "_qs + options.error,
                 asked);
    }

    // With no display at all and the X platform asked for, which could not start: the
    // program answers before it would need one. `zuro --help` once opened the editor with
    // "Cannot open file .../--help".
    void answersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        QTest::newRow("--help") << QStringList{"--help"} << 0
                                << "Usage: zuro [--pace N] [--class URL] [FILE]\n"
                                << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "zuro " ZURO_VERSION "\n"
                                   << "";
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << zuro::exitCode(zuro::ExitStatus::Usage) << ""
            << "zuro: unknown option '--frobnicate'\nUsage: zuro [--pace N] [--class URL] [FILE]\n";
        QTest::newRow("--class without its address")
            << QStringList{"--class"} << zuro::exitCode(zuro::ExitStatus::Usage) << ""
            << "zuro: --class needs the class server's address\nUsage: zuro [--pace N] [--class "
               "URL] [FILE]\n";
    }
    void answersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        QProcess zuro;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
            environment.remove(QLatin1String(name));
        // Overrides a platform inherited from the test's own run, such as offscreen, with which
        // the program could start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        zuro.setProcessEnvironment(environment);
        zuro.start(QStringLiteral(ZURO_BUILD_DIR "/zuro"), arguments);
        // False also when the program could not be started or is still running after ten seconds.
        QVERIFY(zuro.waitForFinished(10000));
        // Checked before the exit code, which means nothing for a crashed process.
        QCOMPARE(zuro.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zuro.exitCode(), status);
        const QString printed = QString::fromUtf8(zuro.readAllStandardOutput());
        // Any text starts with an empty one, so expecting no output needs its own check. Otherwise
        // only the beginning is compared, and more may follow it.
        QVERIFY2(output.isEmpty() ? printed.isEmpty() : printed.startsWith(output),
                 qPrintable(printed));
        QCOMPARE(QString::fromUtf8(zuro.readAllStandardError()), errors);
    }
};

// Supplies main(). The moc file is included after it because the Q_OBJECT class is defined in this
// source file, not in a header.
QTEST_MAIN(EditorStartTest)
#include "editor_start_test.moc"
