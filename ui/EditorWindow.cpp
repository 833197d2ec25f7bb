#include "EditorWindow.h"

#include "CheckWindow.h"
#include "Colours.h"
#include "Cp1251Text.h"
#include "DisplayedLines.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "ViewerTexts.h"
#include "WindowPlaces.h"

#include "error.h"
#include "program_file.h"
#include "pupil_check.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>

namespace {

// The window's own moves are screen pixels, not scaled with the screen's density.
constexpr int kMoveStep = 30;

const QString kHelpText = QStringLiteral("2.TXT");

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

EditorWindow::EditorWindow(ErrorBox& errorBox, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), errorBox_(errorBox),
      systemOpenDialog_(SystemFileDialog::Kind::Open, this),
      systemSaveDialog_(SystemFileDialog::Kind::Save, this),
      systemTaskChooser_(this, courseTaskFolders()), checkWindow_(new CheckWindow(this)) {
    setObjectName(QStringLiteral("Form1"));
    hitTestByDevicePixels();
    setWindowTitle(QStringLiteral("ЗУРО"));
    setWindowIcon(applicationIcon());
    setFixedSize(488, 249);
    const QScreen* monitor = QGuiApplication::screenAt(kEditorDesignPlace);
    if (!monitor)
        monitor = QGuiApplication::primaryScreen();
    move(monitor ? editorFirstPlace(size(), monitor->availableGeometry()) : kEditorDesignPlace);

    // Created bottom to top: the labels and the frame, then the program text, the move
    // panel and the viewer, each lying over the ones before.
    createCommandLabels();
    createFrame();
    createProgramText();
    createMovePanel();
    createViewer();
    // No label of their own: the keys alone start the check, whatever covers the labels,
    // also from the check window.
    checkWindow_->addAction(
        addCommand("actionCheck", &EditorWindow::checkProgram, {QKeySequence(Qt::Key_F6)}));
    checkWindow_->addAction(addCommand("actionChooseTask", &EditorWindow::chooseTaskAndCheck,
                                       {QKeySequence(Qt::SHIFT | Qt::Key_F6)}));
    connect(checkWindow_, &CheckWindow::replayRequested, this, &EditorWindow::replayRequested);
    programText_->setFocus();
    enableCommandsForCover();
}

QAction* EditorWindow::addCommand(const char* name, void (EditorWindow::*command)(),
                                  const QList<QKeySequence>& keys) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, command] { reportingFailures(errorBox_, [&] { (this->*command)(); }); });
    return action;
}

void EditorWindow::createCommandLabels() {
    struct CommandLabel {
        const char* name;
        const char16_t* caption;
        QRect geometry; // the caption's in Arial, which is also the click area
        const char* action;
        void (EditorWindow::*command)();
        QKeySequence key;
    };
    using W = EditorWindow;
    // One command a line.
    // clang-format off
    const CommandLabel labels[] = {
        {"Label1", u"ОТКРЫТЬ", {16, 16, 99, 24}, "actionOpen", &W::openFile, Qt::CTRL | Qt::Key_O},
        {"Label5", u"О ПРОГРАММЕ", {120, 16, 152, 24}, "actionAbout", &W::showAbout, {}},
        {"Label2", u"ЗАКРЫТЬ", {280, 16, 97, 24}, "actionClose", &W::closeEditor, Qt::ALT | Qt::Key_F4},
        {"Label8", u"ДВИГАТЬ", {384, 16, 93, 24}, "actionMove", &W::showMovePanel, {}},
        {"Label4", u"СПРАВКА", {16, 48, 95, 24}, "actionHelp", &W::showHelp, Qt::Key_F1},
        {"Label3", u"СОХРАНИТЬ", {128, 48, 127, 24}, "actionSave", &W::saveFile, Qt::CTRL | Qt::Key_S},
        {"Label7", u"ЗАПУСК", {272, 48, 80, 24}, "actionRun", &W::runProgram, Qt::Key_F5},
        {"Label6", u"СОЗДАТЬ", {368, 48, 97, 24}, "actionNew", &W::newProgram, Qt::CTRL | Qt::Key_N},
    };
    // clang-format on
    const QFont font = arialFont(21);
    for (const CommandLabel& entry : labels) {
        QAction* action = addCommand(entry.action, entry.command, {entry.key});
        // The system's close key works whatever covers the labels.
        if (entry.command != &EditorWindow::closeEditor)
            coveredCommands_ << action;

        auto* label = new TextLabel(QString::fromUtf16(entry.caption), this);
        label->setObjectName(QLatin1String(entry.name));
        label->place(entry.geometry, font, Colours::green);
        connect(label, &TextLabel::clicked, action, &QAction::trigger);
    }
}

