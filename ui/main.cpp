// The program: the application, its one machine, its error box and its two windows; the
// process ends when the editor window closes.

#include "DesktopSession.h"
#include "ErrorBox.h"
#include "StartOptions.h"
#include "StartUp.h"

#include "exit_status.h"
#include "machine.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    choosePlatform();
    QApplication application(argc, argv);
    loadToolkitTranslations();
    setUpApplication();
    // Refused before any window shows.
    const StartOptions options = readStartOptions(QApplication::arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "zuro: %s\nUsage: zuro [--pace N] [FILE]\n",
                     qPrintable(options.error));
        return zuro::exitCode(zuro::ExitStatus::Usage);
    }

    // Created zeroed and kept from run to run, so cells carry over between runs.
    zuro::Machine machine;
    MessageErrorBox errorBox;
    ApplicationWindows windows(machine, errorBox);
    windows.runWindow.setPace(options.pace);

    // A file given on the command line, as a desktop entry passes it ("zuro %f"), opens as
    // "ОТКРЫТЬ" opens the file chosen in its dialog.
    if (!options.programFile.isEmpty())
        windows.editor.openProgramFile(options.programFile);

    return QApplication::exec();
}
