#include "CornerNote.h"

#include "Fonts.h"

namespace {
// Inside the window's frame, clear of the output area's scroll bar.
constexpr int kRightEdge = 393 - 20;
constexpr int kTop = 8 + 4;
} // namespace

QString paceCaption(zuro::Pace pace) {
    return pace.unlimited() ? QStringLiteral("МАКС")
                            : QStringLiteral("%1 ШАГ/С").arg(pace.stepsPerSecond());
}

CornerNote::CornerNote(QWidget* window) : QLabel(window) {
    setObjectName(QStringLiteral("CornerNote"));
    setFont(arialFont(15));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setMargin(3);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    messageTimer_.setSingleShot(true);
    messageTimer_.setInterval(kMessageMilliseconds);
    connect(&messageTimer_, &QTimer::timeout, this, [this] { display(standing_); });
}

void CornerNote::showMessage(const QString& text) {
    display(text);
    messageTimer_.start();
}

void CornerNote::setStanding(const QString& text) {
    standing_ = text;
    messageTimer_.stop();
    display(standing_);
}

void CornerNote::display(const QString& text) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    adjustSize();
    move(kRightEdge - width(), kTop);
    raise();
    show();
}
