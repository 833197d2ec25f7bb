// The program: the application, its one machine, its error box and its two windows; the
// process ends when the editor window closes.

#include "ClassHandIn.h"
#include "DesktopSession.h"
#include "ErrorBox.h"
#include "StartOptions.h"
#include "StartUp.h"

#include "exit_status.h"
#include "machine.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Read before the application, so that --help, --version and a refusal need no display.
    const StartOptions options = readStartOptions(commandLineArguments(argc, argv));
    if (const auto status = answerWithoutWindows(options))
        return *status;
    choosePlatform();
    QApplication application(argc, argv);
    loadToolkitTranslations();
    setUpApplication();

    // Created zeroed and kept from run to run, so cells carry over between runs.
    zuro::Machine machine;
    MessageErrorBox errorBox;
    ApplicationWindows windows(machine, errorBox);
    windows.runWindow.setPace(options.pace);
    if (!options.classServer.isEmpty())
        new ClassHandIn(windows.editor, QUrl(options.classServer)); // the editor's child

    // A file given on the command line, as a desktop entry passes it ("zuro %f"), opens as
    // "ОТКРЫТЬ" opens the file chosen in its dialog.
    if (!options.programFile.isEmpty())
        windows.editor.openProgramFile(options.programFile);

    return QApplication::exec();
}
