/*
 * Sorts a command line before any window system exists. withoutQtGuiOptions drops the options Qt's
 * GUI application reads for itself, so a parser of the program's own options does not reject them.
 * answerPrintOnlyOptions filters the raw arguments through it, tries them on a first parser, and
 * builds an application object just when something has to be printed. windowSystemExpected reads
 * the same argv and the environment on its own.
 */
#include "System/Foundation/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <cstring>

namespace ts {

namespace {

// The option's name without its one or two dashes (and without "=value").
QString optionName(const QString& argument) {
    // An empty name means "not an option". Neither option set holds an empty name, so such
    // arguments are kept.
    if (!argument.startsWith(u'-') || argument == u"-" || argument == u"--") return {};
    const qsizetype from = argument.startsWith(QStringLiteral("--")) ? 2 : 1;
    return argument.mid(from).section(u'=', 0, 0);
}

}  // namespace

QStringList withoutQtGuiOptions(const QStringList& arguments) {
    static const QSet<QString> withValue{QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                         QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                         QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                         QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
                                         QStringLiteral("display"),         QStringLiteral("geometry"),
                                         QStringLiteral("style"),           QStringLiteral("stylesheet"),
                                         QStringLiteral("qmljsdebugger")};
    static const QSet<QString> flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                     QStringLiteral("dograb"), QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i == 0) {
            kept.append(argument);  // the program
            continue;
        }
        if (argument == u"--") {
            // What follows "--" is positional, so it is copied unread together with the "--": a
            // file named "-sync" after it survives.
            kept += arguments.mid(i);
            break;
        }
        const QString name = optionName(argument);
        if (flags.contains(name)) continue;
        if (withValue.contains(name)) {
            // "-platform offscreen" drops two arguments, "-platform=offscreen" one.
            if (!argument.contains(u'=')) ++i;  // its value is the next argument
            continue;
        }
        kept.append(argument);
    }
    return kept;
}

void answerPrintOnlyOptions(int argc, char** argv, const std::function<void(QCommandLineParser&)>& describe,
                            const std::function<QStringList(const QStringList&)>& withoutOwn) {
    const auto arguments = [&withoutOwn](QStringList raw) {
        raw = withoutQtGuiOptions(raw);
        return withoutOwn ? withoutOwn(raw) : raw;
    };
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw.append(QString::fromLocal8Bit(argv[i]));
    {
        QCommandLineParser parser;
        describe(parser);
        // parse() reports a bad option by its result and does not exit, so a failure falls through
        // to process() below, which prints the error.
        if (parser.parse(arguments(raw)) && !parser.isSet(QStringLiteral("help")) &&
            !parser.optionNames().contains(QStringLiteral("help-all")) && !parser.isSet(QStringLiteral("version")))
            return;
    }
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    describe(parser);                                          // names the application, which now exists
    // Filtered exactly as in the trial run, so both parsers judge the same arguments.
    parser.process(arguments(QCoreApplication::arguments()));  // prints and exits
}

bool windowSystemExpected(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Stopping one short keeps argv[i + 1] a real value; a later -platform replaces an earlier one
    // and the environment's.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace ts
