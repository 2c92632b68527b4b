// Stored data that cannot be opened: the window's notice says why and what helps, and
// starting afresh keeps the old files beside the data folder and lets the stores save.
#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/Screens/DataNoticeBar.h"
#include "Tessaly/Platform/SealedRecordFile.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using ts::KeyProblem;

TEST(DataNoticeBar, SaysWhyTheDataCannotBeOpenedAndOffersWhatHelps) {
    DataNotices notices;
    QStringList asked;
    // The actions only note that they were called, so the clicks below can be compared as a list,
    // in order.
    DataNoticeBar::Actions actions;
    actions.tryAgain = [&] { asked << QStringLiteral("try"); };
    actions.restoreBackup = [&](QWidget*) { asked << QStringLiteral("restore"); };
    actions.startFresh = [&](QWidget*) { asked << QStringLiteral("fresh"); };
    DataNoticeBar bar(notices, actions);
    bar.resize(900, 120);
    EXPECT_FALSE(bar.isVisible()) << "nothing to tell";

    // Only loading: the key comes by itself.
    notices.setLocked(QStringLiteral("store"), DataNotices::Lock{KeyProblem::loading, QStringLiteral("loading")});
    EXPECT_FALSE(bar.isVisible());

    // says is a part of the expected text; restore and fresh tell which buttons appear beside "try
    // again", which all three problems offer. A locked keyring offers neither, an unusable key a
    // fresh start, and a different key both.
    struct Case {
        KeyProblem problem;
        const char* says;
        bool restore, fresh;
    };
    // otherKey comes last, so the screenshot after the loop shows the bar with all its buttons.
    for (const Case& c : {Case{KeyProblem::keychainLocked, "Unlock the keyring", false, false},
                          Case{KeyProblem::keyUnusable, "missing from your keyring or damaged", false, true},
                          Case{KeyProblem::otherKey, "not the one that protects", true, true}}) {
        SCOPED_TRACE(c.says);
        notices.setLocked(QStringLiteral("store"), DataNotices::Lock{c.problem, QStringLiteral("why")});
        ASSERT_TRUE(bar.isVisible());
        EXPECT_TRUE(bar.lockText()->text().contains(QLatin1String(c.says))) << bar.lockText()->text().toStdString();
        EXPECT_TRUE(bar.lockText()->text().contains(QStringLiteral("changes can't be saved"), Qt::CaseInsensitive));
        EXPECT_TRUE(bar.tryAgainButton()->isVisible());
        EXPECT_EQ(bar.restoreButton()->isVisible(), c.restore);
        EXPECT_EQ(bar.startFreshButton()->isVisible(), c.fresh);
    }
    ts::test::saveScreenshot(bar, QStringLiteral("data-notice-locked"));
    for (QPushButton* b : {bar.tryAgainButton(), bar.restoreButton(), bar.startFreshButton()}) b->click();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("try"), QStringLiteral("restore"), QStringLiteral("fresh")}));

    // nullopt lifts the lock of this store. The calls above used the same name and replaced one
    // another, so lifting it once hides the bar.
    notices.setLocked(QStringLiteral("store"), std::nullopt);
    EXPECT_FALSE(bar.isVisible());
    // Files kept aside are a notice of their own: they show the bar without any lock, until the
    // user dismisses them.
    notices.keptAside(QStringLiteral("secretary_tasks"),
                      QStringLiteral("/data/SecureData/secretary_tasks.json.unreadable"));
    ASSERT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.keptAsideText()->text().contains(
        QStringLiteral("secretary_tasks, kept as /data/SecureData/secretary_tasks.json.unreadable")));
    ts::test::saveScreenshot(bar, QStringLiteral("data-notice-kept-aside"));
    bar.findChild<QPushButton*>(QStringLiteral("dataNotice.dismissKeptAside"))->click();
    EXPECT_FALSE(bar.isVisible());
}

