// The backup and restore screen, driven through its named controls, with file
// dialogs that answer at once.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/BackupRestoreModel.h"
#include "Tessaly/Platform/Screens/BackupRestoreView.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using ts::test::homeFolder;

// Answers the exporter with `exportPath` and the importer with `backupFile`; an empty
// path stands for a cancelled dialog.
class ScriptedPicker : public BackupFilePicker {
public:
    // The count goes up before the path is checked, so a cancelled dialog still counts as shown.
    // Not calling `chosen` is how a cancel looks to the screen. When there is a path, `chosen`
    // runs before this method returns, so no dialog has to be waited for.
    void chooseExportLocation(QWidget*, const QString& suggestedName, Chosen chosen) override {
        ++exporterShown;
        suggested = suggestedName;
        if (!exportPath.isEmpty()) chosen(exportPath);
    }
    void chooseBackupFile(QWidget*, Chosen chosen) override {
        if (!backupFile.isEmpty()) chosen(backupFile);
    }
    QString exportPath;
    QString backupFile;
    QString suggested;
    int exporterShown = 0;
};

// One computer: its own folders, preferences, keyring, store and screen.
struct Machine {
    // Members are initialised in the order they are declared: `root` comes first because the other
    // paths are built from it, then come the services the store needs, and `view` is last because
    // its model takes the roots, store and protection. Destruction runs the other way, so the
    // screen goes before the services it was given.
    explicit Machine(const QString& name)
        : root(QDir(homeFolder()).filePath(name)),
          roots{root + QStringLiteral("/data"), root + QStringLiteral("/Documents/Tessaly")},
          preferences(root + QStringLiteral("/config/preferences.json")),
          keychain(std::make_shared<ts::MemoryKeychainBackend>()),
          protection(keychain, QStringLiteral("app.test.dataprotection")),
          store(roots.support + QStringLiteral("/SecureData"), preferences, protection, [](auto, auto) {}),
          picker(std::make_shared<ScriptedPicker>()),
          view(new BackupRestoreModel(roots, store, protection), picker) {
        view.resize(560, 720);
    }
    // Looks a child up by both type and object name. `ASSERT_TRUE` can't be used in a function
    // that returns a value, so an unknown name is recorded as a failure here and null is returned.
    template <typename T>
    T* control(const char* name) {
        T* found = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Replaces the whole text, because `insert` first deletes the selection. An empty `text`
    // therefore clears the field.
    void type(const char* field, const QString& text) {
        QLineEdit* edit = control<QLineEdit>(field);
        edit->selectAll();
        edit->insert(text);  // as typed or pasted (key clicks know no text beyond ASCII)
    }
    // Text left in a hidden message box counts as no message. `isVisibleTo(&view)` is used because
    // the tests never show the window: `isVisible` would then be false for every control, while
    // this asks whether the control would appear if the view did.
    QString message() {
        return control<QFrame>("backupMessage")->isVisibleTo(&view) ? control<QLabel>("backupMessage")->text()
                                                                    : QString();
    }
    bool restoreControlsShown() {
        return control<QLineEdit>("restorePassword")->isVisibleTo(&view) &&
               control<QPushButton>("restoreButton")->isVisibleTo(&view);
    }

    QString root;
    BackupService::Roots roots;
    ts::Preferences preferences;
    ts::Keychain keychain;
    ts::FileProtection protection;
    SecureStore store;
    std::shared_ptr<ScriptedPicker> picker;
    BackupRestoreView view;
};

// Lies outside both machines' roots, since it is the one file carried from one to the other.
QString backupPath() { return QDir(homeFolder()).filePath(QStringLiteral("Drive/Tessaly Backup.tessalybackup")); }

// Seven family emoji, each of seven code points (escaped: the formatter splits a joined emoji).
#define FAMILY "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"
// Seven times four emoji and three joiners is 49 code points, or 77 UTF-16 units, yet a reader
// sees seven characters.
constexpr char sevenFamilies[] = FAMILY FAMILY FAMILY FAMILY FAMILY FAMILY FAMILY;
#undef FAMILY

TEST(BackupRestoreView, BackUpNowNeedsEightCharactersTypedTwice) {
    Machine machine(QStringLiteral("a"));
    QPushButton* backUp = machine.control<QPushButton>("backUpNow");
    // The limit is tested at seven and eight characters, then with confirmations that differ in
    // the last digit or only in case. The emoji row would pass if the rule used `QString::size()`,
    // which gives 77, so it pins counting by visible character.
    const struct {
        const char* password;
        const char* confirm;
        bool enabled;
    } cases[] = {
        {"", "", false},
        {"1234567", "1234567", false},
        {"12345678", "12345679", false},
        {"Orchard!", "orchard!", false},
        {"12345678", "12345678", true},
        {sevenFamilies, sevenFamilies, false},  // seven characters, many code points
    };
    for (const auto& c : cases) {
        machine.type("backupPassword", QString::fromUtf8(c.password));
        machine.type("backupConfirm", QString::fromUtf8(c.confirm));
        // The fields keep their text from one row to the next, so the button is checked only after
        // both have been retyped.
        EXPECT_EQ(backUp->isEnabled(), c.enabled) << c.password << " / " << c.confirm;
    }
}

TEST(BackupRestoreView, NothingToBackUpSaysSoAndShowsNoExporter) {
    Machine machine(QStringLiteral("a"));
    machine.type("backupPassword", QStringLiteral("correct horse"));
    machine.type("backupConfirm", QStringLiteral("correct horse"));
    QTest::mouseClick(machine.control<QPushButton>("backUpNow"), Qt::LeftButton);
    // The click returns while the backup is still being built. This check and the next must run
    // before `waitUntil` lets events through, or the work could already be over.
    EXPECT_FALSE(machine.control<QPushButton>("backUpNow")->isEnabled());  // while it is being built
    EXPECT_TRUE(machine.control<QFrame>("encryptingOverlay")->isVisibleTo(&machine.view));
    ts::test::saveScreenshot(machine.view, QStringLiteral("backup-encrypting"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !machine.view.model()->working(); }, 60000));
    EXPECT_EQ(machine.message(), QStringLiteral("There's nothing to back up yet."));
    // Zero means that the exporter was never asked for, not that it was cancelled.
    EXPECT_EQ(machine.picker->exporterShown, 0);
    EXPECT_FALSE(machine.control<QFrame>("encryptingOverlay")->isVisibleTo(&machine.view));
    EXPECT_TRUE(machine.control<QPushButton>("backUpNow")->isEnabled());
}

