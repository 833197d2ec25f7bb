#pragma once

#include "run_pace.h"

#include <QString>
#include <QStringList>

// The editor's command line: zuro [--pace N] [FILE]. N is a pace of the run window's
// ladder or "max"; FILE opens as "ОТКРЫТЬ" opens it.
struct StartOptions {
    zuro::Pace pace = zuro::Pace::standard();
    QString programFile;
    QString error; // why the command line was refused; empty when it was not
};

// Reads the arguments the program was started with, the program's own name first.
StartOptions readStartOptions(const QStringList& arguments);
