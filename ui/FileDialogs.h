#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// The open or save dialog of the editor, as the window's commands use it. Tests put
// scripted answers in its place.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    // Shows the dialog and returns the full path chosen or typed, or nothing when the
    // user cancelled.
    virtual std::optional<QString> execute() = 0;
};

// The system's file dialog for program files. It keeps one dialog for the window's life,
// starts each time from the filter and the file last chosen in it, and makes the chosen
// file's folder the process's current directory. It asks nothing about overwriting and
// adds no suffix; a name that does not exist is accepted also for opening (reading it
// then fails).
class SystemFileDialog : public FileDialog {
public:
    enum class Kind { Open, Save };

    SystemFileDialog(Kind kind, QWidget* owner);

    std::optional<QString> execute() override;

    // The dialog, made on first use; it belongs to the owner.
    QFileDialog& dialog();

private:
    Kind kind_;
    QWidget* owner_;
    QFileDialog* dialog_ = nullptr;
    QString lastFile_;
    QString lastFilter_;
};
