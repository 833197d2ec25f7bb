/*
 * Decoding maps each byte to one UTF-16 unit; encoding maps each character back to one byte, and a
 * round trip through both shows what survives.
 */
#include "Cp1251Text.h"

#include "cp1251.h"

QString decodeCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    // Plain char may be signed: without the cast, byte 0xC0 could reach the table as -64.
    for (const char byte : bytes)
        *out++ =
            QChar(static_cast<char16_t>(zuro::cp1251ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

std::string encodeCp1251(QStringView text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += '?';
            // Steps over the low half, so D83D DE00 gives one "?", not two.
            ++i;
        } else {
            // A lone surrogate has no form either; the table gives "?" for it.
            bytes += zuro::unicodeToCp1251(c.unicode());
        }
    }
    return bytes;
}

// The result is shorter than the text by one unit per surrogate pair, so positions may shift.
QString cp1251Representable(QStringView text) {
    return decodeCp1251(encodeCp1251(text));
}
