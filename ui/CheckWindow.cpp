#include "CheckWindow.h"

#include "CompanionWindows.h"
#include "ErrorBox.h"
#include "Fonts.h"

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
    points_->setText(fromUtf8(zuro::pointsLine(sheet)));
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const QString text = fromUtf8(zuro::caseLine(sheet.rows[i]));
        const int row = static_cast<int>(i);
        if (row < cases_->count())
            cases_->item(row)->setText(text);
        else
            cases_->addItem(text);
    }
    difference_->setText(fromUtf8(zuro::differenceText(sheet)));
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
    undoMinimiseWithoutOwner(*this, *event);
}
