#pragma once

#include "run_pace.h"

#include <QString>
#include <QStringList>

#include <optional>

// The editor's command line: zuro [--pace N] [--class URL] [FILE], zuro --help, zuro
// --version. N is a pace of the run window's ladder or "max"; URL is a class server's
// address, to which F7 hands the program in; FILE opens as "ОТКРЫТЬ" opens it. Qt's own
// options (-platform, -style, ...) are left to the toolkit; "--" ends the options, so a
// file name after it may start with "-".
struct StartOptions {
    enum class Answer { Windows, Help, Version };
    Answer answer = Answer::Windows; // what the program does: open its windows, or only print
    zuro::Pace pace = zuro::Pace::standard();
    QString programFile;
    QString classServer; // empty: no hand-in
    QString error;       // why the command line was refused; empty when it was not
};

// Reads the arguments the program was started with, the program's own name first.
StartOptions readStartOptions(const QStringList& arguments);

// The arguments as the process got them, read before any application object exists.
QStringList commandLineArguments(int argc, char** argv);

// Prints what the options ask to print instead of opening the windows (the help, the
// version, or the refusal and the usage on standard error) and returns the exit status;
// nothing when the windows are to open. Needs no display.
std::optional<int> answerWithoutWindows(const StartOptions& options);
