#include "Unit1.h"

#include "Colours.h"
#include "Cp1251Text.h"
#include "DisplayedLines.h"
#include "ErrorBox.h"
#include "FrameShape.h"
#include "GlyphLabel.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "Unit2.h"
#include "ViewerTexts.h"
#include "program_file.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>

TForm1* Form1 = nullptr;

namespace {

// The window's own moves are screen pixels, not scaled with the screen's density.
constexpr int kMoveStep = 30;

std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      openDialog_(SystemFileDialog::Kind::Open, this),
      saveDialog_(SystemFileDialog::Kind::Save, this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ЗУРО"));
    setWindowIcon(applicationIcon());
    move(347, 260);
    setFixedSize(488, 249);

    // Created bottom to top: the labels and the frame, then the editor, the move panel and
    // the viewer, each lying over the ones before.
    createCommandLabels();
    createFrame();
    createEditor();
    createMovePanel();
    createViewer();
    Memo1->setFocus();

    // The system's close key, also where no window manager gives it to the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

void TForm1::createCommandLabels() {
    struct CommandLabel {
        TextLabel* TForm1::*label;
        const char* name;
        const char16_t* caption;
        int left;
        int top;
        void (TForm1::*click)();
    };
    static constexpr CommandLabel kLabels[] = {
        {&TForm1::Label1, "Label1", u"ОТКРЫТЬ", 16, 16, &TForm1::Label1Click},
        {&TForm1::Label5, "Label5", u"О ПРОГРАММЕ", 120, 16, &TForm1::Label5Click},
        {&TForm1::Label2, "Label2", u"ЗАКРЫТЬ", 280, 16, &TForm1::Label2Click},
        {&TForm1::Label8, "Label8", u"ДВИГАТЬ", 384, 16, &TForm1::Label8Click},
        {&TForm1::Label4, "Label4", u"СПРАВКА", 16, 48, &TForm1::Label4Click},
        {&TForm1::Label3, "Label3", u"СОХРАНИТЬ", 128, 48, &TForm1::Label3Click},
        {&TForm1::Label7, "Label7", u"ЗАПУСК", 272, 48, &TForm1::Label7Click},
        {&TForm1::Label6, "Label6", u"СОЗДАТЬ", 368, 48, &TForm1::Label6Click},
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

void TForm1::createFrame() {
    // 9 pixels thick; the right one reaches a pixel past the client area.
    Shape1 = new FrameShape(QRect(0, 0, 9, 249), Colours::aqua, this);
    Shape2 = new FrameShape(QRect(8, 0, 473, 9), Colours::aqua, this);
    Shape3 = new FrameShape(QRect(8, 240, 473, 9), Colours::aqua, this);
    Shape4 = new FrameShape(QRect(480, 0, 9, 249), Colours::aqua, this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape3->setObjectName(QStringLiteral("Shape3"));
    Shape4->setObjectName(QStringLiteral("Shape4"));
}

void TForm1::createEditor() {
    Memo1 = new EditorTextArea(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    styleTextArea(Memo1, Colours::fuchsia, Colours::blue, 19, QRect(10, 72, 470, 153));
    // One empty line with the caret before its break, so a program typed at once fills
    // line 1.
    Memo1->setPlainText(QStringLiteral("\n"));
    // Lay the area out now rather than at its first showing, so that its lines have their
    // width, and a run reads them as displayed, even while the window is hidden.
    QResizeEvent resize(Memo1->size(), QSize());
    QCoreApplication::sendEvent(Memo1, &resize);
    Memo1->setAttribute(Qt::WA_PendingResizeEvent, false);
}

void TForm1::createMovePanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 473, 233);
    Panel1->setAutoFillBackground(true);
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, Colours::yellow);
    Panel1->setPalette(palette);
    // The panel never takes the focus, so keys still reach the editor behind it.
    Panel1->setFocusPolicy(Qt::NoFocus);

    struct MoveLabel {
        GlyphLabel* TForm1::*label;
        const char* name;
        GlyphLabel::Glyph glyph;
        QRect geometry;
        void (TForm1::*click)();
    };
    using Glyph = GlyphLabel::Glyph;
    const MoveLabel labels[] = {
        {&TForm1::Label9, "Label9", Glyph::ArrowUp, {208, -16, 53, 110}, &TForm1::Label9Click},
        {&TForm1::Label10,
         "Label10",
         Glyph::ArrowRight,
         {296, 64, 245, 110},
         &TForm1::Label10Click},
        {&TForm1::Label11, "Label11", Glyph::ArrowLeft, {-96, 64, 245, 110}, &TForm1::Label11Click},
        {&TForm1::Label12, "Label12", Glyph::ArrowDown, {208, 128, 53, 110}, &TForm1::Label12Click},
        {&TForm1::Label13, "Label13", Glyph::CheckMark, {216, 80, 50, 71}, &TForm1::Label13Click},
    };
    for (const MoveLabel& entry : labels) {
        auto* label = new GlyphLabel(entry.glyph, entry.geometry, Colours::red, Panel1);
        label->setObjectName(QLatin1String(entry.name));
        connect(label, &TextLabel::clicked, this, entry.click);
        this->*entry.label = label;
    }
    Panel1->hide();
}

void TForm1::createViewer() {
    Memo2 = new ViewerTextArea(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    styleTextArea(Memo2, Colours::lime, Colours::red, 21, QRect(8, 8, 473, 233));
    connect(Memo2, &ViewerTextArea::clicked, this, &TForm1::Memo2Click);
    Memo2->hide();
}

void TForm1::setRunWindow(TForm2* runWindow) {
    runWindow_ = runWindow;
}

void TForm1::setFileDialogs(FileDialog* open, FileDialog* save) {
    O1 = open ? open : &openDialog_;
    S1 = save ? save : &saveDialog_;
}

std::vector<std::string> TForm1::editorLines() const {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(Memo1->document()->blockCount()));
    forEachDisplayedLine(*Memo1,
                         [&lines](QStringView line) { lines.push_back(encodeCp1251(line)); });
    return lines;
}

void TForm1::openProgramFile(const QString& path) {
    reportingFailures([&] { loadProgramFile(path); });
}

void TForm1::loadProgramFile(const QString& path) {
    // Read completely before anything changes, so a failure leaves the text as it was.
    const QString text = decodeCp1251(zuro::readProgramFile(localPath(path)));
    Memo1->setPlainText(text);
}

void TForm1::showViewerText(const QString& name) {
    const QString text = decodeCp1251(readViewerText(name, viewerTextFolders()));
    Memo2->setPlainText(text);
    Memo2->show();
}

void TForm1::moveBy(int dx, int dy) {
    // Window positions are in the toolkit's scaled pixels; the move is in the screen's.
    const qreal ratio = devicePixelRatioF();
    move(x() + qRound(dx / ratio), y() + qRound(dy / ratio));
}

void TForm1::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Colours::fuchsia);
}

void TForm1::changeEvent(QEvent* event) {
    // Back from a dialog, a run, an error box or another application with no control
    // holding the focus: the editor takes it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        (!focusWidget() || focusWidget() == this))
        Memo1->setFocus();
    QWidget::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the editor ends the application at once, whatever else is open.
    event->accept();
    QCoreApplication::exit(0);
}

// ОТКРЫТЬ
void TForm1::Label1Click() {
    reportingFailures([&] {
        if (const auto path = O1->execute())
            loadProgramFile(*path);
    });
}

// ЗАКРЫТЬ
void TForm1::Label2Click() {
    reportingFailures([&] { close(); });
}

// СОХРАНИТЬ: the suffix is added always, also to a name that has it already.
void TForm1::Label3Click() {
    reportingFailures([&] {
        if (const auto path = S1->execute())
            zuro::writeProgramFile(localPath(*path + QStringLiteral(".ZUR")),
                                   encodeCp1251(Memo1->text()));
    });
}

// СПРАВКА
void TForm1::Label4Click() {
    reportingFailures([&] { showViewerText(QStringLiteral("2.TXT")); });
}

// О ПРОГРАММЕ
void TForm1::Label5Click() {
    reportingFailures([&] { showViewerText(QStringLiteral("1.TXT")); });
}

// СОЗДАТЬ
void TForm1::Label6Click() {
    reportingFailures([&] { Memo1->clear(); });
}

// ЗАПУСК
void TForm1::Label7Click() {
    reportingFailures([&] {
        if (runWindow_)
            runWindow_->ShowModal();
    });
}

// ДВИГАТЬ
void TForm1::Label8Click() {
    reportingFailures([&] { Panel1->show(); });
}

void TForm1::Label9Click() {
    reportingFailures([&] { moveBy(0, -kMoveStep); });
}

void TForm1::Label10Click() {
    reportingFailures([&] { moveBy(kMoveStep, 0); });
}

void TForm1::Label11Click() {
    reportingFailures([&] { moveBy(-kMoveStep, 0); });
}

void TForm1::Label12Click() {
    reportingFailures([&] { moveBy(0, kMoveStep); });
}

void TForm1::Label13Click() {
    reportingFailures([&] { Panel1->hide(); });
}

// A click on the viewer hides it; the focus it took with the press stays with the window.
void TForm1::Memo2Click() {
    reportingFailures([&] {
        setFocus();
        Memo2->hide();
    });
}

QIcon TForm1::applicationIcon() {
    // Drawn here so the window needs no image plug-in: the window's own look in small, a
    // fuchsia square in an aqua frame with a green "З".
    static const QIcon icon = [] {
        QIcon drawn;
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Colours::aqua);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const int frame = qMax(2, size / 10);
            painter.fillRect(QRect(frame, frame, size - 2 * frame, size - 2 * frame),
                             Colours::fuchsia);
            QFont font = arialFont(qRound(size * 0.72));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Colours::green);
            painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("З"));
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}
