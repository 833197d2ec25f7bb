/*
 * Shows a short white-on-black text at the window's top right, resized and placed anew for each
 * text; an empty text hides it.
 */
#include "CornerNote.h"

#include "Fonts.h"

namespace {
// Inside the window's frame, clear of the output area's scroll bar.
constexpr int kRightEdge = 393 - 20;
constexpr int kTop = 8 + 4;
} // namespace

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
}

void CornerNote::setNote(const QString& text) {
    if (text.isEmpty()) {
        hide();
        return;
    }
    setText(text);
    adjustSize();
    // Needs the width adjustSize has just set: the right edge stays at 373 and longer text grows
    // leftward.
    move(kRightEdge - width(), kTop);
    raise();
    show();
}
