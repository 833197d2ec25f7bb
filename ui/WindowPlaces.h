#pragma once

#include <QPoint>

class QWidget;

// Where the editor window stands when the program starts.
inline constexpr QPoint kEditorDesignPlace{347, 260};

// A window's place in screen pixels: the window system's own where the platform tells
// them (X11, also through XWayland), else the toolkit's scaled pixels times the ratio.
QPoint screenPlace(const QWidget& window);

// Moves a shown window to a place in screen pixels, exactly where the platform allows it;
// on a screen scaled by a fraction the toolkit's own pixels would miss by one.
void moveToScreenPlace(QWidget& window, QPoint place);

// Where the run window opens, in screen pixels: 50 right of the editor and 50 above it,
// whatever the screen's scaling, and never above the top of the editor's monitor, so that
// each start finds the same place.
QPoint runWindowScreenPlace(const QWidget& editor);

// The same in the toolkit's scaled pixels, as move() takes it, for a window not yet shown.
QPoint toToolkitPixels(const QWidget& window, QPoint screenPlace);
