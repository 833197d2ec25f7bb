#pragma once

#include "run_view_facts.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the editor window stands when the program starts, as the toolkit takes a place.
inline constexpr QPoint kEditorDesignPlace{zuro::kEditorDesignPlace.left,
                                           zuro::kEditorDesignPlace.top};

// A window's place in screen pixels: the window system's own where the platform tells
// them (X11, also through XWayland), else the toolkit's scaled pixels times the ratio.
QPoint screenPlace(const QWidget& window);

// Moves a shown window to a place in screen pixels, exactly where the platform allows it;
// on a screen scaled by a fraction the toolkit's own pixels would miss by one.
void moveToScreenPlace(QWidget& window, QPoint place);

// Where the run window opens, in screen pixels: zuro::kRunWindowOffset from the editor,
// whatever the screen's scaling, also where that is above the top of the screen.
QPoint runWindowScreenPlace(const QWidget& editor);

// Where the editor first stands, in the toolkit's pixels: its design place, or where it
// fits its monitor whole nearest to it, since controls off the screen cannot be reached.
QPoint editorFirstPlace(QSize editor, const QRect& monitor);

// The same in the toolkit's scaled pixels, as move() takes it, for a window not yet shown.
QPoint toToolkitPixels(const QWidget& window, QPoint screenPlace);

// Tells the window manager that the window is a utility window beside its owner, once the
// window exists and before it maps (from its show event): weston's then never gives it the
// keyboard, and nothing taken from the X side comes back from weston.
void markAsUtilityWindow(QWidget& window);

// Gives the window the keyboard, as after a box, a dialog or a run closes. A window
// manager may leave the request unanswered (weston's), and with none the keyboard would
// stay with the screen's root: the window then takes it itself, unless another window of
// the program that takes the keyboard has it by then.
void giveKeyboardTo(QWidget& window);
