#pragma once

#include "ErrorBox.h"

#include <QStringList>

#include <functional>

// Records each failure instead of showing a box. whileOpen, when set, runs in place of the
// user reading the box, with the box open.
class RecordingErrorBox : public ErrorBox {
public:
    QStringList texts;
    std::function<void()> whileOpen;

protected:
    void show(const QString& text) override {
        texts.append(text);
        if (whileOpen)
            whileOpen();
    }
};
