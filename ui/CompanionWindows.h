#pragma once

#include <QSize>

class QEvent;
class QWidget;

// Places a window beside its owner, on the owner's monitor and clear of it: to its right,
// left, below or above, the first where `size` fits, else where the most room is, made
// smaller.
void placeBeside(QWidget& companion, QSize size);

// A window manager may minimise a window beside its owner, and with it every window of the
// program (openbox with a tool window), and nothing on the screen brings them back: they
// come back, and the keys stay the owner's.
void bringBackFromMinimised(QWidget& companion);

// From a companion's changeEvent(): a minimise that did not come with its owner's is
// undone once the window manager has finished it, not in the middle of it; minimised with
// its owner, or its owner's owner, it comes back with the editor.
void undoMinimiseWithoutOwner(QWidget& companion, const QEvent& event);
