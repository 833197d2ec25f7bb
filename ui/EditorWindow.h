#pragma once

#include "FileDialogs.h"

#include <QIcon>
#include <QWidget>

#include <string>
#include <vector>

class EditorTextArea;
class ErrorBox;
class FrameShape;
class GlyphLabel;
class TextLabel;
class ViewerTextArea;

// The editor window, the application's main window: the program text, the text commands
// around it, the move panel and the viewer of the about and help texts. Each control
// carries the object name the window's layout gives it ("Label7", "Memo1", ...).
class EditorWindow : public QWidget {
    Q_OBJECT

public:
    // Failures of the window's commands go to the box.
    explicit EditorWindow(ErrorBox& errorBox, QWidget* parent = nullptr);

    // Replaces the open and save dialogs, so tests can answer them; nullptr brings back the
    // system's dialog.
    void setFileDialogs(FileDialog* open, FileDialog* save);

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void openClicked();
    void closeClicked();
    void saveClicked();
    void helpClicked();
    void aboutClicked();
    void newClicked();
    void runClicked();
    void moveClicked();
    void moveUpClicked();
    void moveRightClicked();
    void moveLeftClicked();
    void moveDownClicked();
    void moveDoneClicked();
    void viewerClicked();

private:
    void createCommandLabels();
    // Ctrl+O, Ctrl+S, Ctrl+N, F5 and F1 for ОТКРЫТЬ, СОХРАНИТЬ, СОЗДАТЬ, ЗАПУСК and СПРАВКА.
    void createCommandKeys();
    void createFrame();
    void createProgramText();
    void createMovePanel();
    void createViewer();

    void loadProgramFile(const QString& path);
    void showViewerText(const QString& name);
    void moveBy(int dx, int dy);

    friend struct EditorControls; // the window tests' view of the controls

    ErrorBox& errorBox_;
    SystemFileDialog systemOpenDialog_;
    SystemFileDialog systemSaveDialog_;
    FileDialog* openDialog_ = &systemOpenDialog_;
    FileDialog* saveDialog_ = &systemSaveDialog_;

    TextLabel* openLabel_;  // ОТКРЫТЬ
    TextLabel* closeLabel_; // ЗАКРЫТЬ
    TextLabel* saveLabel_;  // СОХРАНИТЬ
    TextLabel* helpLabel_;  // СПРАВКА
    TextLabel* aboutLabel_; // О ПРОГРАММЕ
    TextLabel* newLabel_;   // СОЗДАТЬ
    TextLabel* runLabel_;   // ЗАПУСК
    TextLabel* moveLabel_;  // ДВИГАТЬ
    FrameShape* frameLeft_;
    FrameShape* frameTop_;
    FrameShape* frameBottom_;
    FrameShape* frameRight_;
    EditorTextArea* programText_;
    QWidget* movePanel_;
    GlyphLabel* upArrow_;
    GlyphLabel* rightArrow_;
    GlyphLabel* leftArrow_;
    GlyphLabel* downArrow_;
    GlyphLabel* checkMark_;  // hides the move panel
    ViewerTextArea* viewer_; // the about and help texts
};
