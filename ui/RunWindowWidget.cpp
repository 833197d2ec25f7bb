#include "RunWindowWidget.h"

#include "Colours.h"
#include "Cp1251Text.h"
#include "EditorWindow.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "FrameShape.h"
#include "InputPanel.h"
#include "OutputArea.h"
#include "TextAreas.h"
#include "TextLabel.h"

#include "error.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <climits>

RunWindowWidget::RunWindowWidget(EditorWindow& editor, zuro::Machine& machine, ErrorBox& errorBox)
    : QWidget(&editor, Qt::Dialog | Qt::FramelessWindowHint), editor_(editor), errorBox_(errorBox),
      cycle_(machine, *this) {
    setObjectName(QStringLiteral("Form2"));
    // A dialog of the editor: it has no taskbar entry of its own and stays above the editor.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(400, 329);
    move(464, 176);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);
    setAutoFillBackground(true);

    // Created first, so the output area and the panel lie above them.
    struct Side {
        FrameShape* RunWindowWidget::*shape;
        const char* name;
        QRect geometry;
    };
    const Side sides[] = {
        {&RunWindowWidget::frameTop_, "Shape1", {8, 0, 385, 9}},
        {&RunWindowWidget::frameRight_, "Shape2", {393, 0, 7, 329}},
        {&RunWindowWidget::frameBottom_, "Shape3", {8, 320, 385, 9}},
        {&RunWindowWidget::frameLeft_, "Shape4", {0, 0, 9, 329}},
    };
    for (const Side& side : sides) {
        auto* shape = new FrameShape(side.geometry, Colours::aqua, this);
        shape->setObjectName(QLatin1String(side.name));
        this->*side.shape = shape;
    }

    // The panel comes before the output area in the focus chain, so Tab from the output
    // area, or from the window itself after an answer, reaches the answer field.
    inputPanel_ = new InputPanel(this);
    inputPanel_->setObjectName(QStringLiteral("Panel1"));
    inputPanel_->setGeometry(8, 8, 385, 313);
    inputPanel_->setFont(arialFont(21));
    inputPanel_->setCaption(QStringLiteral("ВВЕДИТЕ"));
    inputPanel_->hide();

    answerField_ = new QLineEdit(inputPanel_);
    answerField_->setObjectName(QStringLiteral("Edit1"));
    answerField_->setMaxLength(INT_MAX);
    answerField_->setGeometry(80, 168, 217, answerField_->sizeHint().height());

    yesLabel_ = new TextLabel(QStringLiteral("ДА"), inputPanel_);
    yesLabel_->setObjectName(QStringLiteral("Label1"));
    yesLabel_->place(176, 208, arialFont(21), Colours::teal);

    outputArea_ = new OutputArea(this);
    outputArea_->setObjectName(QStringLiteral("Memo1"));
    styleTextArea(outputArea_, Colours::lime, Colours::red, 21, QRect(8, 8, 385, 313));
    outputArea_->setFocusPolicy(Qt::StrongFocus);
    outputArea_->appendLine(QStringLiteral("Memo1"));

    inputPanel_->raise(); // above the output area, which it covers while it is shown

    stepTimer_ = new QTimer(this);
    stepTimer_->setObjectName(QStringLiteral("Timer1"));
    stepTimer_->setInterval(1);
    stepTimer_->setTimerType(Qt::PreciseTimer);

    // The system's close key, also where no window manager gives it to the window.
    auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
    connect(closeKey, &QShortcut::activated, this, [this] { close(); });

    connect(stepTimer_, &QTimer::timeout, this, &RunWindowWidget::timerTicked);
    connect(yesLabel_, &TextLabel::clicked, this, &RunWindowWidget::yesClicked);
    connect(outputArea_, &OutputArea::clicked, this, &RunWindowWidget::outputClicked);
}

void RunWindowWidget::showModal() {
    if (isVisible())
        return;
    activationPending_ = true;
    show();
    activateWindow();
    outputArea_->setFocus();
    // Activation comes from the loop, once the window is up and before any tick.
    QMetaObject::invokeMethod(this, &RunWindowWidget::activated, Qt::QueuedConnection);
    QEventLoop loop;
    modalLoop_ = &loop;
    closedWhileActive_ = false;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    // Control goes back to the editor, as it does from any dialog of it.
    if (closedWhileActive_ && editor_.isVisible())
        editor_.activateWindow();
}

void RunWindowWidget::activated() {
    if (!activationPending_)
        return;
    activationPending_ = false;
    reportingFailures(errorBox_, [&] { cycle_.runStart(); });
}

void RunWindowWidget::timerTicked() {
    // The run pauses while an error box is open; the timer goes on, so it resumes by itself.
    if (errorBox_.isOpen())
        return;
    reportingFailures(errorBox_, [&] { cycle_.tick(); });
}

void RunWindowWidget::yesClicked() {
    reportingFailures(errorBox_, [&] { cycle_.inputAnswer(); });
}

void RunWindowWidget::outputClicked() {
    close();
}

void RunWindowWidget::closeEvent(QCloseEvent* event) {
    closedWhileActive_ = isActiveWindow();
    reportingFailures(errorBox_, [&] { cycle_.stop(); });
    event->accept();
}

void RunWindowWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window minimised with the application is hidden by the system and still shown.
    if (!isHidden())
        return;
    activationPending_ = false;
    if (modalLoop_)
        modalLoop_->quit();
}

void RunWindowWidget::appendLine(std::string_view line) {
    outputArea_->appendLine(decodeCp1251(line));
}

void RunWindowWidget::clearOutput() {
    outputArea_->clearLines();
}

void RunWindowWidget::showInput(std::string_view prompt) {
    inputPanel_->setCaption(decodeCp1251(prompt));
    inputPanel_->show();
}

void RunWindowWidget::hideInput() {
    // Focus in the answer field stays with the window, not with the next control.
    if (inputPanel_->isAncestorOf(focusWidget()))
        setFocus();
    inputPanel_->hide();
}

bool RunWindowWidget::inputVisible() const {
    return inputPanel_->isVisibleTo(this);
}

std::string RunWindowWidget::entryText() const {
    return encodeCp1251(answerField_->text());
}

void RunWindowWidget::setEntryText(std::string_view text) {
    answerField_->setText(decodeCp1251(text));
}

void RunWindowWidget::setTimerEnabled(bool enabled) {
    if (!enabled) {
        stepTimer_->stop();
        return;
    }
    if (!stepTimer_->isActive())
        stepTimer_->start();
    if (!stepTimer_->isActive())
        throw zuro::ZuroError("Not enough timers available");
}

bool RunWindowWidget::timerEnabled() const {
    return stepTimer_->isActive();
}

std::vector<std::string> RunWindowWidget::editorLines() const {
    return editor_.editorLines();
}

zuro::ScreenPoint RunWindowWidget::editorPosition() const {
    const QPoint at = editor_.pos();
    return {at.x(), at.y()};
}

void RunWindowWidget::moveTo(zuro::ScreenPoint position) {
    move(position.left, position.top);
}

void RunWindowWidget::close() {
    QWidget::close();
}
