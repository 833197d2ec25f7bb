#pragma once

#include "FileDialogs.h"
#include "TaskChooser.h"

#include "learner_session.h"
#include "task_file.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class CheckWindow;
class EditorTextArea;
class ErrorBox;
class QAction;
class ViewerTextArea;

// The editor window, the application's main window: the program text, the text commands
// around it, the move panel and the viewer of the about and help texts. Each control
// carries the object name the window's layout gives it ("Label7", "Memo1", ...), and each
// command is an action ("actionRun", ...) that its label's click and its key trigger.
class EditorWindow : public QWidget {
    Q_OBJECT

public:
    // Failures of the window's commands go to the box.
    explicit EditorWindow(ErrorBox& errorBox, QWidget* parent = nullptr);

    // Replaces the open and save dialogs, so tests can answer them; nullptr brings back the
    // system's dialog.
    void setFileDialogs(FileDialog* open, FileDialog* save);

    // Replaces the chooser of the task to check against; nullptr brings back the system's.
    void setTaskChooser(TaskChooser* chooser);

    // The editor's lines as the text area displays them, a wrapped line's parts counted as
    // lines of their own, in Windows-1251: what a run loads into the program store.
    std::vector<std::string> editorLines() const;

    // Opens a program file as "ОТКРЫТЬ" does after the dialog; failures go to the error box.
    void openProgramFile(const QString& path);

    // The icon of the application and its windows, from the pictures built into it.
    static QIcon applicationIcon();

signals:
    // "ЗАПУСК": a run of the lines as the editor displays them (see editorLines()).
    void runRequested(std::vector<std::string> lines);
    // A case of the check run again: see CheckWindow.
    void replayRequested(std::vector<std::string> lines, zuro::RunReplay replay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void openFile();
    void closeEditor();
    void saveFile();
    void showHelp();
    void showAbout();
    void newProgram();
    void runProgram();
    void checkProgram();
    void chooseTaskAndCheck();
    void showMovePanel();
    void moveUp();
    void moveRight();
    void moveLeft();
    void moveDown();
    void hideMovePanel();
    void hideViewer();
    void openManualPage();

private:
    // An action of the window named `name` that runs the command; a failure escaping the
    // command is reported in the error box, whatever triggered it.
    QAction* addCommand(const char* name, void (EditorWindow::*command)(),
                        const QList<QKeySequence>& keys = {});
    void createCommandLabels();
    void createFrame();
    void createProgramText();
    void createMovePanel();
    void createViewer();
    // The keys act as clicks on their labels, so only while the labels are not covered.
    void enableCommandsForCover();

    void loadProgramFile(const QString& path);
    void showViewerText(const QString& name);
    void moveBy(int dx, int dy);

    // Where a viewer text was left: its scroll position and its selection.
    struct ViewerPlace {
        int scroll = 0;
        int anchor = 0;
        int position = 0;
    };

    ErrorBox& errorBox_;
    SystemFileDialog systemOpenDialog_;
    SystemFileDialog systemSaveDialog_;
    FileDialog* openDialog_ = &systemOpenDialog_;
    FileDialog* saveDialog_ = &systemSaveDialog_;
    SystemTaskChooser systemTaskChooser_;
    TaskChooser* taskChooser_ = &systemTaskChooser_;
    std::optional<zuro::Task> task_; // the task F6 checks against, once chosen
    CheckWindow* checkWindow_;

    EditorTextArea* programText_;
    QWidget* movePanel_;
    ViewerTextArea* viewer_; // the about and help texts
    QString viewerText_;     // the name of the text the viewer shows
    QHash<QString, ViewerPlace> viewerPlaces_;
    QList<QAction*> coveredCommands_; // those of the labels the panel and the viewer cover
    QAction* hideViewerAction_;
    QAction* manualPageAction_;
};
