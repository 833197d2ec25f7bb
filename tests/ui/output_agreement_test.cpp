// The run window, run offscreen at the fastest pace, shows the same output area as
// `zuro-run --final` prints, on programs printing around the number of lines the area keeps:
// both show the run's one output, which keeps the last 100 000 lines and drops the oldest
// 10 000 on reaching 110 000. The page's core is compared with zuro-run the same way in
// web/tests/core.test.cjs.

#include "run_test_support.h"

#include "program_file.h"
#include "run_pace.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace runtest;

namespace {

// Prints 1 to `last`, one number a line.
QStringList printer(int last) {
    return {"ЗАГ 0", "*", "*", "ПРИ 1", "ВЫВ", "ЕСЛ " + QString::number(last), "ВВХ 5"};
}

} // namespace

class OutputAgreementTest : public QObject {
    Q_OBJECT

private slots:
    void init() { app_ = std::make_unique<Windows>(errorBox_); }
    void cleanup() { app_.reset(); }

    void sameLinesAsFinal_data() {
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("firstKept"); // the first number the area still shows
        QTest::newRow("99 999") << 99'999 << 1;
        QTest::newRow("100 000") << 100'000 << 1;
        QTest::newRow("100 001") << 100'001 << 1;
        QTest::newRow("105 000") << 105'000 << 1;
        QTest::newRow("110 001") << 110'001 << 10'001;
    }
    void sameLinesAsFinal() {
        QFETCH(int, printed);
        QFETCH(int, firstKept);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("PRINTER.ZUR"));
        zuro::writeProgramFile(file.toStdString(),
                               zuro::utf8ToCp1251(printer(printed).join(u'\n').toStdString()));
        QProcess zuroRun;
        zuroRun.start(QStringLiteral(ZURO_RUN), {QStringLiteral("--final"), file});
        QVERIFY(zuroRun.waitForFinished(60'000));
        QCOMPARE(zuroRun.exitCode(), 0);
        QStringList final = QString::fromUtf8(zuroRun.readAllStandardOutput()).split(u'\n');
        QCOMPARE(final.takeLast(), QString()); // after the last line's break

        app_->setProgram(printer(printed));
        app_->runWindow.setPace(zuro::Pace::fastest());
        QVERIFY(app_->whileRunning([&] {
            QVERIFY(app_->waitForState(zuro::RunState::Ended, 60'000));
            const QStringList shown = app_->output();
            QCOMPARE(shown.size(), final.size());
            QCOMPARE(shown, final);
            QCOMPARE(shown.size(), printed - firstKept + 2);
            QCOMPARE(shown.first(), QString::number(firstKept));
            QCOMPARE(shown.at(shown.size() - 2), QString::number(printed));
            QCOMPARE(shown.last(), kEndMessage);
            app_->clickOutput();
        }));
        QVERIFY(errorBox_.texts.isEmpty());
    }

private:
    RecordingErrorBox errorBox_;
    std::unique_ptr<Windows> app_;
};

QTEST_MAIN(OutputAgreementTest)
#include "output_agreement_test.moc"
