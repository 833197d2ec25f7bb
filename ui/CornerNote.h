#pragma once

#include "run_pace.h"

#include <QLabel>
#include <QTimer>

// The pace as the run window names it: "64 ШАГ/С", or "МАКС" for the fastest.
QString paceCaption(zuro::Pace pace);

// A small note in the upper right corner of the run window, above the output area and the
// input panel: a message shown for about a second, or a state shown until it is taken
// back. Clicks go through it to what lies below.
class CornerNote : public QLabel {
public:
    static constexpr int kMessageMilliseconds = 1000;

    explicit CornerNote(QWidget* window);

    // Shows the text for about a second; then the standing text again, if there is one.
    void showMessage(const QString& text);
    // Shows the text at once and until it is replaced; an empty text takes it back.
    void setStanding(const QString& text);

private:
    void display(const QString& text);

    QString standing_;
    QTimer messageTimer_;
};
