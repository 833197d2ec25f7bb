// The program: the application, its one machine, its error box and its two windows; the
// process ends when the editor window closes.

#include "DesktopSession.h"
#include "ErrorBox.h"
#include "StartUp.h"

#include "machine.h"

#include <QApplication>

int main(int argc, char** argv) {
    choosePlatform();
    QApplication application(argc, argv);
    loadToolkitTranslations();
    setUpApplication();

    // Created zeroed and kept from run to run, so cells carry over between runs.
    zuro::Machine machine;
    MessageErrorBox errorBox;
    ApplicationWindows windows(machine, errorBox);

    // A file given on the command line, as a desktop entry passes it ("zuro %f"), opens as
    // "ОТКРЫТЬ" opens the file chosen in its dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        windows.editor.openProgramFile(arguments.at(1));

    return QApplication::exec();
}
