#include "DisplayedLines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <climits>

namespace {

// The width QPlainTextDocumentLayout::layoutBlock gives each line of a block: the text
// width the area sets, which is its viewport's width, less the document margin on both
// sides (and the room for a drawn paragraph mark when the area shows them).
qreal documentLineWidth(const QPlainTextEdit& area) {
    const QTextDocument& document = *area.document();
    qreal width = area.viewport()->width();
    if (width <= 0)
        width = qreal(INT_MAX);
    width -= 2 * document.documentMargin();
    const QTextOption option = document.defaultTextOption();
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        width -= QFontMetrics(document.defaultFont()).horizontalAdvance(QChar(0x21B5));
    return width;
}

// Characters a layout treats otherwise than by their advance: tabs and other controls,
// the soft hyphen, drawn only where a line breaks at it, and surrogates.
bool isSpecial(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0xD800 && c <= 0xDFFF);
}

constexpr char16_t kTabulatedBelow = 0x0460;

} // namespace

LineWrapper::LineWrapper(const QPlainTextEdit& area)
    : font_(area.document()->defaultFont()), option_(area.document()->defaultTextOption()),
      device_(area.document()->documentLayout()->paintDevice()),
      lineWidth_(documentLineWidth(area)),
      metrics_(device_ ? QFontMetricsF(font_, device_) : QFontMetricsF(font_)),
      rightOverhang_(qMax<qreal>(0, -metrics_.minRightBearing())), advances_(kTabulatedBelow, -1) {}

qreal LineWrapper::advance(QChar c) const {
    if (c.unicode() >= kTabulatedBelow)
        return metrics_.horizontalAdvance(c);
    qreal& known = advances_[c.unicode()];
    if (known < 0)
        known = metrics_.horizontalAdvance(c);
    return known;
}

bool LineWrapper::fitsOnOneLine(const QString& line) const {
    // A layout breaks a line when its advance plus the last glyph's overhang exceeds the
    // width, so a line whose advance leaves room for the largest overhang never breaks.
    if (option_.wrapMode() == QTextOption::NoWrap)
        return true;
    qreal width = rightOverhang_;
    for (const QChar c : line) {
        if (isSpecial(c.unicode()))
            return false;
        width += advance(c);
        if (width > lineWidth_)
            return false;
    }
    if (font_.kerning()) // kerning pairs can widen a line beyond its characters' sum
        return metrics_.horizontalAdvance(line) + rightOverhang_ <= lineWidth_;
    return true;
}

std::vector<TextRange> LineWrapper::wrap(const QString& line) const {
    if (line.isEmpty() || fitsOnOneLine(line))
        return {TextRange{0, static_cast<int>(line.size())}};
    return layOut(line);
}

std::vector<TextRange> LineWrapper::layOut(const QString& line) const {
    std::vector<TextRange> parts;
    QTextLayout layout(line, font_, device_);
    layout.setTextOption(option_);
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine()) {
        part.setLeadingIncluded(true);
        part.setLineWidth(lineWidth_);
        parts.push_back({part.textStart(), part.textLength()});
    }
    layout.endLayout();
    return parts;
}

void forEachDisplayedLine(const QPlainTextEdit& area, const std::function<void(QStringView)>& visit,
                          std::size_t most) {
    const QTextDocument& document = *area.document();
    const LineWrapper wrapper(area);
    const QTextBlock last = document.lastBlock();
    std::size_t visited = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid() && visited < most;
         block = block.next()) {
        const QString text = block.text();
        if (block == last && text.isEmpty())
            break;
        for (const TextRange& part : wrapper.wrap(text)) {
            if (visited++ == most)
                break;
            visit(QStringView(text).mid(part.start, part.length));
        }
    }
}

std::size_t displayedLineCount(const QPlainTextEdit& area) {
    std::size_t count = 0;
    forEachDisplayedLine(area, [&count](QStringView) { ++count; });
    return count;
}
