// A restored backup replaces the chief of staff's state in every way it loads: at once,
// in the background, and while its first background read is still out.
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Platform/BackupService.h"
#include "tests/ChiefOfStaff/StaffFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace staff_restore_tests {

namespace {

using staff_test::utc;

Proposal proposal(const char* id) {
    return Proposal{QString::fromLatin1(id), StaffAgentID::tasks, QString::fromLatin1(id), QStringLiteral("why"), {}, 2,
                    utc(2024, 5, 6, 8)};
}

QStringList texts(const QList<MemoryFact>& facts) {
    QStringList out;
    for (const MemoryFact& fact : facts) out << fact.text;
    return out;
}

QStringList ids(const QList<Proposal>& proposals) {
    QStringList out;
    for (const Proposal& p : proposals) out << p.id;
    return out;
}

// Restores the key's value as a backup holds it, as the backup screen does.
void restore(design_test::ProtectedStore& s, const QString& folder, const QString& key, const QByteArray& value) {
    const QString support = QDir(ts::test::homeFolder()).filePath(folder);
    const QString documents = QDir(ts::test::homeFolder()).filePath(QStringLiteral("documents"));
    const BackupService::Entry entry{QStringLiteral("support"),
                                     QStringLiteral("SecureData/") + SecureStore::fileName(key), value};
    ASSERT_EQ(BackupService::restore({entry}, support, documents, s.store, s.protection), 1);
    s.store.runReloaders();
}

}  // namespace

TEST(ChiefOfStaffRestore, AReloadAfterARestoreReplacesTheStateInEveryLoadingMode) {
    enum class Mode { atOnce, background, backgroundStillReading };
    for (const Mode mode : {Mode::atOnce, Mode::background, Mode::backgroundStillReading}) {
        SCOPED_TRACE(int(mode));
        // A folder of each case's own: each has a data key of its own.
        const QString folder = QStringLiteral("restore%1").arg(int(mode));
        design_test::ProtectedStore s(folder);
        const QDateTime now = utc(2024, 5, 20, 10);
        QByteArray backup;
        {
            // The backup: one fact, one handled id, one suggestion.
            ChiefOfStaff before(s.store, [&] { return now; });
            before.setProposals({proposal("tasks|backed"), proposal("tasks|old")});
            before.addMemory(QStringLiteral("Backed up fact"), MemoryFact::Kind::other);
            before.dismiss(proposal("tasks|old"));
            backup = *s.store.data(ChiefOfStaff::storeKey);
        }
        const auto changeSince = [&](ChiefOfStaff& chief) {
            chief.addMemory(QStringLiteral("Remembered since"), MemoryFact::Kind::other);
            chief.setProposals({proposal("tasks|current"), proposal("tasks|since")});
            chief.dismiss(proposal("tasks|since"));
        };
        if (mode == Mode::backgroundStillReading) {
            ChiefOfStaff since(s.store, [&] { return now; });
            changeSince(since);
            s.store.flush();
        }

        ChiefOfStaff::setLoadInBackground(mode != Mode::atOnce);
        ChiefOfStaff chief(s.store, [&] { return now; });
        ChiefOfStaff::setLoadInBackground(false);
        if (mode == Mode::backgroundStillReading) {
            // The first read is done on the worker; its result has not arrived yet.
            ts::workerPool().waitForDone();
        } else {
            ASSERT_TRUE(ts::test::waitUntil([&] { return !chief.isLoading(); }));
            changeSince(chief);
        }

        restore(s, folder, ChiefOfStaff::storeKey, backup);
        // Remembered after the restore: stays.
        chief.addMemory(QStringLiteral("Remembered after the restore"), MemoryFact::Kind::other);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !chief.isLoading(); }));

        const QStringList facts{QStringLiteral("Remembered after the restore"), QStringLiteral("Backed up fact")};
        EXPECT_EQ(texts(chief.memory()), facts);
        EXPECT_EQ(chief.handled().keys(), QStringList{QStringLiteral("tasks|old")});
        EXPECT_EQ(ids(chief.proposals()), QStringList{QStringLiteral("tasks|backed")});
        // What the next start reads is the restored state, not a mixture.
        s.store.flush();
        ChiefOfStaff next(s.store, [&] { return now; });
        EXPECT_EQ(texts(next.memory()), facts);
        EXPECT_EQ(next.handled().keys(), QStringList{QStringLiteral("tasks|old")});
        EXPECT_EQ(ids(next.proposals()), QStringList{QStringLiteral("tasks|backed")});
    }
}

}  // namespace staff_restore_tests
