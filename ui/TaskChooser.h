#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// Asks which task the editor's program is checked against: one of the course's tasks, or
// a task file chosen through the file dialog. Tests put scripted answers in its place.
class TaskChooser {
public:
    virtual ~TaskChooser() = default;

    // The chosen task file's path, or nothing when the user cancelled.
    virtual std::optional<QString> choose() = 0;
};

// Where the course's task files are looked up: installed in the program's data folder, or
// beside the executable in the build tree.
QStringList courseTaskFolders();

// The system's chooser: a list of the course's tasks by section and exercise, its last
// row opening the file dialog for task files (*.toml).
class SystemTaskChooser : public TaskChooser {
public:
    SystemTaskChooser(QWidget* owner, QStringList folders);

    std::optional<QString> choose() override;

private:
    QWidget* owner_;
    QStringList folders_;
    QString lastFile_;
};
