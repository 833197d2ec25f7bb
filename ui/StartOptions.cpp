#include "StartOptions.h"

namespace {

const QString kPaceOption = QStringLiteral("--pace");

QString paceRefused(const QString& value) {
    return QStringLiteral("--pace takes %1, not '%2'")
        .arg(QString::fromStdString(zuro::Pace::choices()), value);
}

} // namespace

StartOptions readStartOptions(const QStringList& arguments) {
    StartOptions options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == kPaceOption) {
            if (++i == arguments.size()) {
                options.error = QStringLiteral("--pace needs a value: %1")
                                    .arg(QString::fromStdString(zuro::Pace::choices()));
                return options;
            }
            value = arguments.at(i);
        } else if (argument.startsWith(kPaceOption + u'=')) {
            value = argument.mid(kPaceOption.size() + 1);
        } else {
            if (options.programFile.isEmpty())
                options.programFile = argument;
            continue;
        }
        const auto pace = zuro::Pace::fromText(value.toStdString());
        if (!pace) {
            options.error = paceRefused(value);
            return options;
        }
        options.pace = *pace;
    }
    return options;
}
