#include "RunWindowWidget.h"

#include "Colours.h"
#include "CornerNote.h"
#include "Cp1251Text.h"
#include "ErrorBox.h"
#include "Fonts.h"
#include "FrameShape.h"
#include "InputPanel.h"
#include "OutputArea.h"
#include "TextAreas.h"
#include "TextLabel.h"
#include "WindowPlaces.h"

#include "error.h"
#include "run_view_facts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <climits>
#include <optional>
#include <string_view>

RunWindowWidget::RunWindowWidget(QWidget& owner, zuro::Machine& machine, ErrorBox& errorBox)
    : QWidget(&owner, Qt::Dialog | Qt::FramelessWindowHint), errorBox_(errorBox),
      session_(machine, *this) {
    clock_.start();
    setObjectName(QStringLiteral("Form2"));
    hitTestByDevicePixels();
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
    inputPanel_->hide();

    answerField_ = new QLineEdit(inputPanel_);
    answerField_->setObjectName(QStringLiteral("Edit1"));
    answerField_->setMaxLength(INT_MAX);
    // A sunken entry field, bevelled in the palette's shades, in its base and text colours,
    // so that it reads on a dark theme as on a light one.
    answerField_->setPalette(QApplication::palette(answerField_));
    QStyle* sunken = QStyleFactory::create(QStringLiteral("Windows"));
    sunken->setParent(answerField_);
    answerField_->setStyle(sunken);
    answerField_->setGeometry(80, 168, 217, 33);

    yesLabel_ = new TextLabel(QStringLiteral("ДА"), inputPanel_);
    yesLabel_->setObjectName(QStringLiteral("Label1"));
    yesLabel_->place(QRect(176, 208, 27, 24), arialFont(21), Colours::teal);

    outputArea_ = new OutputArea(this);
    outputArea_->setObjectName(QStringLiteral("Memo1"));
    styleTextArea(outputArea_, Colours::lime, Colours::red, 21, QRect(8, 8, 385, 313));
    outputArea_->setFocusPolicy(Qt::StrongFocus);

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
    // The output area holds the focus during a run, and its caret would take the arrows.
    outputArea_->installEventFilter(this);
    // Minimised and restored with the editor, whatever the window manager does with it.
    owner.installEventFilter(this);

    showOutput();

    connect(stepTimer_, &QTimer::timeout, this, [this] { session_.clockTick(); });
    // The field's text is the run's entry; what the run puts there is shown back as it is.
    connect(answerField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::string typed = encodeCp1251(text);
        if (typed != session_.output().entry())
            session_.entryTyped(typed);
    });
    connect(yesLabel_, &TextLabel::clicked, this, [this] { session_.answer(); });
    connect(outputArea_, &OutputArea::clicked, this, [this] { session_.outputClicked(); });
}

void RunWindowWidget::showModal(std::vector<std::string> lines, zuro::LineCount lineCount,
                                std::optional<zuro::RunReplay> replay) {
    if (isVisible())
        return;
    linesToRun_ = std::move(lines);
    lineCount_ = std::move(lineCount);
    replay_ = std::move(replay);
    activationPending_ = true;
    // Placed before it shows, so that a window manager maps it there, and to the exact
    // screen pixel once it is shown.
    place_ = runWindowScreenPlace(*parentWidget());
    move(toToolkitPixels(*this, place_));
    show();
    giveKeyboardTo(*this);
    outputArea_->setFocus();
    // Activation comes from the loop, once the window is up and before any tick.
    QMetaObject::invokeMethod(this, &RunWindowWidget::activated, Qt::QueuedConnection);
    QEventLoop loop;
    modalLoop_ = &loop;
    closedWhileActive_ = false;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    // Control goes back to the editor, as it does from any dialog of it, also where the
    // window manager never gave the run window the keyboard.
    QWidget* owner = parentWidget();
    if (owner->isVisible() && (closedWhileActive_ || !QApplication::activeWindow()))
        giveKeyboardTo(*owner);
}

void RunWindowWidget::activated() {
    if (!activationPending_)
        return;
    activationPending_ = false;
    moveToScreenPlace(*this, place_);
    session_.open(std::move(linesToRun_), std::exchange(lineCount_, {}), std::move(replay_));
}

