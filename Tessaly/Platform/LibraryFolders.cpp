#include "Tessaly/Platform/LibraryFolders.h"

#include "System/Paths/Paths.h"

#include <QDir>
#include <QFileInfo>

QStringList libraryFolderNames() {
    QStringList names;
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>()) names.append(ts::rawValue(folder));
    return names;
}

QString libraryFolderPath(CorvaneFolder folder) {
    return QDir(ts::paths::documentsFolder()).filePath(ts::rawValue(folder));
}

QString sanitizedFileName(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    QString cleaned = name;
    for (QChar& c : cleaned)
        if (forbidden.contains(c)) c = u'-';
    return cleaned.trimmed();
}

QString uniqueFileURL(const QString& folder, const QString& fileName) {
    ts::paths::ensurePrivateFolder(folder);
    // The extension is what follows the last dot of a name that has more than the dot.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    QString base = sanitizedFileName(hasExtension ? fileName.left(dot) : fileName);
    if (base.isEmpty()) base = QStringLiteral("Document");
    const QString extension = hasExtension ? sanitizedFileName(fileName.mid(dot + 1)) : QString();
    const auto named = [&](const QString& stem) {
        return QDir(folder).filePath(extension.isEmpty() ? stem : stem + u'.' + extension);
    };
    QString candidate = named(base);
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = named(base + u' ' + QString::number(n));
    return candidate;
}
