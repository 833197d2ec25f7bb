#include "ErrorBox.h"

#include "error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

void ErrorBox::report(const std::exception& failure) {
    const auto* zuroError = dynamic_cast<const zuro::ZuroError*>(&failure);
    const QString text = QString::fromStdString(
        zuro::errorBoxText(zuroError ? zuroError->message() : failure.what()));
    // Reset however show() ends: a flag left set would pause every later run for good. A
    // box reported while another is open leaves the flag to the outer one.
    struct OpenWhileInScope {
        bool& open;
        bool outer = !open;
        explicit OpenWhileInScope(bool& flag) : open(flag) { open = true; }
        ~OpenWhileInScope() {
            if (outer)
                open = false;
        }
    } openWhileShown(open_);
    show(text);
}

void MessageErrorBox::show(const QString& text) {
    QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("ЗУРО"), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (previous)
        previous->activateWindow();
}
