#include "WindowPlaces.h"

#include <QWidget>

QPoint runWindowPlace(const QWidget& editor) {
    const qreal ratio = editor.devicePixelRatioF();
    const QPoint editorAt = editor.pos();
    const QPoint screenPlace(qRound(editorAt.x() * ratio) + 50, qRound(editorAt.y() * ratio) - 50);
    return {qRound(screenPlace.x() / ratio), qRound(screenPlace.y() / ratio)};
}