namespace {

// The run's keys by the names the core gives them, as a browser names them.
std::string_view learnerKeyName(int key) {
    switch (key) {
    case Qt::Key_Plus:
        return "+";
    case Qt::Key_Equal:
        return "=";
    case Qt::Key_Minus:
        return "-";
    case Qt::Key_Space:
        return " ";
    case Qt::Key_Right:
        return "ArrowRight";
    case Qt::Key_Left:
        return "ArrowLeft";
    case Qt::Key_Escape:
        return "Escape";
    default:
        return {};
    }
}

} // namespace

MachineView::Contents RunWindowWidget::machineContents() const {
    return {session_.machineSnapshot(zuro::MachineViewTexts::kListRows,
                                     zuro::MachineViewTexts::kListRows),
            QString::fromStdString(zuro::paceCaption(session_.pace())), session_.paused()};
}

bool RunWindowWidget::runKey(const QKeyEvent& event) {
    // The keypad's keys carry a modifier of their own; a key with Ctrl, Alt or Meta is none
    // of the run's, and Shift with Space or an arrow selects in the output area.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers & ~Qt::ShiftModifier)
        return false;
    // F2 and Escape type nothing, so they work also in the answer field.
    if (event.key() == Qt::Key_F2) {
        machineView_->toggle();
        return true;
    }
    if (answerField_->hasFocus() && event.key() != Qt::Key_Escape)
        return false;
    const std::optional<zuro::LearnerKey> key =
        zuro::learnerKeyNamed(learnerKeyName(event.key()), modifiers != Qt::NoModifier);
    return key && session_.press(*key);
}

void RunWindowWidget::keyPressEvent(QKeyEvent* event) {
    if (!runKey(*event))
        QWidget::keyPressEvent(event);
}

bool RunWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::WindowStateChange && isVisible())
        followOwnersMinimising(parentWidget()->isMinimized());
    if (watched == outputArea_ && event->type() == QEvent::KeyPress &&
        runKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void RunWindowWidget::closeEvent(QCloseEvent* event) {
    // The machine view may hold the activation, and it closes with the window.
    closedWhileActive_ = isActiveWindow() || machineView_->isActiveWindow();
    session_.closed();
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

void RunWindowWidget::followOwnersMinimising(bool minimised) {
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(machineView_)}) {
        if (!window->isVisible() || window->isMinimized() == minimised)
            continue;
        window->setWindowState(minimised ? window->windowState() | Qt::WindowMinimized
                                         : window->windowState() & ~Qt::WindowMinimized);
    }
    if (!minimised)
        giveKeyboardTo(*this);
}

void RunWindowWidget::showOutput() {
    outputChanged_ = outputArea_->follow(session_.output()) || outputChanged_;
    const zuro::RunOutput& output = session_.output();
    if (output.inputChanges() == shownInput_)
        return;
    shownInput_ = output.inputChanges();
    inputPanel_->setCaption(decodeCp1251(output.prompt()));
    if (encodeCp1251(answerField_->text()) != output.entry())
        answerField_->setText(decodeCp1251(output.entry()));
    if (output.panelShown() != inputPanel_->isVisibleTo(this)) {
        // Focus in the answer field stays with the window, not with the next control.
        if (!output.panelShown() && inputPanel_->isAncestorOf(focusWidget()))
            setFocus();
        inputPanel_->setVisible(output.panelShown());
    }
}

void RunWindowWidget::runClock(bool running) {
    if (!running) {
        stepTimer_->stop();
        return;
    }
    stepTimer_->start();
    if (!stepTimer_->isActive())
        errorBox_.report(zuro::ZuroError("Not enough timers available"));
}

void RunWindowWidget::showNote(std::string_view text) {
    cornerNote_->setNote(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void RunWindowWidget::reportFailure(const std::exception& failure) {
    // The box shows over what the run printed before the failing step.
    showOutput();
    errorBox_.report(failure);
    session_.failureClosed();
}

void RunWindowWidget::runChanged(bool atOnce) {
    showOutput();
    // What the output area shows, the machine view shows of the same moment.
    if (atOnce || outputChanged_) {
        outputChanged_ = false;
        machineView_->refreshNow();
    } else {
        machineView_->markChanged();
    }
}
