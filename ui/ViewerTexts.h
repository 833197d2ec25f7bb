#pragma once

#include <QString>
#include <QStringList>

#include <string>

// Where the about and help texts are looked up, in order: the current directory, then the
// copies installed with the program, beside the executable or in its data folder (a
// program started from a desktop menu starts in the home folder).
QStringList viewerTextFolders();

// Reads the viewer text of that name from the first folder in which it opens, as a program
// file is read. When it opens in none, the failure of the first folder is thrown.
std::string readViewerText(const QString& name, const QStringList& folders);

// Where section N ("5") or exercise N.M ("5.3") of the manual begins in its text: the
// section's heading, a line "N. TITLE" in capitals standing alone between empty lines (not
// its line in the contents), or the exercise's paragraph "Упражнение N.M. ...". -1 when
// the text has none such.
qsizetype manualPlace(const QString& text, const QString& number);

// The number of the section a position of the manual lies in, as its heading gives it and
// the manual's page names its anchors ("section-N"); 0 before the first heading.
int manualSectionAt(const QString& text, qsizetype position);

// The manual as a page for the desktop's browser: installed in the program's document
// folder, or beside the executable in the build tree. Throws ZuroError "Cannot open file"
// naming the installed place when it is in neither.
QString manualPagePath();
