#include "FileDialogs.h"

#include "ErrorBox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Only the names show. "*" stands for every file: "*.*" would leave out names without a
// dot on this system.
QStringList programFileFilters() {
    return {QStringLiteral("ФАЙЛЫ ЗУРО (*.ZUR)"), QStringLiteral("ВСЕ ФАИЛЫ (*)")};
}

} // namespace

SystemFileDialog::SystemFileDialog(Kind kind, QWidget* owner) : kind_(kind), owner_(owner) {}

QFileDialog& SystemFileDialog::dialog() {
    if (!dialog_) {
        // No caption of its own: the toolkit's "Open" or "Save As" shows.
        dialog_ = new QFileDialog(owner_, kOwnedDialogFlags);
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
    const int result = fileDialog.exec();
    closeLeftoverPopups();
    if (result != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastFile_ = fileDialog.selectedFiles().first();
    lastFilter_ = fileDialog.selectedNameFilter();
    QDir::setCurrent(QFileInfo(lastFile_).absolutePath());
    return lastFile_;
}
