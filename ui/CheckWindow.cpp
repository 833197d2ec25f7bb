#include "CheckWindow.h"

#include "ErrorBox.h"
#include "Fonts.h"
#include "MachineView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr QSize kWindowSize(360, 329);

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString caseRowText(const zuro::CheckSheet::Row& row) {
    const zuro::CaseFeedback& feedback = row.feedback;
    if (!row.done)
        return QStringLiteral("%1 — …").arg(fromUtf8(feedback.name));
    return QStringLiteral("%1 — %2 — %3 ИЗ %4")
        .arg(fromUtf8(feedback.name), fromUtf8(feedback.status))
        .arg(feedback.passed ? feedback.points : 0)
        .arg(feedback.points);
}

// The first failing case: what went wrong, the expected and the got line of the first
// difference, and the hint.
QString differenceText(const zuro::CheckSheet& sheet) {
    if (!sheet.failure)
        return {};
    const zuro::CaseFeedback& failure = sheet.rows[*sheet.failure].feedback;
    const auto side = [](const std::optional<std::string>& text) {
        return text ? QStringLiteral("«%1»").arg(fromUtf8(*text))
                    : fromUtf8(std::string(zuro::kNoLineInRussian));
    };
    QStringList lines;
    lines << fromUtf8(failure.name).toUpper();
    if (!failure.explanation.empty())
        lines << fromUtf8(failure.explanation);
    if (failure.differenceLine)
        lines << QStringLiteral("НУЖНО: %1").arg(side(failure.expected))
              << QStringLiteral("ВЫШЛО: %1").arg(side(failure.got));
    if (!failure.hint.empty())
        lines << fromUtf8(failure.hint);
    for (const std::string& note : failure.notes)
        lines << fromUtf8(note);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

CheckWindow::CheckWindow(QWidget* editor) : QWidget(editor, kOwnedDialogFlags) {
    setObjectName(QStringLiteral("CheckWindow"));
    // The desktop shows "ПРОВЕРКА — ЗУРО", as it shows "МАШИНА — ЗУРО".
    setWindowTitle(QStringLiteral("ПРОВЕРКА"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(arialFont(15));
    resize(kWindowSize);

    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("CheckTitle"));
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    points_ = new QLabel;
    points_->setObjectName(QStringLiteral("CheckPoints"));
    cases_ = new QListWidget;
    cases_->setObjectName(QStringLiteral("CheckCases"));
    difference_ = new QLabel;
    difference_->setObjectName(QStringLiteral("CheckDifference"));
    difference_->setWordWrap(true);
    difference_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    difference_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(title_);
    layout->addWidget(points_);
    layout->addWidget(cases_, 1);
    layout->addWidget(difference_);

    // A click on a case replays it, and Enter on the current one (eventFilter()). Not the
    // list's activation: under a style that activates on a single click, a click would
    // replay the case twice, the second time once the first run window closed.
    connect(cases_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { replayCase(cases_->row(item)); });
    cases_->installEventFilter(this);

    sliceTimer_.setInterval(0);
    connect(&sliceTimer_, &QTimer::timeout, this, &CheckWindow::runSlice);
}

void CheckWindow::start(zuro::Task task, std::vector<std::string> lines) {
    check_ = std::make_unique<zuro::PupilCheck>(std::move(task), std::move(lines));
    cases_->clear();
    showSheet();
    sliceTimer_.start();
    if (!isVisible()) {
        placeBeside(*this, kWindowSize);
        show();
    }
}

void CheckWindow::runSlice() {
    const bool finished = check_->runFor(int64_t{kSliceMilliseconds} * 1'000'000);
    showSheet();
    if (!finished)
        return;
    sliceTimer_.stop();
    // The failing case is the one the pupil replays first: Enter replays it. The keys come
    // here from the editor only, not from a window the pupil went on to meanwhile.
    const zuro::CheckSheet sheet = zuro::checkSheet(*check_);
    if (sheet.failure) {
        cases_->setCurrentRow(static_cast<int>(*sheet.failure));
        cases_->setFocus();
        if (parentWidget()->isActiveWindow())
            activateWindow();
    }
}

void CheckWindow::showSheet() {
    const zuro::CheckSheet sheet = zuro::checkSheet(*check_);
    title_->setText(fromUtf8(sheet.title));
    points_->setText(QStringLiteral("ОЧКИ: %1 ИЗ %2%3")
                         .arg(sheet.points)
                         .arg(sheet.mostPoints)
                         .arg(sheet.finished ? QString() : QStringLiteral(" · ИДЁТ ПРОВЕРКА")));
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const QString text = caseRowText(sheet.rows[i]);
        const int row = static_cast<int>(i);
        if (row < cases_->count())
            cases_->item(row)->setText(text);
        else
            cases_->addItem(text);
    }
    difference_->setText(differenceText(sheet));
}

void CheckWindow::replayCase(int row) {
    if (!check_ || row < 0 || static_cast<std::size_t>(row) >= check_->task().cases.size())
        return;
    const zuro::TaskCase& taskCase = check_->task().cases[static_cast<std::size_t>(row)];
    if (!zuro::replayable(taskCase))
        return;
    emit replayRequested(check_->program(), zuro::caseReplay(taskCase));
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cases_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            replayCase(cases_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void CheckWindow::closeEvent(QCloseEvent* event) {
    sliceTimer_.stop();
    QWidget::closeEvent(event);
}

void CheckWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window manager's minimise takes every window of the program with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] { bringBackFromMinimised(*this); });
}
