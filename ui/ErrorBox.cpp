/*
 * Turns a caught exception into a modal message box and supplies the window handling that dialogs
 * share. A report becomes text, and the box showing it is attached to the window found by
 * dialogOwner(). While exec() blocks, an event filter undoes minimising; afterwards leftover
 * pop-ups are closed before the keyboard goes back to the owner.
 */
#include "ErrorBox.h"

#include "WindowPlaces.h"

#include "error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

void ErrorBox::report(const std::exception& failure) {
    // Any other exception type gives a null pointer here, and its what() text is used instead.
    const auto* zuroError = dynamic_cast<const zuro::ZuroError*>(&failure);
    const QString text = QString::fromStdString(
        zuro::errorBoxText(zuroError ? zuroError->message() : failure.what()));
    show(text);
}

QWidget* dialogOwner() {
    // The modal window first: the run window may not be active yet when its first step
    // fails, and the box must not go behind it with the editor.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    return nullptr;
}

namespace {

class MinimiseGuard : public QObject {
public:
    explicit MinimiseGuard(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
        // The guard is the dialog's child, so it is destroyed with it, and a restore() still
        // queued is then dropped.
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::WindowStateChange &&
            dialog_->isMinimized())
            // Once the window manager has finished minimising, not in the middle of it.
            QTimer::singleShot(0, this, [this] { restore(); });
        return false;
    }

private:
    void restore() {
        // The parent may be a widget inside a window, so its top-level window is restored, and
        // before the dialog.
        if (QWidget* owner = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr)
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
        dialog_->setWindowState(dialog_->windowState() & ~Qt::WindowMinimized);
        dialog_->raise();
        dialog_->activateWindow();
    }

    QWidget* dialog_;
};

} // namespace

void keepOnScreen(QWidget* dialog) {
    new MinimiseGuard(dialog);
}

void closeLeftoverPopups() {
    // Pop-ups can be nested: each pass closes the topmost until none is left.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

void MessageErrorBox::show(const QString& text) {
    QPointer<QWidget> owner = dialogOwner();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ЗУРО"), text, QMessageBox::Ok, owner,
                    kOwnedDialogFlags);
    box.setWindowModality(Qt::ApplicationModal);
    keepOnScreen(&box);
    box.exec();
    closeLeftoverPopups();
    if (owner)
        giveKeyboardTo(*owner);
}
