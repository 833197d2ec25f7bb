#pragma once

#include "TextAreas.h"

#include "run_output.h"

#include <QStringList>

// The run window's output area: a read-only view of the run's output lines, and a button:
// a click on its text (not on its scroll bar) emits clicked().
class OutputArea : public ViewerTextArea {
    Q_OBJECT

public:
    explicit OutputArea(QWidget* parent);

    // Shows the output's lines as they stand now: the lines that came since the last look
    // inserted in one edit, the oldest that the output dropped removed in another, or, after
    // a clear or a step back, every line anew. The view follows the end when it showed it,
    // and otherwise stays on the lines it showed. False when nothing changed.
    bool follow(const zuro::RunOutput& output);

    // The lines it shows.
    QStringList lines() const;

private:
    void showAnew(const zuro::RunOutput& output);
    void dropOldestLines(int count);

    zuro::RunOutput::Mark shown_;
    // An empty area and an area holding one empty line look alike to the text document.
    bool hasLines_ = false;
};
