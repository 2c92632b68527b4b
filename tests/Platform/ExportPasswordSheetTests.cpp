/*
 * Drives the export password sheet through its named controls and checks when saving is allowed,
 * what reaches the keychain and how the sheet closes. Each test starts with an in-memory keychain,
 * so exportPDFPassword() reads back what the sheet stored and one test can make the store fail.
 * Saving finishes asynchronously, so the tests wait for the callback or for the Save button before
 * they look at the outcome.
 */
#include "System/Keychain/Keychain.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/ExportPasswordForm.h"
#include "Tessaly/Platform/Screens/ExportPasswordSheet.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ExportPasswordSheetTest : public testing::Test {
protected:
    void SetUp() override { keychain = ts::Keychain::useInMemoryForTesting(); }
    template <typename T>
    T* control(ExportPasswordSheet& sheet, const char* name) {
        T* found = sheet.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void type(ExportPasswordSheet& sheet, const QString& password, const QString& confirm) {
        for (auto [name, text] : {std::pair("exportPassword", password), std::pair("exportPasswordConfirm", confirm)}) {
            QLineEdit* field = control<QLineEdit>(sheet, name);
            // The insert replaces the selection, so each round starts from its own text alone; an
            // empty string just clears the field.
            field->selectAll();
            field->insert(text);
        }
    }
    std::shared_ptr<ts::MemoryKeychainBackend> keychain;
};

TEST_F(ExportPasswordSheetTest, SaveNeedsSixMatchingCharactersAndMismatchShowsAtOnce) {
    ExportPasswordSheet sheet([] {});
    QPushButton* save = control<QPushButton>(sheet, "exportPasswordSave");
    QLabel* mismatch = control<QLabel>(sheet, "exportPasswordMismatch");
    EXPECT_EQ(mismatch->text(), QStringLiteral("Passwords don't match."));
    // An empty confirmation is not yet a mismatch, while a single wrong "o" already is. The
    // comparison is exact, so case and a trailing space count. "12345" twice matches but is one
    // character short.
    const struct {
        const char* password;
        const char* confirm;
        bool valid;
        bool mismatch;
    } cases[] = {
        {"", "", false, false},
        {"12345", "12345", false, false},
        {"123456", "123456", true, false},
        {"Orchard", "", false, false},
        {"Orchard", "o", false, true},
        {"Orchard", "orchard", false, true},
        {"Orchard ", "Orchard", false, true},
    };
    for (const auto& c : cases) {
        type(sheet, QString::fromUtf8(c.password), QString::fromUtf8(c.confirm));
        EXPECT_EQ(save->isEnabled(), c.valid) << c.password << " / " << c.confirm;
        // The sheet is not shown in this test, so isVisible() would be false for every child;
        // isVisibleTo asks whether the label would show along with the sheet.
        EXPECT_EQ(mismatch->isVisibleTo(&sheet), c.mismatch) << c.password << " / " << c.confirm;
        EXPECT_EQ(ExportPasswordForm::isValid(QString::fromUtf8(c.password), QString::fromUtf8(c.confirm)), c.valid);
    }
    // A picture of the sheet with the mismatch line, in the build's screenshots folder.
    ts::test::saveScreenshot(sheet, QStringLiteral("export-password-mismatch"));
}

TEST_F(ExportPasswordSheetTest, SaveStoresInTheKeyringAndReportsOnceBeforeClosing) {
    int saved = 0;
    bool visibleWhenSaved = false;
    ExportPasswordSheet sheet([&] {
        ++saved;
        // Noted during the callback, because the sheet has closed by the time the wait below ends.
        visibleWhenSaved = sheet.isVisible();
    });
    sheet.show();
    type(sheet, QStringLiteral("Zwölf Äpfel"), QStringLiteral("Zwölf Äpfel"));
    // Return in the second field does the work of the Save button.
    QTest::keyClick(control<QLineEdit>(sheet, "exportPasswordConfirm"), Qt::Key_Return);
    ASSERT_TRUE(ts::test::waitUntil([&] { return saved > 0; }));
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(visibleWhenSaved);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(exportPDFPassword(), QStringLiteral("Zwölf Äpfel"));
}

TEST_F(ExportPasswordSheetTest, CancelAndFailedSaveStoreNothing) {
    int saved = 0;
    {
        ExportPasswordSheet sheet([&] { ++saved; });
        sheet.show();
        type(sheet, QStringLiteral("orchard-key"), QStringLiteral("orchard-key"));
        QTest::mouseClick(control<QPushButton>(sheet, "exportPasswordCancel"), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(exportPDFPassword());

    // Set after the cancelled round was checked, so that check still read a working store.
    keychain->setFailing(true);
    ExportPasswordSheet sheet([&] { ++saved; });
    sheet.show();
    type(sheet, QStringLiteral("orchard-key"), QStringLiteral("orchard-key"));
    QTest::mouseClick(control<QPushButton>(sheet, "exportPasswordSave"), Qt::LeftButton);
    ts::test::drainKeychainThread();
    // The drain lets the keychain thread finish; the sheet still has to receive the refusal, after
    // which Save can be pressed again.
    ASSERT_TRUE(ts::test::waitUntil([&] { return control<QPushButton>(sheet, "exportPasswordSave")->isEnabled(); }));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(control<QLineEdit>(sheet, "exportPassword")->text(), QStringLiteral("orchard-key"));
    EXPECT_EQ(saved, 0);
}

}  // namespace
