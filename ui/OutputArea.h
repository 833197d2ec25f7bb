#pragma once

#include "TextAreas.h"

#include <QStringList>

// The run window's output area: a read-only list of lines that the program appends to, and
// a button: a click on its text (not on its scroll bar) emits clicked().
class OutputArea : public ViewerTextArea {
    Q_OBJECT

public:
    explicit OutputArea(QWidget* parent);

    // The area keeps the last kKeptLines lines, as a terminal keeps its scrollback: once
    // kDroppedAtOnce more have come, the oldest that many go in one edit, so an append
    // costs the same however long the run has printed, and memory stays bounded. The view
    // shows the lines it holds, from the oldest kept.
    static constexpr int kKeptLines = 100'000;
    static constexpr int kDroppedAtOnce = 10'000;

    // Adds the line below the last one; the view follows when it showed the end.
    void appendLine(const QString& line);
    void clearLines();

    // The lines it holds, as they were appended.
    QStringList lines() const;

    // A step back of the run: the latest line goes, or the area holds the lines given.
    void removeLastLine();
    void setLines(const QStringList& lines);

private:
    void dropOldestLines();

    // An empty area and an area holding one empty line look alike to the text document.
    bool hasLines_ = false;
};
