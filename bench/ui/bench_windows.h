#pragma once

// What the window benchmarks start with: the application, offscreen unless a platform is
// chosen, and the two windows as start-up makes them, on a machine of their own, with the
// error box the editor shows.

#include "ErrorBox.h"
#include "StartUp.h"

#include "machine.h"

#include <QApplication>

struct BenchWindows {
    BenchWindows(int& argc, char** argv)
        : application(offscreenUnlessChosen(argc), argv), windows(machine, errorBox) {}

    QApplication application;
    zuro::Machine machine;
    MessageErrorBox errorBox;
    ApplicationWindows windows;

private:
    // Before the application is made: it chooses its platform then.
    static int& offscreenUnlessChosen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};
