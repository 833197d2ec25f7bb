#pragma once

#include <QPoint>

class QWidget;

// Where the editor window stands when the program starts.
inline constexpr QPoint kEditorDesignPlace{347, 260};

// Where the run window opens: 50 screen pixels right of the editor's place and 50 above it,
// whatever the screen's scaling. The place is in the toolkit's scaled pixels, as move()
// takes it.
QPoint runWindowPlace(const QWidget& editor);
