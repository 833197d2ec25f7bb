/*
 * Looks up the viewer's texts on disk and finds places inside the manual's text. A text is tried
 * in one folder after another until one opens. Both searches of the manual walk its lines through
 * the same helper and share one heading test, so they agree on what a heading is. Positions are
 * offsets in QChars into the very text passed in, and nothing is kept between calls.
 */
#include "ViewerTexts.h"

#include "error.h"
#include "program_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

QStringList viewerTextFolders() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    return {QDir::currentPath(), programFolder,
            QDir::cleanPath(programFolder + QStringLiteral("/../share/zuro"))};
}

std::string readViewerText(const QString& name, const QStringList& folders) {
    // Only a ZuroError moves the search on to the next folder; any other exception leaves at once.
    std::optional<zuro::ZuroError> firstFailure;
    for (const QString& folder : folders) {
        try {
            const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
            return zuro::readProgramFile(path.toStdString(), zuro::kEditorCapacity,
                                         zuro::FileKinds::RegularOnly);
        } catch (const zuro::ZuroError& failure) {
            if (!firstFailure)
                firstFailure = failure;
        }
    }
    if (firstFailure)
        throw *firstFailure;
    // Reached only with an empty folder list, since each pass above either returns or records a
    // failure.
    throw zuro::ZuroError("Cannot open file \"" + name.toStdString() + "\"");
}

namespace {

// Each line of the text with where it starts and the lines around it.
template <typename Visit> void forEachLine(const QString& text, Visit&& visit) {
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView previous = i > 0 ? lines[i - 1] : QStringView();
        const QStringView next = i + 1 < lines.size() ? lines[i + 1] : QStringView();
        if (!visit(lines[i], start, previous, next))
            return;
        // The extra 1 is the line break that split() removed: in "ab\ncd" the lines start at 0 and
        // 3.
        start += lines[i].size() + 1;
    }
}

// The number of a heading, "N. TITLE" in capitals alone in its paragraph; empty for
// another line.
QStringView headingNumber(QStringView line, QStringView previous, QStringView next) {
    // The text's first and last lines get a null neighbour here, which counts as empty.
    if (!previous.trimmed().isEmpty() || !next.trimmed().isEmpty())
        return {};
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isDigit())
        ++digits;
    // "5. " alone has size 3 and is refused; at least one character must follow the space.
    if (digits == 0 || !line.mid(digits).startsWith(u". ") || line.size() <= digits + 2)
        return {};
    // Digits, spaces and punctuation have no case and pass; a single lower-case letter rules the
    // line out.
    for (const QChar character : line)
        if (character.isLower())
            return {};
    return line.left(digits);
}

} // namespace

qsizetype manualPlace(const QString& text, const QString& number) {
    const bool exercise = number.contains(u'.');
    // The closing full stop keeps "5.1" from matching "Упражнение 5.10.".
    const QString exerciseStart = QStringLiteral("Упражнение %1.").arg(number);
    qsizetype found = -1;
    forEachLine(text,
                [&](QStringView line, qsizetype start, QStringView previous, QStringView next) {
                    if (exercise ? line.startsWith(exerciseStart)
                                 : headingNumber(line, previous, next) == number)
                        found = start;
                    return found < 0;
                });
    return found;
}

int manualSectionAt(const QString& text, qsizetype position) {
    int section = 0;
    forEachLine(
        text, [&](QStringView line, qsizetype start, QStringView previous, QStringView next) {
            // A heading that starts exactly at the position still counts: with headings at 0 and
            // 40, position 39 gives the first and 40 the second.
            if (start > position)
                return false;
            if (const QStringView number = headingNumber(line, previous, next); !number.isEmpty())
                section = number.toInt();
            return true;
        });
    return section;
}

QString manualPagePath() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/zuro/manual.html"));
    for (const QString& page : {installed, programFolder + QStringLiteral("/manual.html")})
        if (QFileInfo(page).isFile())
            return page;
    throw zuro::ZuroError("Cannot open file \"" + installed.toStdString() +
                          "\". No such file or directory");
}
