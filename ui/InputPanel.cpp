/*
 * Splits a caption with "&" marks into plain text and the positions to underline, and paints both
 * over a filled background. The panel stores only the raw caption and splits it anew at each
 * paint, so setCaption() need only ask for a repaint.
 */
#include "InputPanel.h"

#include "Colours.h"

#include <QPainter>
#include <QTextLayout>

CaptionText captionText(const QString& caption) {
    CaptionText shown;
    shown.text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            shown.text += caption[i];
            continue;
        }
        // The mark is skipped and the next character taken: "A&B" gives "AB" with position 1
        // underlined, "A&&B" gives "A&B" with none.
        ++i;
        if (i == caption.size())
            break;
        if (caption[i] != u'&')
            shown.underlined.append(static_cast<int>(shown.text.size()));
        shown.text += caption[i];
    }
    return shown;
}

InputPanel::InputPanel(QWidget* parent) : QWidget(parent) {
    // paintEvent() fills the whole rectangle, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InputPanel::setCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    update();
}

void InputPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Colours::fuchsia);

    const CaptionText shown = captionText(caption_);
    QTextLayout layout(shown.text, font(), this);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> underlines;
    for (const int position : shown.underlined) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        underlines.append({position, 1, underline});
    }
    layout.setFormats(underlines);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0); // no wrapping: the whole caption stays on this line
    layout.endLayout();

    // A caption wider than the panel gets a negative x and is cut equally at both ends.
    const QPointF topLeft((width() - line.naturalTextWidth()) / 2, (height() - line.height()) / 2);
    painter.setClipRect(rect());
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, topLeft);
}
