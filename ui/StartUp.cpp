#include "StartUp.h"

#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>

void startApplication() {
    QApplication::setApplicationName(QStringLiteral("zuro"));
    QApplication::setApplicationDisplayName(QStringLiteral("ЗУРО"));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zuro.Zuro"));
    QApplication::setWindowIcon(TForm1::applicationIcon());
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    Form1->setRunWindow(Form2);
    Form1->show();
}
