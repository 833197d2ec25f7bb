/*
 * Shows a black note that grows leftwards and downwards from a fixed upper right corner.
 */
#include "CornerNote.h"

#include "Fonts.h"

CornerNote::CornerNote(QWidget* parent, QPoint topRight) : QLabel(parent), topRight_(topRight) {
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
}

void CornerNote::setNote(const QString& text) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    // The new width is needed before the move: 60 pixels wide with its corner at 373, the note
    // starts at 313.
    adjustSize();
    move(topRight_.x() - width(), topRight_.y());
    raise();
    show();
}