void EditorWindow::createFrame() {
    struct Side {
        const char* name;
        QRect geometry;
    };
    // 9 pixels thick; the right one reaches a pixel past the client area.
    const Side sides[] = {
        {"Shape1", {0, 0, 9, 249}},
        {"Shape2", {8, 0, 473, 9}},
        {"Shape3", {8, 240, 473, 9}},
        {"Shape4", {480, 0, 9, 249}},
    };
    for (const Side& side : sides) {
        auto* shape = new FrameShape(side.geometry, Colours::aqua, this);
        shape->setObjectName(QLatin1String(side.name));
    }
}

void EditorWindow::createProgramText() {
    programText_ = new EditorTextArea(this);
    programText_->setObjectName(QStringLiteral("Memo1"));
    styleTextArea(programText_, Colours::fuchsia, Colours::blue, 19, QRect(10, 72, 470, 153));
    // One empty line with the caret before its break, so a program typed at once fills
    // line 1.
    programText_->setPlainText(QStringLiteral("\n"));
    // Lay the area out now rather than at its first showing, so that its lines have their
    // width, and a run reads them as displayed, even while the window is hidden.
    QResizeEvent resize(programText_->size(), QSize());
    QCoreApplication::sendEvent(programText_, &resize);
    programText_->setAttribute(Qt::WA_PendingResizeEvent, false);
}

void EditorWindow::createMovePanel() {
    movePanel_ = new QWidget(this);
    movePanel_->setObjectName(QStringLiteral("Panel1"));
    movePanel_->setGeometry(8, 8, 473, 233);
    movePanel_->setAutoFillBackground(true);
    QPalette palette = movePanel_->palette();
    palette.setColor(QPalette::Window, Colours::yellow);
    movePanel_->setPalette(palette);
    // The panel never takes the focus, so keys still reach the program text behind it.
    movePanel_->setFocusPolicy(Qt::NoFocus);

    struct MoveLabel {
        const char* name;
        GlyphLabel::Glyph glyph;
        QRect geometry;
        const char* action;
        void (EditorWindow::*command)();
    };
    using Glyph = GlyphLabel::Glyph;
    using W = EditorWindow;
    // clang-format off
    const MoveLabel labels[] = {
        {"Label9", Glyph::ArrowUp, {208, -16, 53, 110}, "actionMoveUp", &W::moveUp},
        {"Label10", Glyph::ArrowRight, {296, 64, 245, 110}, "actionMoveRight", &W::moveRight},
        {"Label11", Glyph::ArrowLeft, {-96, 64, 245, 110}, "actionMoveLeft", &W::moveLeft},
        {"Label12", Glyph::ArrowDown, {208, 128, 53, 110}, "actionMoveDown", &W::moveDown},
        {"Label13", Glyph::CheckMark, {216, 80, 50, 71}, "actionMoveDone", &W::hideMovePanel},
    };
    // clang-format on
    for (const MoveLabel& entry : labels) {
        auto* label = new GlyphLabel(entry.glyph, entry.geometry, Colours::red, movePanel_);
        label->setObjectName(QLatin1String(entry.name));
        connect(label, &TextLabel::clicked, addCommand(entry.action, entry.command),
                &QAction::trigger);
    }
    movePanel_->hide();
    movePanel_->installEventFilter(this);
}

void EditorWindow::createViewer() {
    viewer_ = new ViewerTextArea(this);
    viewer_->setObjectName(QStringLiteral("Memo2"));
    styleTextArea(viewer_, Colours::lime, Colours::red, 21, QRect(8, 8, 473, 233));
    // A click on it and Escape hide it; F1 over the manual opens the manual's page.
    hideViewerAction_ =
        addCommand("actionHideViewer", &EditorWindow::hideViewer, {QKeySequence(Qt::Key_Escape)});
    connect(viewer_, &ViewerTextArea::clicked, hideViewerAction_, &QAction::trigger);
    manualPageAction_ =
        addCommand("actionManualPage", &EditorWindow::openManualPage, {QKeySequence(Qt::Key_F1)});
    viewer_->hide();
    viewer_->installEventFilter(this);
}

void EditorWindow::enableCommandsForCover() {
    const bool covered = !movePanel_->isHidden() || !viewer_->isHidden();
    for (QAction* action : std::as_const(coveredCommands_))
        action->setEnabled(!covered);
    hideViewerAction_->setEnabled(!viewer_->isHidden());
    manualPageAction_->setEnabled(!viewer_->isHidden() && viewerText_ == kHelpText);
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == movePanel_ || watched == viewer_) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        enableCommandsForCover();
    return QWidget::eventFilter(watched, event);
}

void EditorWindow::setFileDialogs(FileDialog* open, FileDialog* save) {
    openDialog_ = open ? open : &systemOpenDialog_;
    saveDialog_ = save ? save : &systemSaveDialog_;
}

void EditorWindow::setTaskChooser(TaskChooser* chooser) {
    taskChooser_ = chooser ? chooser : &systemTaskChooser_;
}

