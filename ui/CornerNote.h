#pragma once

#include <QLabel>

// A small note in the upper right corner of the run window, above the output area and the
// input panel: the text the learner session gives it, until it gives another. Clicks go
// through it to what lies below.
class CornerNote : public QLabel {
public:
    explicit CornerNote(QWidget* window);

    // Shows the text, a line for each '\n'; an empty text hides the note.
    void setNote(const QString& text);
};
