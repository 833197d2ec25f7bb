#include "FileDialogs.h"

#include "ErrorBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Only the names show. "*" stands for every file: "*.*" would leave out names without a
// dot on this system.
QStringList programFileFilters() {
    return {QStringLiteral("ФАЙЛЫ ЗУРО (*.ZUR)"), QStringLiteral("ВСЕ ФАИЛЫ (*)")};
}

// The dialog's place: centred across the monitor its owner is on, with its top at a third
// of the height the dialog leaves free there, as the system places its common dialogs.
QPoint placeOnMonitor(const QSize& dialog, const QRect& monitor) {
    return {monitor.x() + (monitor.width() - dialog.width()) / 2,
            monitor.y() + (monitor.height() - dialog.height()) / 3};
}

// The toolkit follows the owner's window from monitor to monitor by its place in screen
// pixels; its own coordinates may leave gaps between monitors of a scaled display.
QScreen* monitorOf(const QWidget* owner) {
    return owner ? owner->window()->screen() : QGuiApplication::primaryScreen();
}

} // namespace

SystemFileDialog::SystemFileDialog(Kind kind, QWidget* owner) : kind_(kind), owner_(owner) {}

QFileDialog& SystemFileDialog::dialog() {
    if (!dialog_) {
        // No caption of its own: the toolkit's "Open" or "Save As" shows.
        dialog_ = new QFileDialog(owner_, kOwnedDialogFlags);
        // Qt's own dialog rather than the desktop's: a window of another toolkit can be
        // neither placed nor brought back when the window manager minimises it, and would
        // leave the editor blocked behind it.
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        keepOnScreen(dialog_);
        dialog_->setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen
                                                   : QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setOption(QFileDialog::HideNameFilterDetails);
        dialog_->setOption(QFileDialog::DontConfirmOverwrite);
        dialog_->setNameFilters(programFileFilters());
        dialog_->setDefaultSuffix(QString());
        lastFilter_ = programFileFilters().first();
    }
    return *dialog_;
}

std::optional<QString> SystemFileDialog::execute() {
    QFileDialog& fileDialog = dialog();
    fileDialog.selectNameFilter(lastFilter_);
    if (lastFile_.isEmpty())
        fileDialog.setDirectory(QDir::currentPath());
    else
        fileDialog.selectFile(lastFile_);
    if (!fileDialog.testAttribute(Qt::WA_Resized))
        fileDialog.resize(fileDialog.sizeHint());
    // Once shown, its size includes the window manager's frame.
    const QSize size = fileDialog.testAttribute(Qt::WA_WState_Created)
                           ? fileDialog.frameGeometry().size()
                           : fileDialog.size();
    if (QScreen* monitor = monitorOf(owner_))
        fileDialog.move(placeOnMonitor(size, monitor->availableGeometry()));
    const int result = fileDialog.exec();
    closeLeftoverPopups();
    if (result != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastFile_ = fileDialog.selectedFiles().first();
    lastFilter_ = fileDialog.selectedNameFilter();
    QDir::setCurrent(QFileInfo(lastFile_).absolutePath());
    return lastFile_;
}