// Follows one task through a failed save, a good save, a wrong password and a good restore. The
// steps share state: the second save relies on the passwords that the first one left in the
// fields.
TEST(BackupRestoreView, TaskWrittenBeforeComesBackOnAFreshMachine) {
    Machine before(QStringLiteral("before"));
    SecretaryManager secretary(before.store);
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("Prune the apple trees");
    task.createdAt = QDateTime::currentDateTimeUtc();
    secretary.addTask(task);

    before.type("backupPassword", QStringLiteral("correct horse"));
    before.type("backupConfirm", QStringLiteral("correct horse"));
    // A place that cannot be written: the reason shows and the passwords stay.
    const QString blocker = QDir(homeFolder()).filePath(QStringLiteral("blocker"));
    // A plain file stands where the target's parent folder should be, so the save fails whatever
    // permissions the test runs with.
    ASSERT_TRUE(ts::paths::writeFileAtomically(blocker, "a file, not a folder"));
    before.picker->exportPath = blocker + QStringLiteral("/backup.tessalybackup");
    QTest::mouseClick(before.control<QPushButton>("backUpNow"), Qt::LeftButton);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !before.message().isEmpty(); }, 60000));
    EXPECT_TRUE(before.message().startsWith(QStringLiteral("Couldn't save the backup")))
        << before.message().toStdString();
    // The text must survive the failure, because the next click on the button comes without typing
    // it again.
    EXPECT_EQ(before.control<QLineEdit>("backupConfirm")->text(), QStringLiteral("correct horse"));

    before.picker->exportPath = backupPath();
    QTest::mouseClick(before.control<QPushButton>("backUpNow"), Qt::LeftButton);
    // Waits for this exact text, since the message from the failed attempt may still be showing
    // and would satisfy a check for any message.
    ASSERT_TRUE(ts::test::waitUntil([&] { return before.message() == BackupRestoreModel::savedMessage; }, 60000));
    EXPECT_EQ(before.message(), BackupRestoreModel::savedMessage);
    EXPECT_TRUE(before.picker->suggested.endsWith(QStringLiteral(".tessalybackup")));
    EXPECT_TRUE(before.control<QLineEdit>("backupPassword")->text().isEmpty());
    EXPECT_TRUE(before.control<QLineEdit>("backupConfirm")->text().isEmpty());
    ASSERT_TRUE(QFileInfo::exists(backupPath()));

    // This machine has its own keychain and folders, so the task can reach it only through the
    // backup file and its password.
    Machine after(QStringLiteral("after"));
    // Opened before the restore on purpose: the last checks need a manager that had already read
    // an empty store.
    SecretaryManager fresh(after.store);
    ASSERT_TRUE(fresh.tasks().isEmpty());
    EXPECT_FALSE(after.restoreControlsShown());
    after.picker->backupFile = backupPath();
    QTest::mouseClick(after.control<QPushButton>("restoreFromBackup"), Qt::LeftButton);
    ASSERT_TRUE(after.restoreControlsShown());
    EXPECT_FALSE(after.control<QPushButton>("restoreButton")->isEnabled());  // no password yet

    // One character short, but with 12 characters still over the limit for new passwords, so the
    // refusal comes from the file and not from a length rule. Restoring ends within the click,
    // which is why no wait follows.
    after.type("restorePassword", QStringLiteral("correct hors"));
    QTest::mouseClick(after.control<QPushButton>("restoreButton"), Qt::LeftButton);
    EXPECT_EQ(after.message(), QStringLiteral("That password doesn't open this backup."));
    ts::test::saveScreenshot(after.view, QStringLiteral("backup-wrong-password"));
    // The picked file is kept after a wrong password, so the user can try again without choosing
    // it anew.
    EXPECT_TRUE(after.restoreControlsShown());
    EXPECT_TRUE(fresh.tasks().isEmpty());

    after.type("restorePassword", QStringLiteral("correct horse"));
    QTest::mouseClick(after.control<QPushButton>("restoreButton"), Qt::LeftButton);
    EXPECT_TRUE(after.message().startsWith(QStringLiteral("Restored "))) << after.message().toStdString();
    EXPECT_FALSE(after.restoreControlsShown());
    EXPECT_TRUE(after.control<QLineEdit>("restorePassword")->text().isEmpty());
    // The store's reloaders ran: the manager that was already open shows the task.
    ASSERT_EQ(fresh.tasks().size(), 1);
    EXPECT_EQ(fresh.tasks().first().title, QStringLiteral("Prune the apple trees"));
}

