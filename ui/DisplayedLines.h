#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringView>
#include <QTextOption>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QPaintDevice;
class QPlainTextEdit;

// One displayed line of a text line: where it starts and how many characters it has.
struct TextRange {
    int start = 0;
    int length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Wraps text lines exactly as a plain text area lays them out: the same font, text option,
// paint device and line width as its document layout. The area lays out only the blocks
// it has shown, so the lines of the rest cannot be read from it; this lays out any line.
class LineWrapper {
public:
    explicit LineWrapper(const QPlainTextEdit& area);

    // The displayed parts of a text line; an empty line is one empty part.
    std::vector<TextRange> wrap(const QString& line) const;

    // The same through a full text layout, without the shortcut for lines that fit.
    std::vector<TextRange> layOut(const QString& line) const;

private:
    bool fitsOnOneLine(const QString& line) const;
    qreal advance(QChar c) const;

    QFont font_;
    QTextOption option_;
    QPaintDevice* device_;
    qreal lineWidth_;
    QFontMetricsF metrics_;
    qreal rightOverhang_; // how far a last glyph may reach past its advance
    // Advances of the characters up to the end of the Cyrillic block, filled as they are
    // met; negative while unknown.
    mutable std::vector<qreal> advances_;
};

// Visits the area's lines as it displays them, in order, the first `most` of them: each
// wrapped part of a long text line is a line of its own, and an empty last line is not
// counted (so an empty text has no lines and a single line break one empty line).
void forEachDisplayedLine(const QPlainTextEdit& area, const std::function<void(QStringView)>& visit,
                          std::size_t most = SIZE_MAX);

// How many lines forEachDisplayedLine would visit.
std::size_t displayedLineCount(const QPlainTextEdit& area);
