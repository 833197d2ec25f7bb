#include "Unit2.h"

#include "Colours.h"
#include "Cp1251Text.h"
#include "ErrorBox.h"
#include "FrameShape.h"
#include "InputPanel.h"
#include "OutputArea.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "Unit1.h"

#include "commands.h"
#include "error.h"
#include "machine.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <climits>

TForm2* Form2 = nullptr;

TForm2::TForm2(TForm1* editor)
    : QWidget(editor, Qt::Dialog | Qt::FramelessWindowHint), editor_(editor),
      cycle_(machine(), *this) {
    // A dialog of the editor: it has no taskbar entry of its own and stays above the editor.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(400, 329);
    move(464, 176);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // Created first, so the output area and the panel lie above them.
    Shape1 = new FrameShape(QRect(8, 0, 385, 9), Colours::aqua, this);
    Shape2 = new FrameShape(QRect(393, 0, 7, 329), Colours::aqua, this);
    Shape3 = new FrameShape(QRect(8, 320, 385, 9), Colours::aqua, this);
    Shape4 = new FrameShape(QRect(0, 0, 9, 329), Colours::aqua, this);

    // The panel comes before the output area in the focus chain, so Tab from the output
    // area, or from the window itself after an answer, reaches the entry field.
    Panel1 = new InputPanel(this);
    Panel1->setGeometry(8, 8, 385, 313);
    Panel1->setFont(arialFont(21));
    Panel1->setCaption(QStringLiteral("ВВЕДИТЕ"));
    Panel1->hide();

    Edit1 = new QLineEdit(Panel1);
    Edit1->setMaxLength(INT_MAX);
    Edit1->setGeometry(80, 168, 217, Edit1->sizeHint().height());

    Label1 = new TextLabel(QStringLiteral("ДА"), Panel1);
    Label1->place(176, 208, arialFont(21), Colours::teal);

    Memo1 = new OutputArea(this);
    styleTextArea(Memo1, Colours::lime, Colours::red, 21, QRect(8, 8, 385, 313));
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->appendLine(QStringLiteral("Memo1"));

    Panel1->raise(); // above the output area, which it covers while it is shown

    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    Timer1->setTimerType(Qt::PreciseTimer);

    // The system's close key, also where no window manager gives it to the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, [this] { close(); });

    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    connect(Label1, &TextLabel::clicked, this, &TForm2::Label1Click);
    connect(Memo1, &OutputArea::clicked, this, &TForm2::Memo1Click);
}

zuro::Machine& TForm2::machine() {
    static zuro::Machine machine;
    return machine;
}

void TForm2::ShowModal() {
    if (isVisible())
        return;
    activationPending_ = true;
    show();
    activateWindow();
    Memo1->setFocus();
    // Activation comes from the loop, once the window is up and before any tick.
    QMetaObject::invokeMethod(this, &TForm2::FormActivate, Qt::QueuedConnection);
    QEventLoop loop;
    modalLoop_ = &loop;
    closedWhileActive_ = false;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    // Control goes back to the editor, as it does from any dialog of it.
    if (closedWhileActive_ && editor_->isVisible())
        editor_->activateWindow();
}

void TForm2::KOMMAND() {
    zuro::KOMMAND(machine(), *this);
}

void TForm2::KOMMANDI() {
    zuro::KOMMANDI(machine(), *this);
}

void TForm2::FormActivate() {
    if (!activationPending_)
        return;
    activationPending_ = false;
    reportingFailures([&] { cycle_.runStart(); });
}

void TForm2::Timer1Timer() {
    // The run pauses while an error box is open; the timer goes on, so it resumes by itself.
    if (errorBoxOpen())
        return;
    reportingFailures([&] {
        if (cycle_.advanceCounter())
            KOMMAND();
    });
}

void TForm2::Label1Click() {
    reportingFailures([&] { cycle_.inputAnswer(); });
}

void TForm2::Memo1Click() {
    reportingFailures([&] { cycle_.closeRequest(); });
}

void TForm2::FormClose() {
    reportingFailures([&] { cycle_.stop(); });
}

void TForm2::closeEvent(QCloseEvent* event) {
    closedWhileActive_ = isActiveWindow();
    FormClose();
    event->accept();
}

void TForm2::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window minimised with the application is hidden by the system and still shown.
    if (!isHidden())
        return;
    activationPending_ = false;
    if (modalLoop_)
        modalLoop_->quit();
}

void TForm2::appendLine(std::string_view line) {
    Memo1->appendLine(decodeCp1251(line));
}

void TForm2::clearOutput() {
    Memo1->clearLines();
}

void TForm2::showInput(std::string_view prompt) {
    Panel1->setCaption(decodeCp1251(prompt));
    Panel1->show();
}

void TForm2::hideInput() {
    // Focus in the entry field stays with the window, not with the next control.
    if (Panel1->isAncestorOf(focusWidget()))
        setFocus();
    Panel1->hide();
}

bool TForm2::inputVisible() const {
    return Panel1->isVisibleTo(this);
}

std::string TForm2::entryText() const {
    return encodeCp1251(Edit1->text());
}

void TForm2::setEntryText(std::string_view text) {
    Edit1->setText(decodeCp1251(text));
}

void TForm2::setTimerEnabled(bool enabled) {
    if (!enabled) {
        Timer1->stop();
        return;
    }
    if (!Timer1->isActive())
        Timer1->start();
    if (!Timer1->isActive())
        throw zuro::ZuroError("Not enough timers available");
}

bool TForm2::timerEnabled() const {
    return Timer1->isActive();
}

std::vector<std::string> TForm2::editorLines() const {
    return editor_->editorLines();
}

zuro::ScreenPoint TForm2::editorPosition() const {
    const QPoint at = editor_->pos();
    return {at.x(), at.y()};
}

void TForm2::moveTo(zuro::ScreenPoint position) {
    move(position.left, position.top);
}

void TForm2::close() {
    QWidget::close();
}