// Settings that cannot be read at a start are kept aside and told as a store's damaged data
// is; a change whose file could not be written is told until dismissed.
TEST(DataNoticeBar, TellsOfDamagedSettingsAndOfChangesThatCouldNotBeWritten) {
    DataNotices& notices = DataNotices::shared();  // the one the settings report to
    // The shared notices outlive a single test. Leftovers of an earlier one would break the count
    // of kept files and keep the bar visible at the end.
    notices.dismissKeptAside();
    notices.dismissNotSaved();
    // No actions are given: this test presses the two dismiss buttons, which do their work without
    // them.
    DataNoticeBar bar(notices, {});
    bar.resize(900, 160);
    const QString file = QDir(ts::paths::configFolder()).filePath(QStringLiteral("preferences.json"));
    ASSERT_TRUE(ts::paths::writeFileAtomically(file, "{\"theme\": "));  // cut short

    // The broken file has to be in place before this, because reading the settings is what finds
    // the damage, keeps the file aside and reports it.
    EXPECT_TRUE(ts::Preferences::standard().keys().isEmpty()) << "every setting back at its default";
    const QList<DataNotices::KeptAside> kept = notices.keptAsideItems();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].store, QStringLiteral("settings"));
    EXPECT_EQ(kept[0].keptAs, file + QStringLiteral(".unreadable"));
    ASSERT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.keptAsideText()->text().contains(QStringLiteral("settings, kept as")))
        << bar.keptAsideText()->text().toStdString();

    notices.writeFailed(QStringLiteral("document drafts"), QStringLiteral("No space left on device"));
    auto* unsaved = bar.findChild<QLabel*>(QStringLiteral("dataNoticeNotSaved"));
    // A label that isn't found must end the test here, before its text is read through a null
    // pointer.
    ASSERT_TRUE(unsaved && unsaved->isVisible());
    // The bar joins the store's name and the reason into one sentence and adds the full stop that
    // the reason lacks.
    EXPECT_EQ(unsaved->text(),
              QStringLiteral("Changes to document drafts could not be saved: No space left on device."));
    ts::test::saveScreenshot(bar, QStringLiteral("data-notice-settings-and-unsaved"));
    // Both notices are shown at the same time and are dismissed one by one; the bar hides when
    // neither is left.
    bar.findChild<QPushButton*>(QStringLiteral("dataNotice.dismissNotSaved"))->click();
    bar.findChild<QPushButton*>(QStringLiteral("dataNotice.dismissKeptAside"))->click();
    EXPECT_FALSE(bar.isVisible());
}

// A setting whose file could not be written is told as the stores' failed writes are, and
// is undone.
TEST(DataNotices, ASettingThatCouldNotBeWrittenIsTold) {
    DataNotices& notices = DataNotices::shared();  // the one the settings report to
    notices.dismissNotSaved();
    const QString file = QDir(ts::test::homeFolder()).filePath(QStringLiteral("blocked/settings.json"));
    ts::Preferences preferences(file);
    // A file can't replace a folder of the same name, so the write fails even for root, whom
    // permission bits would not stop.
    ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file goes
    // set() accepts the change although the file can't be written: the failure comes to light in
    // flush().
    EXPECT_TRUE(preferences.set(QStringLiteral("theme"), QStringLiteral("dark")));
    EXPECT_FALSE(preferences.flush());
    // The change is taken back, so the program doesn't go on with a value that would be gone at
    // the next start.
    EXPECT_FALSE(preferences.contains(QStringLiteral("theme")));
    // The reason after the colon is left open, so the test doesn't depend on its wording.
    EXPECT_TRUE(notices.notSavedText().startsWith(QStringLiteral("Changes to settings could not be saved: ")))
        << notices.notSavedText().toStdString();
    notices.dismissNotSaved();
}

