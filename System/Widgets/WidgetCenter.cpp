/*
 * Passes reload requests between processes as small files: one side writes the current time under
 * a widget kind's name, the other reads it back. Both directions check the kind first, because it
 * becomes a file name.
 */
#include "System/Widgets/WidgetCenter.h"

#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace ts {

namespace {

bool isPlainKind(const QString& kind) {
    // The first character must be a letter or digit and a slash never matches, so "../x" is
    // refused and cannot lead out of the reloads folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    return plain.match(kind).hasMatch();
}

QString reloadsFolder() { return QDir(paths::groupContainer()).filePath(QStringLiteral("WidgetReloads")); }

}  // namespace

QString WidgetCenter::applicationGroupIdentifier() {
    const QString configured = qEnvironmentVariable("TESSALY_APP_GROUP");
    return configured.isEmpty() ? QStringLiteral("group.app.tessaly.Tessaly") : configured;
}

std::optional<QString> WidgetCenter::applicationGroupContainer(const QString& groupIdentifier) {
    // Only the configured group has a folder here, so another identifier is turned away before a
    // folder is created.
    if (groupIdentifier != applicationGroupIdentifier()) return std::nullopt;
    const QString folder = paths::groupContainer();
    if (!paths::ensurePrivateFolder(folder)) return std::nullopt;
    return folder;
}

QString WidgetCenter::stampPath(const QString& kind) {
    return QDir(reloadsFolder()).filePath(kind + QStringLiteral(".stamp"));
}

bool WidgetCenter::reloadTimelines(const QString& kind) {
    if (!isPlainKind(kind)) return false;
    const QByteArray stamp = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    return paths::writeFileAtomically(stampPath(kind), stamp);
}

int WidgetCenter::removeTemporariesOfCutWrites() {
    return paths::removeAtomicWriteTemporaries(paths::groupContainer()) +
           paths::removeAtomicWriteTemporaries(reloadsFolder());
}

std::optional<QDateTime> WidgetCenter::lastReload(const QString& kind) {
    if (!isPlainKind(kind)) return std::nullopt;
    QFile file(stampPath(kind));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const qint64 ms = file.readAll().trimmed().toLongLong(&ok);
    // An empty or half-written stamp is no number and reads as no reload.
    if (!ok) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

}  // namespace ts
