#include "ErrorBox.h"

#include "error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

class MessageErrorBox : public ErrorBox {
public:
    void show(const QString& text) override {
        QPointer<QWidget> previous = QApplication::activeWindow();
        QMessageBox box(QMessageBox::Critical, QStringLiteral("ЗУРО"), text, QMessageBox::Ok);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        if (previous)
            previous->activateWindow();
    }
};

ErrorBox* injectedBox = nullptr;
bool boxOpen = false;

} // namespace

void setErrorBox(ErrorBox* box) {
    injectedBox = box;
}

void reportFailure(const std::exception& failure) {
    static MessageErrorBox messageBox;
    ErrorBox& box = injectedBox ? *injectedBox : messageBox;
    const auto* zuroError = dynamic_cast<const zuro::ZuroError*>(&failure);
    const QString text = QString::fromStdString(
        zuro::errorBoxText(zuroError ? zuroError->message() : failure.what()));
    // Reset however show() ends: a flag left set would pause every later run for good.
    struct OpenWhileInScope {
        bool outer = !boxOpen;
        OpenWhileInScope() { boxOpen = true; }
        ~OpenWhileInScope() {
            if (outer)
                boxOpen = false;
        }
    } open;
    box.show(text);
}

bool errorBoxOpen() {
    return boxOpen;
}
