#include "FileDialogs.h"

#include "ErrorBox.h"
#include "WindowPlaces.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// Only the names show. "*" stands for every file: "*.*" would leave out names without a
// dot on this system.
QStringList programFileFilters() {
    return {QStringLiteral("ФАЙЛЫ ЗУРО (*.ZUR)"), QStringLiteral("ВСЕ ФАИЛЫ (*)")};
}

// The dialog's place: centred across the monitor its owner is on, with its top at a third
// of the height the dialog leaves free there, as the system places its common dialogs.
QPoint placeOnMonitor(const QSize& dialog, const QRect& monitor) {
    return {monitor.x() + (monitor.width() - dialog.width()) / 2,
            monitor.y() + (monitor.height() - dialog.height()) / 3};
}

// The toolkit follows the owner's window from monitor to monitor by its place in screen
// pixels; its own coordinates may leave gaps between monitors of a scaled display.
QScreen* monitorOf(const QWidget* owner) {
    return owner ? owner->window()->screen() : QGuiApplication::primaryScreen();
}

// Keeps a dialog at its place with the window manager's frame around it, for one showing.
// The frame is known only once the window manager has framed the dialog, after it shows
// for the first time: the dialog then moves by what the frame adds.
class FramedPlacing : public QObject {
public:
    FramedPlacing(QWidget& dialog, QScreen* monitor) : dialog_(dialog), monitor_(monitor) {
        place();
        dialog.installEventFilter(this);
        // A frame that comes without moving the dialog within it.
        QTimer::singleShot(kFrameWait, this, [this] { place(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            // Once the window manager has finished with the frame, not in the middle of it.
            QTimer::singleShot(0, this, [this] { place(); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kFrameWait = 150;
    // A window manager that keeps the dialog elsewhere is not followed for ever.
    static constexpr int kMostMoves = 4;

    void place() {
        if (!monitor_ || moves_ >= kMostMoves)
            return;
        const QPoint at =
            placeOnMonitor(dialog_.frameGeometry().size(), monitor_->availableGeometry());
        if (dialog_.frameGeometry().topLeft() == at)
            return;
        if (dialog_.isVisible())
            ++moves_;
        dialog_.move(at);
    }

    QWidget& dialog_;
    QPointer<QScreen> monitor_;
    int moves_ = 0;
};

} // namespace

SystemFileDialog::SystemFileDialog(Kind kind, QWidget* owner) : kind_(kind), owner_(owner) {}

QFileDialog& SystemFileDialog::dialog() {
    if (!dialog_) {
        // No caption of its own: the toolkit's "Open" or "Save As" shows.
        dialog_ = new QFileDialog(owner_, kOwnedDialogFlags);
        // Qt's own dialog rather than the desktop's: a window of another toolkit can be
        // neither placed nor brought back when the window manager minimises it, and would
        // leave the editor blocked behind it.
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        keepOnScreen(dialog_);
        dialog_->setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen
                                                   : QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setOption(QFileDialog::HideNameFilterDetails);
        dialog_->setOption(QFileDialog::DontConfirmOverwrite);
        dialog_->setNameFilters(programFileFilters());
        dialog_->setDefaultSuffix(QString());
        lastFilter_ = programFileFilters().first();
    }
    return *dialog_;
}

std::optional<QString> SystemFileDialog::execute() {
    QFileDialog& fileDialog = dialog();
    fileDialog.selectNameFilter(lastFilter_);
    if (lastFile_.isEmpty())
        fileDialog.setDirectory(QDir::currentPath());
    else
        fileDialog.selectFile(lastFile_);
    if (!fileDialog.testAttribute(Qt::WA_Resized))
        fileDialog.resize(fileDialog.sizeHint());
    FramedPlacing placing(fileDialog, monitorOf(owner_));
    const int result = fileDialog.exec();
    closeLeftoverPopups();
    if (owner_)
        giveKeyboardTo(*owner_->window());
    if (result != QDialog::Accepted || fileDialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastFile_ = fileDialog.selectedFiles().first();
    lastFilter_ = fileDialog.selectedNameFilter();
    QDir::setCurrent(QFileInfo(lastFile_).absolutePath());
    return lastFile_;
}