std::vector<std::string> EditorWindow::editorLines() const {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(programText_->document()->blockCount()));
    forEachDisplayedLine(*programText_,
                         [&lines](QStringView line) { lines.push_back(encodeCp1251(line)); });
    return lines;
}

void EditorWindow::openProgramFile(const QString& path) {
    reportingFailures(errorBox_, [&] { loadProgramFile(path); });
}

void EditorWindow::loadProgramFile(const QString& path) {
    // Read completely before anything changes, so a failure leaves the text as it was.
    const QString text = decodeCp1251(zuro::readProgramFile(localPath(path)));
    programText_->setPlainText(text);
}

void EditorWindow::showViewerText(const QString& name) {
    const QString text = decodeCp1251(readViewerText(name, viewerTextFolders()));
    viewer_->setPlainText(text);
    viewerText_ = name;
    const ViewerPlace place = viewerPlaces_.value(name);
    QTextCursor cursor = viewer_->textCursor();
    const int end = static_cast<int>(text.size());
    cursor.setPosition(qMin(place.anchor, end));
    cursor.setPosition(qMin(place.position, end), QTextCursor::KeepAnchor);
    viewer_->setTextCursor(cursor);
    viewer_->show();
    viewer_->verticalScrollBar()->setValue(place.scroll);
}

void EditorWindow::moveBy(int dx, int dy) {
    // Window positions are in the toolkit's scaled pixels; the move is in the screen's.
    const qreal ratio = devicePixelRatioF();
    move(x() + qRound(dx / ratio), y() + qRound(dy / ratio));
}

void EditorWindow::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Colours::fuchsia);
}

void EditorWindow::changeEvent(QEvent* event) {
    // Back from a dialog, a run, an error box or another application with no control
    // holding the focus: the program text takes it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (!focusWidget() || focusWidget() == this))
        programText_->setFocus();
    QWidget::changeEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Closing the editor ends the application at once, whatever else is open.
    event->accept();
    QCoreApplication::exit(0);
}

void EditorWindow::openFile() {
    if (const auto path = openDialog_->execute())
        loadProgramFile(*path);
}

void EditorWindow::closeEditor() {
    close();
}

// The suffix is added always, also to a name that has it already.
void EditorWindow::saveFile() {
    if (const auto path = saveDialog_->execute())
        zuro::writeProgramFile(localPath(*path + QStringLiteral(".ZUR")),
                               encodeCp1251(programText_->text()));
}

void EditorWindow::showHelp() {
    showViewerText(kHelpText);
}

void EditorWindow::showAbout() {
    showViewerText(QStringLiteral("1.TXT"));
}

void EditorWindow::newProgram() {
    programText_->clear();
}

void EditorWindow::runProgram() {
    emit runRequested(editorLines());
}

// The task is asked for at the first check of the session, and kept for the next.
void EditorWindow::checkProgram() {
    if (!task_)
        chooseTaskAndCheck();
    else
        checkWindow_->start(*task_, editorLines());
}

// A task that cannot be read leaves the one chosen before.
void EditorWindow::chooseTaskAndCheck() {
    const std::optional<QString> path = taskChooser_->choose();
    if (!path)
        return;
    try {
        task_ = zuro::readTaskFile(localPath(*path));
    } catch (const zuro::TaskFileError& error) {
        throw zuro::ZuroError(zuro::taskFileProblems(error, localPath(*path)));
    }
    checkWindow_->start(*task_, editorLines());
}

void EditorWindow::showMovePanel() {
    movePanel_->show();
}

void EditorWindow::moveUp() {
    moveBy(0, -kMoveStep);
}

void EditorWindow::moveRight() {
    moveBy(kMoveStep, 0);
}

void EditorWindow::moveLeft() {
    moveBy(-kMoveStep, 0);
}

void EditorWindow::moveDown() {
    moveBy(0, kMoveStep);
}

void EditorWindow::hideMovePanel() {
    movePanel_->hide();
}

// The keyboard goes back to the program text; the text is left where it was read, to
// reopen there.
void EditorWindow::hideViewer() {
    const QTextCursor cursor = viewer_->textCursor();
    viewerPlaces_.insert(
        viewerText_, {viewer_->verticalScrollBar()->value(), cursor.anchor(), cursor.position()});
    programText_->setFocus();
    viewer_->hide();
}

// At the section being read, whose heading the page's anchor "section-N" marks.
void EditorWindow::openManualPage() {
    const QString page = manualPagePath();
    QUrl address = QUrl::fromLocalFile(page);
    if (const int section = viewer_->sectionShown())
        address.setFragment(QStringLiteral("section-%1").arg(section));
    if (!QDesktopServices::openUrl(address))
        throw zuro::ZuroError("Cannot open file \"" + page.toStdString() +
                              "\". No program to show it");
}

QIcon EditorWindow::applicationIcon() {
    // Rendered from the icon's SVG when the program is built.
    QIcon icon;
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/org.zuro.Zuro.png").arg(size));
    return icon;
}
