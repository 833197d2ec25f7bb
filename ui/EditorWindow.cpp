#include "EditorWindow.h"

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
#include "program_file.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>

namespace {

// The window's own moves are screen pixels, not scaled with the screen's density.
constexpr int kMoveStep = 30;

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

EditorWindow::EditorWindow(ErrorBox& errorBox, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), errorBox_(errorBox),
      systemOpenDialog_(SystemFileDialog::Kind::Open, this),
      systemSaveDialog_(SystemFileDialog::Kind::Save, this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ЗУРО"));
    setWindowIcon(applicationIcon());
    move(kEditorDesignPlace);
    setFixedSize(488, 249);

    // Created bottom to top: the labels and the frame, then the program text, the move
    // panel and the viewer, each lying over the ones before.
    createCommandLabels();
    createFrame();
    createProgramText();
    createMovePanel();
    createViewer();
    programText_->setFocus();

    // The system's close key, also where no window manager gives it to the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    createCommandKeys();
}

void EditorWindow::createCommandKeys() {
    struct CommandKey {
        QKeyCombination key;
        void (EditorWindow::*click)();
    };
    static constexpr CommandKey kKeys[] = {
        {Qt::CTRL | Qt::Key_O, &EditorWindow::openClicked},
        {Qt::CTRL | Qt::Key_S, &EditorWindow::saveClicked},
        {Qt::CTRL | Qt::Key_N, &EditorWindow::newClicked},
        {QKeyCombination(Qt::Key_F5), &EditorWindow::runClicked},
        {QKeyCombination(Qt::Key_F1), &EditorWindow::helpClicked},
    };
    for (const CommandKey& entry : kKeys) {
        auto* shortcut = new QShortcut(QKeySequence(entry.key), this);
        // A key acts as a click on its label, and so not while the label is covered.
        connect(shortcut, &QShortcut::activated, this, [this, click = entry.click] {
            if (!movePanel_->isVisible() && !viewer_->isVisible())
                (this->*click)();
        });
    }
}

void EditorWindow::createCommandLabels() {
    struct CommandLabel {
        TextLabel* EditorWindow::*label;
        const char* name;
        const char16_t* caption;
        int left;
        int top;
        void (EditorWindow::*click)();
    };
    static constexpr CommandLabel kLabels[] = {
        {&EditorWindow::openLabel_, "Label1", u"ОТКРЫТЬ", 16, 16, &EditorWindow::openClicked},
        {&EditorWindow::aboutLabel_, "Label5", u"О ПРОГРАММЕ", 120, 16,
         &EditorWindow::aboutClicked},
        {&EditorWindow::closeLabel_, "Label2", u"ЗАКРЫТЬ", 280, 16, &EditorWindow::closeClicked},
        {&EditorWindow::moveLabel_, "Label8", u"ДВИГАТЬ", 384, 16, &EditorWindow::moveClicked},
        {&EditorWindow::helpLabel_, "Label4", u"СПРАВКА", 16, 48, &EditorWindow::helpClicked},
        {&EditorWindow::saveLabel_, "Label3", u"СОХРАНИТЬ", 128, 48, &EditorWindow::saveClicked},
        {&EditorWindow::runLabel_, "Label7", u"ЗАПУСК", 272, 48, &EditorWindow::runClicked},
        {&EditorWindow::newLabel_, "Label6", u"СОЗДАТЬ", 368, 48, &EditorWindow::newClicked},
    };
    const QFont font = arialFont(21);
    for (const CommandLabel& entry : kLabels) {
        auto* label = new TextLabel(QString::fromUtf16(entry.caption), this);
        label->setObjectName(QLatin1String(entry.name));
        label->place(entry.left, entry.top, font, Colours::green);
        connect(label, &TextLabel::clicked, this, entry.click);
        this->*entry.label = label;
    }
}

void EditorWindow::createFrame() {
    struct Side {
        FrameShape* EditorWindow::*shape;
        const char* name;
        QRect geometry;
    };
    // 9 pixels thick; the right one reaches a pixel past the client area.
    const Side sides[] = {
        {&EditorWindow::frameLeft_, "Shape1", {0, 0, 9, 249}},
        {&EditorWindow::frameTop_, "Shape2", {8, 0, 473, 9}},
        {&EditorWindow::frameBottom_, "Shape3", {8, 240, 473, 9}},
        {&EditorWindow::frameRight_, "Shape4", {480, 0, 9, 249}},
    };
    for (const Side& side : sides) {
        auto* shape = new FrameShape(side.geometry, Colours::aqua, this);
        shape->setObjectName(QLatin1String(side.name));
        this->*side.shape = shape;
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
        GlyphLabel* EditorWindow::*label;
        const char* name;
        GlyphLabel::Glyph glyph;
        QRect geometry;
        void (EditorWindow::*click)();
    };
    using Glyph = GlyphLabel::Glyph;
    const MoveLabel labels[] = {
        {&EditorWindow::upArrow_,
         "Label9",
         Glyph::ArrowUp,
         {208, -16, 53, 110},
         &EditorWindow::moveUpClicked},
        {&EditorWindow::rightArrow_,
         "Label10",
         Glyph::ArrowRight,
         {296, 64, 245, 110},
         &EditorWindow::moveRightClicked},
        {&EditorWindow::leftArrow_,
         "Label11",
         Glyph::ArrowLeft,
         {-96, 64, 245, 110},
         &EditorWindow::moveLeftClicked},
        {&EditorWindow::downArrow_,
         "Label12",
         Glyph::ArrowDown,
         {208, 128, 53, 110},
         &EditorWindow::moveDownClicked},
        {&EditorWindow::checkMark_,
         "Label13",
         Glyph::CheckMark,
         {216, 80, 50, 71},
         &EditorWindow::moveDoneClicked},
    };
    for (const MoveLabel& entry : labels) {
        auto* label = new GlyphLabel(entry.glyph, entry.geometry, Colours::red, movePanel_);
        label->setObjectName(QLatin1String(entry.name));
        connect(label, &TextLabel::clicked, this, entry.click);
        this->*entry.label = label;
    }
    movePanel_->hide();
}

void EditorWindow::createViewer() {
    viewer_ = new ViewerTextArea(this);
    viewer_->setObjectName(QStringLiteral("Memo2"));
    styleTextArea(viewer_, Colours::lime, Colours::red, 21, QRect(8, 8, 473, 233));
    connect(viewer_, &ViewerTextArea::clicked, this, &EditorWindow::viewerClicked);
    viewer_->hide();
}

void EditorWindow::setFileDialogs(FileDialog* open, FileDialog* save) {
    openDialog_ = open ? open : &systemOpenDialog_;
    saveDialog_ = save ? save : &systemSaveDialog_;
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
    viewer_->show();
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

void EditorWindow::openClicked() {
    reportingFailures(errorBox_, [&] {
        if (const auto path = openDialog_->execute())
            loadProgramFile(*path);
    });
}

void EditorWindow::closeClicked() {
    reportingFailures(errorBox_, [&] { close(); });
}

// The suffix is added always, also to a name that has it already.
void EditorWindow::saveClicked() {
    reportingFailures(errorBox_, [&] {
        if (const auto path = saveDialog_->execute())
            zuro::writeProgramFile(localPath(*path + QStringLiteral(".ZUR")),
                                   encodeCp1251(programText_->text()));
    });
}

void EditorWindow::helpClicked() {
    reportingFailures(errorBox_, [&] { showViewerText(QStringLiteral("2.TXT")); });
}

void EditorWindow::aboutClicked() {
    reportingFailures(errorBox_, [&] { showViewerText(QStringLiteral("1.TXT")); });
}

void EditorWindow::newClicked() {
    reportingFailures(errorBox_, [&] { programText_->clear(); });
}

void EditorWindow::runClicked() {
    reportingFailures(errorBox_, [&] { emit runRequested(editorLines()); });
}

void EditorWindow::moveClicked() {
    reportingFailures(errorBox_, [&] { movePanel_->show(); });
}

void EditorWindow::moveUpClicked() {
    reportingFailures(errorBox_, [&] { moveBy(0, -kMoveStep); });
}

void EditorWindow::moveRightClicked() {
    reportingFailures(errorBox_, [&] { moveBy(kMoveStep, 0); });
}

void EditorWindow::moveLeftClicked() {
    reportingFailures(errorBox_, [&] { moveBy(-kMoveStep, 0); });
}

void EditorWindow::moveDownClicked() {
    reportingFailures(errorBox_, [&] { moveBy(0, kMoveStep); });
}

void EditorWindow::moveDoneClicked() {
    reportingFailures(errorBox_, [&] { movePanel_->hide(); });
}

// A click on the viewer hides it; the focus it took with the press stays with the window.
void EditorWindow::viewerClicked() {
    reportingFailures(errorBox_, [&] {
        setFocus();
        viewer_->hide();
    });
}

QIcon EditorWindow::applicationIcon() {
    // Rendered from the icon's SVG when the program is built.
    QIcon icon;
    for (const int size : {48, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/org.zuro.Zuro.png").arg(size));
    return icon;
}
