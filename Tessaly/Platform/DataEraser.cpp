#include "Tessaly/Platform/DataEraser.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Removes everything inside `folder` (symlinks themselves, never what they point to),
// except the paths in `keep`. A folder that cannot be listed is skipped.
void removeContents(const QString& folder, const QStringList& keep = {}) {
    QDir dir(folder);
    if (!dir.exists()) return;
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (keep.contains(item.absoluteFilePath())) continue;
        if (item.isSymLink() || !item.isDir())
            QFile::remove(item.absoluteFilePath());
        else
            QDir(item.absoluteFilePath()).removeRecursively();
    }
}

}  // namespace

DataEraser& DataEraser::shared() {
    static DataEraser instance;
    return instance;
}

void DataEraser::addStep(const QString& name, std::function<void()> step) {
    std::lock_guard lock(m_mutex);
    m_steps.push_back({name, std::move(step)});
}

QStringList DataEraser::stepNames() const {
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const Step& s : m_steps) names.append(s.name);
    return names;
}

QStringList DataEraser::folders() {
    namespace paths = ts::paths;
    return {paths::dataFolder(), paths::documentsFolder(), paths::cacheFolder(), paths::temporaryFolder(),
            paths::groupContainer()};
}

void DataEraser::eraseAllData(bool rearm) {
    // Read before the preferences go: the services derive from the bundle identifier.
    const QString appService = ts::bundleIdentifier();
    const QString dataKeyService = ts::FileProtection::defaultService();

    // 1-5: the contents of Tessaly's own folders. A folder that sits inside another
    // (the group container in the data folder) is emptied and kept.
    const QStringList all = folders();
    QStringList existing;
    for (const QString& folder : all)
        if (QFileInfo(folder).isDir()) existing.append(QFileInfo(folder).absoluteFilePath());
    for (const QString& folder : existing) removeContents(folder, existing);
    for (const QString& folder : existing) ts::paths::ensurePrivateFolder(folder);

    // 6-7: the standard preferences and every named suite, and whatever else the
    // preference folder holds (copies set aside as unreadable).
    ts::Preferences::flushAll();  // every suite changed in this process has its file
    ts::Preferences& standard = ts::Preferences::standard();
    standard.removeAll();
    const QDir config(ts::paths::configFolder());
    for (const QString& file : config.entryList({QStringLiteral("suite.*.json")}, QDir::Files | QDir::Hidden))
        ts::Preferences::removeSuite(file.mid(6, file.size() - 6 - 5));
    removeContents(config.absolutePath(), {QFileInfo(standard.filePath()).absoluteFilePath()});

    // 8: the Keychain items of the application and the data key of its protected files,
    // on the keychain thread (before any call queued later) when this is the UI thread.
    const auto eraseSecrets = [appService, dataKeyService] {
        ts::Keychain::standard().removeAll(appService);
        ts::Keychain::standard().removeAll(dataKeyService);
        ts::FileProtection::standard().eraseKey();
    };
    if (ts::Keychain::onUiThread())
        ts::KeychainThread::post(eraseSecrets);
    else
        eraseSecrets();

    // 9-10 and any others: the registered steps (notifications, search index).
    std::vector<Step> steps;
    {
        std::lock_guard lock(m_mutex);
        steps = m_steps;
    }
    for (const Step& step : steps) {
        try {
            step.run();
        } catch (...) {
            // best effort: the next step still runs
        }
    }

    if (rearm) standard.set(QString::fromLatin1(kEraseOnNextLaunchKey), true);
}

void eraseAllData(bool rearm) { DataEraser::shared().eraseAllData(rearm); }
