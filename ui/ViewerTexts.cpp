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
    throw zuro::ZuroError("Cannot open file \"" + name.toStdString() + "\"");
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
