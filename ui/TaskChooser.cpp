/*
 * Lets the user pick a task file in up to two modal steps and returns its path. The first dialog
 * lists the tasks found in the given folders, with each path kept in its row; the last row carries
 * no path, and accepting it leads on to a file dialog. Cancelling either dialog yields nothing.
 * The file last picked by hand is remembered between calls.
 */
#include "TaskChooser.h"

#include "ErrorBox.h"
#include "Fonts.h"

#include "pupil_check.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

const QString kOtherFile = QStringLiteral("ФАЙЛ ЗАДАНИЯ…");

} // namespace

QStringList courseTaskFolders() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    // cleanPath folds the ".." by text alone: a program in /usr/bin gives /usr/share/zuro/tasks.
    // The order matters, since the chooser stops at the first folder with tasks.
    return {QDir::cleanPath(programFolder + QStringLiteral("/../share/zuro/tasks")),
            programFolder + QStringLiteral("/tasks")};
}

SystemTaskChooser::SystemTaskChooser(QWidget* owner, QStringList folders)
    : owner_(owner), folders_(std::move(folders)) {}

std::optional<QString> SystemTaskChooser::choose() {
    // The first folder that holds tasks: an installed program's, else the build tree's.
    std::vector<zuro::CourseTask> tasks;
    for (const QString& folder : std::as_const(folders_)) {
        // Each pass replaces the result, so when no folder has tasks the list is left with the
        // file row only.
        tasks = zuro::courseTasks(QFile::encodeName(folder).toStdString());
        if (!tasks.empty())
            break;
    }

    QDialog dialog(owner_, kOwnedDialogFlags);
    dialog.setObjectName(QStringLiteral("TaskChooser"));
    dialog.setWindowTitle(QStringLiteral("ЗАДАНИЕ"));
    dialog.setFont(arialFont(15));
    keepOnScreen(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("TaskList"));
    for (const zuro::CourseTask& task : tasks) {
        auto* item = new QListWidgetItem(QString::fromStdString(task.label), list);
        item->setData(Qt::UserRole, QFile::decodeName(task.path.c_str()));
    }
    // Added without UserRole data: the invalid QVariant read back below is what tells this row
    // from a task.
    list->addItem(kOtherFile);
    // Row 0 always exists, so OK works at once.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    dialog.resize(360, 400);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return std::nullopt;
    if (const QVariant path = list->currentItem()->data(Qt::UserRole); path.isValid())
        return path.toString();

    QFileDialog files(owner_, kOwnedDialogFlags);
    // Qt's own dialog, as the editor's program dialogs: see SystemFileDialog.
    files.setOption(QFileDialog::DontUseNativeDialog);
    keepOnScreen(&files);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters({QStringLiteral("ЗАДАНИЯ (*.toml)"), QStringLiteral("ВСЕ ФАЙЛЫ (*)")});
    if (lastFile_.isEmpty())
        files.setDirectory(QDir::currentPath());
    else
        files.selectFile(lastFile_);
    const int result = files.exec();
    // Runs before the result is looked at, so a cancelled dialog is followed by it too.
    closeLeftoverPopups();
    if (result != QDialog::Accepted || files.selectedFiles().isEmpty())
        return std::nullopt;
    // Reached only on acceptance; cancelling keeps the earlier file for next time.
    lastFile_ = files.selectedFiles().first();
    return lastFile_;
}
