#pragma once

#include <QFont>
#include <QString>

// The font "Arial" at a character height in pixels, as the windows use it. fontconfig maps
// Arial to Liberation Sans, which has Arial's metrics.
inline QFont arialFont(int pixelHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
