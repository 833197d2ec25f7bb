#include "RunWindowWidget.h"

#include "Colours.h"
#include "CornerNote.h"
#include "Cp1251Text.h"
#include "EditorWindow.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "FrameShape.h"
#include "InputPanel.h"
#include "OutputArea.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "WindowPlaces.h"

#include "error.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>

#include <climits>

namespace {
// At the fastest pace a timer event performs ticks for this long, then lets the window
// repaint and take clicks; the clock is read once every kTicksBetweenClockReadings ticks.
constexpr qint64 kFastestBurstNanoseconds = 4'000'000;
constexpr int kTicksBetweenClockReadings = 16;
} // namespace

RunWindowWidget::RunWindowWidget(EditorWindow& editor, zuro::Machine& machine, ErrorBox& errorBox)
    : QWidget(&editor, Qt::Dialog | Qt::FramelessWindowHint), editor_(editor), errorBox_(errorBox),
      machine_(machine), history_(machine, *this, watch_), cycle_(machine, history_.window()) {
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
    // Flat, with a border of one pixel, as the field is drawn on every desktop.
    answerField_->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #7A7A7A; background: white; }"));
    answerField_->setGeometry(80, 168, 217, 31);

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

    cornerNote_ = new CornerNote(this);
    machineView_ = new MachineView(this, [this] { return machineContents(); });
    clock_.start();
    // The output area holds the focus during a run, and its caret would take the arrows.
    outputArea_->installEventFilter(this);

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
    paused_ = false;
    cornerNote_->setStanding({});
    move(runWindowPlace(editor_));
    reportingFailures(errorBox_, [&] {
        history_.runStart(cycle_, editor_.editorLines());
        followRunState();
    });
    runChanged();
}

void RunWindowWidget::timerTicked() {
    // The run pauses while an error box is open or the learner paused it; the timer goes on,
    // and the schedule counts from the moment ticks may come again, so none are owed.
    if (errorBox_.isOpen() || paused_) {
        restartSchedule();
        return;
    }
    if (pace_.unlimited()) {
        tickForABurst();
    } else {
        for (qint64 due = schedule_.due(clock_.nsecsElapsed()); due > 0; --due) {
            schedule_.performed();
            if (!performTick())
                break;
        }
    }
    runChanged();
}

void RunWindowWidget::tickForABurst() {
    const qint64 until = clock_.nsecsElapsed() + kFastestBurstNanoseconds;
    do {
        for (int i = 0; i < kTicksBetweenClockReadings; ++i)
            if (!performTick())
                return;
    } while (clock_.nsecsElapsed() < until);
}

bool RunWindowWidget::performTick() {
    bool stepped = false;
    reportingFailures(errorBox_, [&] {
        history_.tick(cycle_);
        stepped = true;
    });
    return stepped && cycle_.ticksDue() && !paused_;
}

void RunWindowWidget::restartSchedule() {
    schedule_.restart(clock_.nsecsElapsed(), pace_.stepsPerSecond());
}

void RunWindowWidget::followRunState() {
    if (!cycle_.ticksDue()) {
        stepTimer_->stop();
        return;
    }
    if (!stepTimer_->isActive()) {
        stepTimer_->start();
        restartSchedule();
    }
    if (!stepTimer_->isActive())
        throw zuro::ZuroError("Not enough timers available");
}

void RunWindowWidget::runChanged() {
    reportingFailures(errorBox_, [&] { followRunState(); });
    machineView_->markChanged();
}

void RunWindowWidget::yesClicked() {
    // The answer is not a tick, and no step back takes it back.
    history_.forget();
    reportingFailures(errorBox_, [&] { cycle_.inputAnswer(); });
    runChanged();
}

void RunWindowWidget::setPace(zuro::Pace pace) {
    pace_ = pace;
    restartSchedule();
    machineView_->refreshNow();
}

void RunWindowWidget::choosePace(zuro::Pace pace) {
    setPace(pace);
    cornerNote_->showMessage(paceCaption(pace_));
}

void RunWindowWidget::togglePause() {
    paused_ = !paused_;
    restartSchedule();
    cornerNote_->setStanding(paused_ ? QStringLiteral("ПАУЗА") : QString());
    machineView_->refreshNow();
}

void RunWindowWidget::stepForward() {
    // As a timer tick would: not while the timer is off (an input request, the end) or a
    // box is open.
    if (cycle_.ticksDue() && !errorBox_.isOpen())
        reportingFailures(errorBox_, [&] { history_.tick(cycle_); });
    reportingFailures(errorBox_, [&] { followRunState(); });
    machineView_->refreshNow();
}

void RunWindowWidget::stepBack() {
    reportingFailures(errorBox_, [&] {
        history_.stepBack(cycle_);
        followRunState();
    });
    machineView_->refreshNow();
}

MachineView::Contents RunWindowWidget::machineContents() const {
    return {watch_.snapshot(machine_, cycle_, MachineView::kListRows, MachineView::kListRows),
            paceCaption(pace_), paused_};
}

bool RunWindowWidget::runKey(const QKeyEvent& event) {
    // The keypad's keys carry a modifier of their own; a key with Ctrl, Alt or Meta is none
    // of the run's, and Shift with Space or an arrow selects in the output area.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~Qt::ShiftModifier)
        return false;
    // F2 types nothing, so it works also in the answer field.
    if (event.key() == Qt::Key_F2) {
        machineView_->toggle();
        return true;
    }
    if (answerField_->hasFocus())
        return false;
    // "+" is a shifted key on most layouts.
    const bool shifted = modifiers != Qt::NoModifier;
    switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        choosePace(pace_.faster());
        return true;
    case Qt::Key_Minus:
        choosePace(pace_.slower());
        return true;
    case Qt::Key_Space:
        if (shifted)
            return false;
        togglePause();
        return true;
    case Qt::Key_Right:
        if (shifted || !paused_)
            return false;
        stepForward();
        return true;
    case Qt::Key_Left:
        if (shifted || !paused_)
            return false;
        stepBack();
        return true;
    default:
        return false;
    }
}

void RunWindowWidget::keyPressEvent(QKeyEvent* event) {
    if (!runKey(*event))
        QWidget::keyPressEvent(event);
}

bool RunWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == outputArea_ && event->type() == QEvent::KeyPress &&
        runKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void RunWindowWidget::outputClicked() {
    close();
}

void RunWindowWidget::closeEvent(QCloseEvent* event) {
    // The machine view may hold the activation, and it closes with the window.
    closedWhileActive_ = isActiveWindow() || machineView_->isActiveWindow();
    cycle_.stop();
    stepTimer_->stop();
    event->accept();
}

void RunWindowWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A window minimised with the application is hidden by the system and still shown.
    if (!isHidden())
        return;
    activationPending_ = false;
    machineView_->hide();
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

std::string RunWindowWidget::entryText() const {
    return encodeCp1251(answerField_->text());
}

void RunWindowWidget::setEntryText(std::string_view text) {
    answerField_->setText(decodeCp1251(text));
}

std::vector<std::string> RunWindowWidget::outputLines() const {
    const QStringList lines = outputArea_->lines();
    std::vector<std::string> encoded;
    encoded.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines)
        encoded.push_back(encodeCp1251(line));
    return encoded;
}

void RunWindowWidget::removeLastLine() {
    outputArea_->removeLastLine();
}

void RunWindowWidget::restoreOutput(std::vector<std::string> lines) {
    QStringList decoded;
    decoded.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        decoded.append(decodeCp1251(line));
    outputArea_->setLines(decoded);
}

std::string RunWindowWidget::inputPrompt() const {
    return encodeCp1251(inputPanel_->caption());
}