// The keyring holds another key than the one that sealed the data: every key stays
// locked and refuses writes; starting afresh moves the sealed files beside the data
// folder, and the stores reload empty and save again.
TEST(StartFresh, KeepsTheOldFilesBesideTheDataFolderAndTheStoresSaveAgain) {
    const QString home = ts::test::homeFolder();
    const QString data = home + QStringLiteral("/data");
    ts::Preferences preferences(home + QStringLiteral("/config/preferences.json"));
    auto backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain(backend);
    ts::FileProtection::Options options;
    options.record = &preferences;
    // Looks at the folder when it is called, not now, so the answer can change once startFresh has
    // moved the sealed files away. It holds data by reference, which therefore has to outlive
    // protection.
    options.sealedFilesExist = [&] { return ts::FileProtection::folderHoldsSealedFiles(data); };
    ts::FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"), QStringLiteral("data-key"),
                                  options);
    DataNotices notices;
    {
        // This store is gone before the key changes. With the goals file written directly through
        // protection, it leaves two sealed files, the number that outcome->moved must report.
        SecureStore first(data + QStringLiteral("/SecureData"), preferences, protection, [](auto, auto) {});
        first.setData(QByteArray(R"(["old task"])"), QStringLiteral("secretary_tasks"));
        // The record must be on disk before its sealed bytes are read below.
        first.flush();
        ASSERT_TRUE(protection.writeFile(data + QStringLiteral("/Life/goals.json"), "[]"));
    }
    const QString tasks = data + QStringLiteral("/SecureData/secretary_tasks.json");
    QFile before(tasks);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The sealed bytes, not the readable text: they are compared with the kept file after the
    // move, when the key that opens them is gone.
    const QByteArray oldBytes = before.readAll();
    before.close();

    {
        // The test replaces the data key itself, as another program would.
        ts::Keychain::UiThreadCallsAllowed replacing;
        // The new key has the same service and account as the old one, so the keyring looks
        // complete: the files are undamaged, but this key doesn't open them.
        ASSERT_TRUE(keychain.save(protection.service(), QStringLiteral("data-key"), ts::crypto::randomBytes(32)).ok());
    }
    // Drops the key held in memory. Otherwise protection would go on with the old key and the data
    // would still open.
    protection.forgetKey();
    SecureStore store(data + QStringLiteral("/SecureData"), preferences, protection, [](auto, auto) {});
    store.setNotices(notices);
    SealedRecordFile goals(data + QStringLiteral("/Life/goals.json"), protection, QStringLiteral("LifeGoalStore"),
                           TSAppLogger::Category::general, &notices);
    int reloads = 0;
    // The store doesn't know the goals file, so the reloader reads it again. That lifts its lock
    // after the move and also counts the reloads.
    store.registerReloader([&] {
        ++reloads;
        goals.read([](const QByteArray&) { return true; });
    });
    // Reading is what finds the wrong key. Both reads give nullopt, not an empty list, so a caller
    // can tell locked data from none.
    EXPECT_EQ(store.data(QStringLiteral("secretary_tasks")), std::nullopt);
    EXPECT_EQ(goals.read([](const QByteArray&) { return true; }), std::nullopt);
    ASSERT_TRUE(notices.lock());
    EXPECT_EQ(notices.lock()->problem, KeyProblem::otherKey);
    EXPECT_FALSE(store.setData(QByteArray("[]"), QStringLiteral("secretary_tasks")));
    EXPECT_FALSE(goals.write(QByteArray("[]")));
    // One refusal by the store and one by the goals file. A write let through here would replace
    // old data that its own key could still open.
    EXPECT_EQ(notices.refusedWrites(), 2u);

    std::optional<ts::data::StartFreshOutcome> outcome;
    ts::data::startFresh(store, protection, data, [&](ts::data::StartFreshOutcome o) { outcome = o; });
    // The outcome arrives in a callback and the reload is counted separately, so the test waits
    // for both.
    ASSERT_TRUE(ts::test::waitUntil([&] { return outcome.has_value() && reloads == 1; }));
    ASSERT_TRUE(outcome->ok) << outcome->error.toStdString();
    EXPECT_EQ(outcome->moved, 2);
    // The name begins with the data folder's own path, so the kept files lie beside that folder
    // and not in it, with their subfolders as before.
    EXPECT_TRUE(outcome->keptFolder.startsWith(data + QStringLiteral(".kept-"))) << outcome->keptFolder.toStdString();
    QFile kept(outcome->keptFolder + QStringLiteral("/SecureData/secretary_tasks.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), oldBytes) << "kept byte for byte";
    EXPECT_TRUE(QFile::exists(outcome->keptFolder + QStringLiteral("/Life/goals.json")));
    EXPECT_FALSE(QFile::exists(tasks));

    // Both the store and the goals file have to be free again: a lock left by either would still
    // show here.
    EXPECT_FALSE(notices.lock());
    EXPECT_TRUE(store.setData(QByteArray(R"(["new task"])"), QStringLiteral("secretary_tasks")));
    EXPECT_TRUE(goals.write(QByteArray(R"(["new goal"])")));
    store.flush();
    // The key must now come from the keychain again. This shows that the new data was sealed with
    // the key stored there, not with one that lived in memory alone.
    protection.forgetKey();  // a new start
    EXPECT_EQ(protection.readFile(tasks).data, QByteArray(R"(["new task"])"));
}

}  // namespace
