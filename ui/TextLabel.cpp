#include "TextLabel.h"

#include <QMouseEvent>

TextLabel::TextLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TextLabel::place(int left, int top, const QFont& font, const QColor& colour) {
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    move(left, top);
    adjustSize();
}

void TextLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        secondClickOfDouble_ = false;
    }
}

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click arrives as press, release, double-click, release: the last release
    // belongs to the second click, which does not count.
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        secondClickOfDouble_ = true;
    }
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    const bool counts = !secondClickOfDouble_ && rect().contains(event->position().toPoint());
    secondClickOfDouble_ = false;
    if (counts)
        emit clicked();
}

QFont arialFont(int pixelHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
