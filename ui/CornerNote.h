#pragma once

#include <QLabel>

// A small note in the upper right corner of the run window, above the output area and the
// input panel: the text the learner session gives it, until it gives another; or in the
// viewer's, the section number being typed. Clicks go through it to what lies below.
class CornerNote : public QLabel {
public:
    // Its upper right corner at the given place of its parent.
    explicit CornerNote(QWidget* parent, QPoint topRight = kRunWindowCorner);

    // Inside the run window's frame, clear of the output area's scroll bar.
    static constexpr QPoint kRunWindowCorner{393 - 20, 8 + 4};

    // Shows the text, a line for each '\n'; an empty text hides the note.
    void setNote(const QString& text);

private:
    QPoint topRight_;
};
