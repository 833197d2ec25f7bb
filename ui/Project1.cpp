// The program: the application and its two windows; the process ends when the editor
// window closes.

#include "StartUp.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    startApplication();

    // A file given on the command line, as a desktop entry passes it ("zuro %f"), opens as
    // "ОТКРЫТЬ" opens the file chosen in its dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        Form1->openProgramFile(arguments.at(1));

    const int status = QApplication::exec();
    delete Form1; // and the run window with it
    return status;
}
