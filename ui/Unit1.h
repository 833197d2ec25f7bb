#pragma once

#include "FileDialogs.h"

#include <QIcon>
#include <QWidget>

#include <string>
#include <vector>

class EditorTextArea;
class FrameShape;
class GlyphLabel;
class TForm2;
class TextLabel;
class ViewerTextArea;

// The editor window, the application's main window: the program text, the text commands
// around it, the move panel and the viewer of the about and help texts.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // The window "ЗАПУСК" shows.
    void setRunWindow(TForm2* runWindow);

    // Replaces the open and save dialogs, so tests can answer them; nullptr brings back the
    // system's dialog.
    void setFileDialogs(FileDialog* open, FileDialog* save);

    // The editor's lines as the text area displays them, a wrapped line's parts counted as
    // lines of their own, in Windows-1251: what a run loads into the program store.
    std::vector<std::string> editorLines() const;

    // Opens a program file as "ОТКРЫТЬ" does after the dialog; failures go to the error box.
    void openProgramFile(const QString& path);

    static QIcon applicationIcon();

    // The controls, by the names the window's layout gives them.
    TextLabel* Label1; // ОТКРЫТЬ
    TextLabel* Label2; // ЗАКРЫТЬ
    TextLabel* Label3; // СОХРАНИТЬ
    TextLabel* Label4; // СПРАВКА
    TextLabel* Label5; // О ПРОГРАММЕ
    TextLabel* Label6; // СОЗДАТЬ
    TextLabel* Label7; // ЗАПУСК
    TextLabel* Label8; // ДВИГАТЬ
    FrameShape* Shape1;
    FrameShape* Shape2;
    FrameShape* Shape3;
    FrameShape* Shape4;
    EditorTextArea* Memo1; // the program text
    QWidget* Panel1;       // the move panel
    GlyphLabel* Label9;    // up
    GlyphLabel* Label10;   // right
    GlyphLabel* Label11;   // left
    GlyphLabel* Label12;   // down
    GlyphLabel* Label13;   // the check mark: hides the panel
    ViewerTextArea* Memo2; // the about and help texts

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label7Click();
    void Label8Click();
    void Label9Click();
    void Label10Click();
    void Label11Click();
    void Label12Click();
    void Label13Click();
    void Memo2Click();

private:
    void createCommandLabels();
    void createFrame();
    void createEditor();
    void createMovePanel();
    void createViewer();

    void loadProgramFile(const QString& path);
    void showViewerText(const QString& name);
    void moveBy(int dx, int dy);

    TForm2* runWindow_ = nullptr;
    SystemFileDialog openDialog_;
    SystemFileDialog saveDialog_;
    FileDialog* O1 = &openDialog_;
    FileDialog* S1 = &saveDialog_;
};

extern TForm1* Form1;