TEST(BackupRestoreView, PickedFilesThatCannotBeReadOrAreNoBackup) {
    Machine machine(QStringLiteral("a"));
    // A cancelled picker changes nothing.
    QTest::mouseClick(machine.control<QPushButton>("restoreFromBackup"), Qt::LeftButton);
    EXPECT_FALSE(machine.restoreControlsShown());
    EXPECT_TRUE(machine.message().isEmpty());

    // A file that can't be read is refused as soon as it is picked, before any password is asked
    // for.
    machine.picker->backupFile = QDir(homeFolder()).filePath(QStringLiteral("missing.tessalybackup"));
    QTest::mouseClick(machine.control<QPushButton>("restoreFromBackup"), Qt::LeftButton);
    EXPECT_EQ(machine.message(), BackupRestoreModel::unreadableFileMessage);
    EXPECT_FALSE(machine.restoreControlsShown());

    machine.picker->backupFile = QDir(homeFolder()).filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(ts::paths::writeFileAtomically(machine.picker->backupFile, "just some notes, not a backup"));
    QTest::mouseClick(machine.control<QPushButton>("restoreFromBackup"), Qt::LeftButton);
    // Picking checks only that the file can be read, so these notes get through and the earlier
    // error is cleared. That they are no backup comes out when a restore is tried.
    EXPECT_TRUE(machine.message().isEmpty());
    machine.type("restorePassword", QStringLiteral("anything"));
    // Return in the password field must do the same as the restore button.
    QTest::keyClick(machine.control<QLineEdit>("restorePassword"), Qt::Key_Return);
    EXPECT_EQ(machine.message(), QStringLiteral("This file isn't a Tessaly backup."));
    EXPECT_TRUE(machine.restoreControlsShown());
}

// Only 1 takes the singular; 0 takes the plural like 12.
TEST(BackupRestoreView, RestoredCountTakesItemOrItems) {
    EXPECT_TRUE(BackupRestoreModel::restoredMessage(1).startsWith(QStringLiteral("Restored 1 item. Quit and reopen")));
    EXPECT_TRUE(BackupRestoreModel::restoredMessage(0).startsWith(QStringLiteral("Restored 0 items. ")));
    EXPECT_TRUE(BackupRestoreModel::restoredMessage(12).startsWith(QStringLiteral("Restored 12 items. ")));
}

}  // namespace
