#include "MachineView.h"

#include "CompanionWindows.h"
#include "Cp1251Text.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "WindowPlaces.h"

#include "run_view_facts.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

#include <string_view>

// The rows of a list, replaced at each refresh; the rows that stay keep the view's scroll
// position.
class RowList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() >= rows_.size())
            return {};
        return rows_.at(index.row());
    }

    // Rows come and go only at the end, and then all are reported as changed: from 3 rows to 5,
    // rows 3 and 4 are inserted and 0 to 4 reported. A model reset instead would lose the view's
    // scroll position.
    void setRows(QStringList rows) {
        if (rows == rows_)
            return;
        const int before = static_cast<int>(rows_.size());
        const int after = static_cast<int>(rows.size());
        if (after > before) {
            beginInsertRows({}, before, after - 1);
            rows_ = std::move(rows);
            endInsertRows();
        } else if (after < before) {
            beginRemoveRows({}, after, before - 1);
            rows_ = std::move(rows);
            endRemoveRows();
        } else {
            rows_ = std::move(rows);
        }
        if (after > 0)
            emit dataChanged(index(0), index(after - 1), {Qt::DisplayRole});
    }
    const QStringList& rows() const { return rows_; }

private:
    QStringList rows_;
};

namespace {

QLabel* addLabel(QVBoxLayout* layout, const char* name) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    // A long line of the program is cut at the window's edge rather than widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label);
    return label;
}

RowList* addList(QHBoxLayout* columns, const QString& heading, const char* name) {
    auto* column = new QVBoxLayout;
    auto* headingLabel = new QLabel(heading);
    headingLabel->setObjectName(QLatin1String(name) + QLatin1String("Heading"));
    column->addWidget(headingLabel);
    auto* view = new QListView;
    view->setObjectName(QLatin1String(name));
    view->setUniformItemSizes(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    auto* rows = new RowList(view);
    view->setModel(rows);
    column->addWidget(view);
    columns->addLayout(column);
    return rows;
}

constexpr QSize kViewSize(320, 329);

QString caption(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString moreRows(std::size_t more) {
    return caption(zuro::MachineViewTexts::kMoreRows).arg(more);
}

} // namespace

MachineView::MachineView(QWidget* runWindow, Reader reader)
    // A dialog of the run window with only a close button, which asks the window manager
    // never to give it the keyboard; on X it is also marked a utility window (see
    // showEvent()), as weston leaves only those without the keyboard.
    : QWidget(runWindow, kOwnedDialogFlags | Qt::WindowDoesNotAcceptFocus),
      reader_(std::move(reader)) {
    setObjectName(QStringLiteral("MachineView"));
    // The desktop shows "МАШИНА — ЗУРО": Qt adds the application's name to every title
    // that does not end with it.
    setWindowTitle(QStringLiteral("МАШИНА"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(arialFont(15));
    resize(kViewSize);

    auto* layout = new QVBoxLayout(this);
    counter_ = addLabel(layout, "Counter");
    accumulator_ = addLabel(layout, "Accumulator");
    steps_ = addLabel(layout, "Steps");
    pace_ = addLabel(layout, "Pace");
    auto* columns = new QHBoxLayout;
    cells_ = addList(columns, caption(zuro::MachineViewTexts::kCellsHeading), "Cells");
    lines_ = addList(columns, caption(zuro::MachineViewTexts::kLinesHeading), "Lines");
    layout->addLayout(columns);

    refreshTimer_.setInterval(zuro::kMachineViewRefreshMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        if (changed_)
            refreshNow();
    });
}

void MachineView::toggle() {
    if (isMinimized()) {
        bringBackFromMinimised(*this);
        return;
    }
    if (isVisible()) {
        hide();
        return;
    }
    placeBeside(*this, kViewSize);
    show();
    // The window manager's frame is known once the view is shown.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            placeBeside(*this, kViewSize);
    });
}

void MachineView::refreshNow() {
    if (!isVisible())
        return;
    changed_ = false;
    const Contents contents = reader_();
    const zuro::RunWatch::Snapshot& machine = contents.machine;
    using zuro::MachineViewTexts;
    counter_->setText(caption(MachineViewTexts::kCounter)
                          .arg(machine.counter)
                          .arg(decodeCp1251(machine.counterLine)));
    accumulator_->setText(caption(MachineViewTexts::kAccumulator).arg(machine.accumulator));
    steps_->setText(caption(MachineViewTexts::kSteps).arg(machine.steps));
    pace_->setText(
        caption(MachineViewTexts::kPace)
            .arg(contents.pace, contents.paused ? caption(MachineViewTexts::kPaused) : QString()));

    QStringList cells;
    for (const auto& [cell, value] : machine.cells)
        cells.append(caption(MachineViewTexts::kCellRow).arg(cell).arg(value));
    if (machine.cellsWritten > machine.cells.size())
        cells.append(moreRows(machine.cellsWritten - machine.cells.size()));
    cells_->setRows(std::move(cells));

    QStringList lines;
    for (const auto& [line, visits] : machine.lines)
        lines.append(caption(MachineViewTexts::kLineRow).arg(line).arg(visits));
    if (machine.linesVisited > machine.lines.size())
        lines.append(moreRows(machine.linesVisited - machine.lines.size()));
    lines_->setRows(std::move(lines));
}

void MachineView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    markAsUtilityWindow(*this);
    refreshNow();
    refreshTimer_.start();
    // A compositor that gives the view the keyboard's place, though the view takes none
    // (sway), leaves the keyboard with no window: it goes back to the run window.
    QTimer::singleShot(kKeyboardCheckMilliseconds, this, [this] {
        if (isVisible() && parentWidget()->isVisible())
            giveKeyboardTo(*parentWidget());
    });
}

void MachineView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshTimer_.stop();
}

void MachineView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    undoMinimiseWithoutOwner(*this, *event);
    // A window manager that gives it the keyboard anyway (weston's, sway's) has it go back:
    // the run's keys are the run window's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        giveKeyboardTo(*parentWidget());
}
