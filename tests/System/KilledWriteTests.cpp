#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Notifications/NotificationStateFile.h"
#include "System/Paths/Paths.h"
#include "System/Search/SearchIndex.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>

namespace killed_write_test {

namespace {

struct Writer {
    const char* name;
    QString fileName;
    // One write of the file.
    std::function<bool(const QString& folder, ts::FileProtection&)> write;
};

// The folder's files but its lock files.
QStringList filesOf(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".lock")); });
    return files;
}

}  // namespace

// A write's temporary is its file's name, ".tmp-" and six ASCII letters or digits;
// nothing else is taken for one.
TEST(KilledWrite, TemporariesAreToldByTheirWholeSuffix) {
    const struct {
        const char* name;
        bool temporary;
    } names[] = {
        {"items.json.tmp-Ab3dE9", true},
        {".tmp-000000", true},
        {"x.tmp-zzzzZZ", true},
        {"items.json.tmp-Ab3dE", false},
        {"items.json.tmp-Ab3dE9x", false},
        {"items.json.tmp-Ab_dE9", false},
        {"items.json.tmp-Ab3d\u00e99", false},
        {"items.json-tmp-Ab3dE9", false},
        {"items.json.TMP-Ab3dE9", false},
        {"tmp-Ab3dE9", false},
        {"items.json.tmp-Ab3dE9\n", false},
        {"", false},
    };
    for (const auto& [name, temporary] : names)
        EXPECT_EQ(ts::paths::isAtomicWriteTemporary(QString::fromUtf8(name)), temporary) << name;
}

// Clearing a folder's temporaries (as a store does when it opens its folder) takes what a
// killed write left, but not the temporary of a write still going on, which then lands whole.
TEST(KilledWrite, ClearingLeftoversSparesAWriteGoingOn) {
    const QDir folder(QDir(ts::test::homeFolder()).filePath(QStringLiteral("clearing")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString leftover = folder.filePath(QStringLiteral("old.json.tmp-Ab3dE9"));
    ASSERT_TRUE(ts::test::writeFileBytes(leftover, "left by a killed write"));
    int cleared = -1;
    ts::paths::setAtomicWriteHookForTesting([&](ts::paths::AtomicWriteStep step, const QString&) {
        if (step == ts::paths::AtomicWriteStep::partlyWritten)
            cleared = ts::paths::removeAtomicWriteTemporaries(folder.path());
    });
    const auto unhook = qScopeGuard([] { ts::paths::setAtomicWriteHookForTesting({}); });
    QString error;
    EXPECT_TRUE(ts::paths::writeFileAtomically(folder.filePath(QStringLiteral("items.json")), "whole", &error))
        << error.toStdString();
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(ts::test::readFileBytes(folder.filePath(QStringLiteral("items.json"))), QByteArray("whole"));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{QStringLiteral("items.json")});
}

// A process killed in a write leaves a temporary beside the file; the file's next writer
// clears those of its own file, and nothing else of the folder.
TEST(KilledWrite, TheNextWriterClearsItsFilesTemporaries) {
    const std::vector<Writer> writers{
        {"search index", QStringLiteral("items.json"),
         [](const QString& folder, ts::FileProtection& protection) {
             ts::search::SearchIndex index(QDir(folder).filePath(QStringLiteral("items.json")), &protection);
             ts::search::SearchableItem item;
             item.uniqueIdentifier = QStringLiteral("a");
             item.title = QStringLiteral("Title");
             return index.indexItems({item}) && index.items().size() == 1;
         }},
        {"notification state", QStringLiteral("notifications.json"),
         [](const QString& folder, ts::FileProtection& protection) {
             ts::notifications::NotificationStateFile::UiThreadCallsAllowed allowed;
             ts::notifications::NotificationStateFile file(folder, protection);
             return file.update([](ts::notifications::NotificationState& state) {
                 state.categories.append({QStringLiteral("c"), QString()});
                 return true;
             }) && file.read().categories.size() == 1;
         }},
    };
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString folder = QDir(ts::test::homeFolder()).filePath(w.fileName + QStringLiteral(".d"));
        ASSERT_TRUE(ts::paths::ensurePrivateFolder(folder));
        const QStringList stale{w.fileName + QStringLiteral(".tmp-Ab3dE9"), w.fileName + QStringLiteral(".tmp-000000")};
        const QStringList kept{
            QStringLiteral("other.json.tmp-Ab3dE9"),      // another file's
            w.fileName + QStringLiteral(".tmp-Ab3dE9x"),  // not a temporary's name
            w.fileName + QStringLiteral(".unreadable"),
        };
        for (const QString& name : stale + kept)
            ASSERT_TRUE(ts::test::writeFileBytes(QDir(folder).filePath(name), "left by a killed write"));
        ASSERT_TRUE(w.write(folder, protection));
        QStringList expected = kept + QStringList{w.fileName};
        expected.sort();
        EXPECT_EQ(filesOf(folder), expected);
    }
}

}  // namespace killed_write_test
