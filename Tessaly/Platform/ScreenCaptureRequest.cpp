/*
 * Reads the developer capture options out of the launch arguments, strips the same options from
 * the list that is later read as links and files, and builds the image path. Parsing and stripping
 * walk the list separately and keep no state, so an option added to one must be added to the
 * other. captureFile() joins the tag to the folder as it stands, so the name check in
 * parseCaptureArguments() has to come first.
 */
#include "Tessaly/Platform/ScreenCaptureRequest.h"

#include "System/Paths/Paths.h"

#include <QDir>
#include <charconv>

namespace ts::capture {

namespace {

qsizetype indexOfOption(const QStringList& arguments, const char* option) {
    // The program name is never an option.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String(option)) return i;
    return -1;
}

}  // namespace

bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(u'\0'));
}

std::optional<qint64> tapSegmentedIndexArgument(const QStringList& arguments) {
    const qsizetype at = indexOfOption(arguments, kTapSegmentedIndexArgument);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    QByteArray text = arguments.at(at + 1).toLatin1();
    // std::from_chars takes a minus sign but no plus, so one plus is dropped here: "+7" gives 7,
    // while "++7" gives nothing.
    if (text.startsWith('+')) text.remove(0, 1);
    if (text.isEmpty() || text.startsWith('+')) return std::nullopt;
    qint64 value = 0;
    const char* end = text.constData() + text.size();
    const auto [ptr, error] = std::from_chars(text.constData(), end, value);
    // Text left over after the digits counts as failure: "3a" stops at the "a", so `ptr` is not
    // `end`. A number beyond 64 bits comes back as an error.
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

CaptureArguments parseCaptureArguments(const QStringList& arguments) {
    const qsizetype at = indexOfOption(arguments, kTagArgument);
    if (at < 0 || at + 1 >= arguments.size()) return {};
    const QString tag = arguments.at(at + 1);
    // A refused tag ends the parse with no request, and `refused` tells this apart from a launch
    // without the mode.
    if (!isPlainFileName(tag)) return {std::nullopt, true};
    ScreenCaptureRequest request;
    request.tag = tag;
    request.forceLight = indexOfOption(arguments, kForceLightArgument) >= 0;
    request.forceLandscape = indexOfOption(arguments, kForceLandscapeArgument) >= 0;
    request.tapIndex = tapSegmentedIndexArgument(arguments);
    request.openSettings = indexOfOption(arguments, kOpenSettingsArgument) >= 0;
    // A later keys argument replaces an earlier one, whereas the other options are found at their
    // first place. "Ctrl+2  Down" gives two sequences, since empty parts are skipped.
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String(kKeysArgument)))
            request.keys = argument.mid(qsizetype(qstrlen(kKeysArgument))).split(u' ', Qt::SkipEmptyParts);
    return {request, false};
}

QStringList withoutCaptureArguments(const QStringList& arguments) {
    const auto isFlag = [](const QString& argument) {
        return argument == QLatin1String(kForceLightArgument) || argument == QLatin1String(kForceLandscapeArgument) ||
               argument == QLatin1String(kOpenSettingsArgument);
    };
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program name is kept whatever it reads, matching indexOfOption(), which starts at 1.
        if (i == 0) {
            rest.append(argument);
        } else if (argument == QLatin1String(kTagArgument)) {
            ++i;  // the tag, whatever it reads
        } else if (argument == QLatin1String(kTapSegmentedIndexArgument)) {
            if (i + 1 < arguments.size() && !isFlag(arguments.at(i + 1))) ++i;  // its value, read or not
        } else if (!isFlag(argument) && !argument.startsWith(QLatin1String(kKeysArgument))) {
            rest.append(argument);
        }
    }
    return rest;
}

QString captureFolder() { return QDir(paths::documentsFolder()).filePath(QLatin1String(kCaptureFolderName)); }

QString captureFile(const QString& tag) { return QDir(captureFolder()).filePath(tag + QStringLiteral(".png")); }

}  // namespace ts::capture
