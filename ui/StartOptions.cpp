/*
 * Turns the command line into a StartOptions value and answers the requests that need no window.
 * The arguments are decoded into a list, read from left to right into the options, and the result
 * is then checked for an error, a help request or a version request to print. Reading stops at the
 * first of these, so "--help --bogus" prints the help while "--bogus --help" is a usage error. An
 * empty optional at the end means that nothing was printed and the windows may open.
 */
#include "StartOptions.h"

#include "exit_status.h"

#include <QFile>

#include <cstdio>

namespace {

const QString kPaceOption = QStringLiteral("--pace");

const char kUsage[] = "Usage: zuro [--pace N] [--class URL] [FILE]\n";

// Qt's own options, which the toolkit takes from the command line itself; those that take
// a value are marked.
struct ToolkitOption {
    const char* name;
    // True when the next argument belongs to the option and has to be skipped with it.
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"-platform", true},        {"-platformpluginpath", true},
    {"-platformtheme", true},   {"-plugin", true},
    {"-qwindowgeometry", true}, {"-qwindowicon", true},
    {"-qwindowtitle", true},    {"-style", true},
    {"-stylesheet", true},      {"-session", true},
    {"-display", true},         {"-geometry", true},
    {"-title", true},           {"-name", true},
    {"-visual", true},          {"-reverse", false},
    {"-widgetcount", false},    {"-nograb", false},
    {"-dograb", false},         {"-sync", false},
};

// Compares the whole argument, case included; null means that the toolkit list does not have it.
const ToolkitOption* toolkitOption(const QString& argument) {
    for (const ToolkitOption& option : kToolkitOptions)
        if (argument == QLatin1String(option.name))
            return &option;
    return nullptr;
}

// Both texts go into one arg() call, which fills the places in a single pass, so a "%1" typed as
// the value is shown as typed.
QString paceRefused(const QString& value) {
    return QStringLiteral("--pace takes %1, not '%2'")
        .arg(QString::fromStdString(zuro::Pace::choices()), value);
}

QString helpText() {
    return QStringLiteral(
               "%1"
               "Opens the ЗУРО editor; FILE, when given, opens in it as \"ОТКРЫТЬ\" opens a "
               "file.\n"
               "\n"
               "  --pace N    the run window starts at N steps a second: %2 (default 64)\n"
               "  --class URL F7 hands the program in to the class server at URL\n"
               "  --help      show this help and exit\n"
               "  --version   show the version and exit\n"
               "\n"
               "Exit status: 0 when the editor is closed, 2 for a usage error.\n")
        .arg(QLatin1String(kUsage), QString::fromStdString(zuro::Pace::choices()));
}

} // namespace

// Element 0 is taken to be the program's name and is not read. The first file name is kept and
// later ones are ignored, while a repeated --pace or --class replaces the earlier value.
StartOptions readStartOptions(const QStringList& arguments) {
    StartOptions options;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as a file name, and so does everything after "--", which lets a file
        // whose name begins with a dash be opened.
        const bool option = !optionsEnded && argument.startsWith(u'-') && argument != u"-";
        if (!option) {
            if (options.programFile.isEmpty())
                options.programFile = argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument == u"--help" || argument == u"-h") {
            options.answer = StartOptions::Answer::Help;
            return options;
        }
        if (argument == u"--version") {
            options.answer = StartOptions::Answer::Version;
            return options;
        }
        if (const ToolkitOption* toolkit = toolkitOption(argument)) {
            // Adds 1 or 0: for "-style fusion a.txt" it steps over "fusion", which would otherwise
            // become the program file.
            i += toolkit->takesValue;
            continue;
        }
        if (argument == u"--class") {
            // The next argument is taken whatever it looks like, even with a leading dash.
            if (++i == arguments.size()) {
                options.error = QStringLiteral("--class needs the class server's address");
                return options;
            }
            options.classServer = arguments.at(i);
            continue;
        }
        QString value;
        if (argument == kPaceOption) {
            if (++i == arguments.size()) {
                options.error = QStringLiteral("--pace needs a value: %1")
                                    .arg(QString::fromStdString(zuro::Pace::choices()));
                return options;
            }
            value = arguments.at(i);
        } else if (argument.startsWith(kPaceOption + u'=')) {
            // Skips the name and the equals sign: "--pace=16" leaves "16".
            value = argument.mid(kPaceOption.size() + 1);
        } else {
            options.error = QStringLiteral("unknown option '%1'").arg(argument);
            return options;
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

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

// An error comes before the answer and goes to stderr with the usage line; help and version go to
// stdout with the Ok status.
std::optional<int> answerWithoutWindows(const StartOptions& options) {
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "zuro: %s\n%s", qPrintable(options.error), kUsage);
        return zuro::exitCode(zuro::ExitStatus::Usage);
    }
    switch (options.answer) {
    case StartOptions::Answer::Help:
        std::fputs(qPrintable(helpText()), stdout);
        return zuro::exitCode(zuro::ExitStatus::Ok);
    case StartOptions::Answer::Version:
        std::fputs("zuro " ZURO_VERSION "\n", stdout);
        return zuro::exitCode(zuro::ExitStatus::Ok);
    case StartOptions::Answer::Windows:
        break;
    }
    return std::nullopt;
}
