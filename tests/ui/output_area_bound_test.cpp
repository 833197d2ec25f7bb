// The output area shows the run's output, which keeps the last RunOutput::kKeptLines lines
// as a terminal keeps its scrollback: the oldest go in one batch once kDroppedAtOnce more
// have come, the view stays on what it showed, and clearing starts afresh.

#include "Colours.h"
#include "OutputArea.h"
#include "TextAreas.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

constexpr int kKept = static_cast<int>(zuro::RunOutput::kKeptLines);
constexpr int kBatch = static_cast<int>(zuro::RunOutput::kDroppedAtOnce);

QString numbered(int line) {
    return QString::number(line);
}

} // namespace

class OutputAreaBoundTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OutputArea> area_;
    std::unique_ptr<zuro::RunOutput> output_;

    // The run appends the lines numbered from first to last; the area then follows.
    void append(int first, int last) {
        for (int line = first; line <= last; ++line)
            output_->appendLine(numbered(line).toStdString());
        QVERIFY(area_->follow(*output_));
    }

    // The line at the top of the view.
    QString topLine() const { return area_->cursorForPosition(QPoint(4, 4)).block().text(); }

private slots:
    void init() {
        area_ = std::make_unique<OutputArea>(nullptr);
        output_ = std::make_unique<zuro::RunOutput>();
        output_->clear();
        styleTextArea(area_.get(), Colours::lime, Colours::red, 21, QRect(100, 100, 385, 313));
        area_->show();
        QVERIFY(QTest::qWaitForWindowExposed(area_.get()));
    }
    void cleanup() { area_.reset(); }

    // Up to a batch more than the kept lines, nothing goes; the next line drops the oldest
    // batch at once, leaving exactly the kept lines, the newest last.
    void dropsTheOldestInOneBatch() {
        append(1, kKept + kBatch - 1);
        QStringList lines = area_->lines();
        QCOMPARE(lines.size(), kKept + kBatch - 1);
        QCOMPARE(lines.first(), numbered(1));

        append(kKept + kBatch, kKept + kBatch);
        lines = area_->lines();
        QCOMPARE(lines.size(), kKept);
        QCOMPARE(lines.first(), numbered(kBatch + 1));
        QCOMPARE(lines.last(), numbered(kKept + kBatch));

        // And again a batch later, not before.
        append(kKept + kBatch + 1, kKept + 2 * kBatch - 1);
        QCOMPARE(area_->lines().size(), kKept + kBatch - 1);
        append(kKept + 2 * kBatch, kKept + 2 * kBatch);
        lines = area_->lines();
        QCOMPARE(lines.size(), kKept);
        QCOMPARE(lines.first(), numbered(2 * kBatch + 1));
    }

    // A view following the end goes on following it; a view scrolled back to lines that
    // are kept keeps showing them.
    void viewStaysWhereItWas() {
        append(1, kKept + kBatch - 1);
        QScrollBar* bar = area_->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        append(kKept + kBatch, kKept + kBatch);
        QCOMPARE(bar->value(), bar->maximum());
        const QPoint bottom(4, area_->viewport()->height() - 8);
        QCOMPARE(area_->cursorForPosition(bottom).block().text(), numbered(kKept + kBatch));

        // Back to a line that the next batch keeps.
        bar->setValue(bar->maximum() / 2);
        const QString shown = topLine();
        QVERIFY(shown.toInt() > 2 * kBatch);
        append(kKept + kBatch + 1, kKept + 2 * kBatch);
        QCOMPARE(area_->lines().size(), kKept);
        QCOMPARE(topLine(), shown);
    }

    // Cleared, the area starts again from an empty list; an empty line is a line.
    void clearingStartsAfresh() {
        append(1, kKept + kBatch);
        output_->clear();
        QVERIFY(area_->follow(*output_));
        QCOMPARE(area_->lines(), QStringList());
        output_->appendLine("");
        QVERIFY(area_->follow(*output_));
        QCOMPARE(area_->lines(), QStringList{QString()});
        output_->appendLine("OK");
        QVERIFY(area_->follow(*output_));
        QCOMPARE(area_->lines(), (QStringList{QString(), QStringLiteral("OK")}));
        QVERIFY(!area_->follow(*output_));
    }
};

QTEST_MAIN(OutputAreaBoundTest)
#include "output_area_bound_test.moc"
