#include "StartUp.h"

#include "WindowPlaces.h"

#include <QApplication>

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("zuro"));
    QApplication::setApplicationDisplayName(QStringLiteral("ЗУРО"));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zuro.Zuro"));
    QApplication::setWindowIcon(EditorWindow::applicationIcon());
}

ApplicationWindows::ApplicationWindows(zuro::Machine& machine, ErrorBox& errorBox)
    : editor(errorBox), runWindow(editor, machine, errorBox) {
    QObject::connect(
        &editor, &EditorWindow::runRequested, &runWindow,
        [this](std::vector<std::string> lines) { runWindow.showModal(std::move(lines)); });
    QObject::connect(&editor, &EditorWindow::replayRequested, &runWindow,
                     [this](std::vector<std::string> lines, zuro::RunReplay replay) {
                         runWindow.showModal(std::move(lines), std::move(replay));
                     });
    editor.show();
    // With no window manager nothing gives a new window the keyboard.
    giveKeyboardTo(editor);
}
