// The add-account sheet: the provider guess, the Outlook section, the Connect rule and
// what the sheet hands to the hub.
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "tests/ConnectionsScreens/ScreenHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hub_test;
using namespace connections_test;

namespace {

void type(QLineEdit* field, const QString& text) {
    field->clear();
    for (QChar c : text) field->setText(field->text() + c);
}

// Picks a provider as a user would. setCurrentIndex alone emits only the index change; QComboBox
// keeps activated for user interaction, so it is emitted by hand to mark the choice as deliberate.
void choose(AddEmailAccountSheet& sheet, IMAPPreset preset) {
    QComboBox* picker = sheet.providerPicker();
    const int row = picker->findData(int(preset));
    picker->setCurrentIndex(row);
    Q_EMIT picker->activated(row);
}

}  // namespace

// Runs once with a Google client ID and once without. Only the Google button may differ between
// the two; Gmail, its password help and the disabled Connect button are the same.
TEST(AddEmailAccountSheet, AFreshSheet) {
    for (bool googleID : {true, false}) {
        HubFixture f;
        f.make(withClientIDs(f, googleID ? std::optional<QString>("g") : std::nullopt, std::nullopt));
        AddEmailAccountSheet sheet(*f.hub);
        EXPECT_EQ(sheet.preset(), IMAPPreset::gmail);
        EXPECT_EQ(sheet.providerPicker()->currentText(), "Gmail");
        EXPECT_TRUE(shown(sheet.passwordSection()));
        EXPECT_FALSE(shown(sheet.outlookSection()));
        EXPECT_TRUE(sheet.findChild<QLabel*>("passwordHelp")->text().startsWith("Turn on 2-Step Verification"));
        EXPECT_TRUE(shown(sheet.findChild<QPushButton*>("helpLinkButton")));
        EXPECT_EQ(shown(sheet.findChild<QPushButton*>("googleSignInButton")), googleID);
        EXPECT_FALSE(shown(sheet.hostField()));
        EXPECT_FALSE(sheet.connectButton()->isEnabled());
        EXPECT_TRUE(sheet.connectButton()->isDefault());
    }
}

TEST(AddEmailAccountSheet, TheAddressGuessesTheProvider) {
    HubFixture f;
    f.make();
    AddEmailAccountSheet sheet(*f.hub);
    // One sheet takes the cases in this order, so each guess must also undo the one before it:
    // iCloud gives way to other, and other to Gmail. An unfinished domain such as "me@gm" and a
    // text with no at sign both fall to other, and upper case makes no difference.
    struct Case {
        const char* address;
        IMAPPreset preset;
    } cases[] = {
        {"me@icloud.com", IMAPPreset::icloud}, {"me@company.example", IMAPPreset::other},
        {"me@gm", IMAPPreset::other},          {"me@gmail.com", IMAPPreset::gmail},
        {"ME@YAHOO.CO.UK", IMAPPreset::yahoo}, {"no-at-sign", IMAPPreset::other},
    };
    for (const Case& c : cases) {
        type(sheet.emailField(), c.address);
        EXPECT_EQ(sheet.preset(), c.preset) << c.address;
        // The host field belongs to other alone, since the named providers bring their own server.
        EXPECT_EQ(shown(sheet.hostField()), c.preset == IMAPPreset::other) << c.address;
        EXPECT_EQ(sheet.providerPicker()->currentData().toInt(), int(c.preset)) << c.address;
    }
    // A provider chosen by hand holds until the address is edited again.
    type(sheet.emailField(), "me@company.example");
    // The domain still says other here, so Fastmail can only stay because the choice by hand
    // outranks the guess.
    choose(sheet, IMAPPreset::fastmail);
    EXPECT_EQ(sheet.preset(), IMAPPreset::fastmail);
    EXPECT_FALSE(shown(sheet.hostField()));
    EXPECT_TRUE(sheet.findChild<QLabel*>("passwordHelp")->text().startsWith("Settings › Privacy & Security"));
    // Dropping one letter is enough of an edit. The guess runs again and replaces Fastmail with
    // other, which brings the host field back and has no help link.
    sheet.emailField()->setText("me@company.exampl");
    EXPECT_EQ(sheet.preset(), IMAPPreset::other);
    EXPECT_TRUE(shown(sheet.hostField()));
    EXPECT_FALSE(shown(sheet.findChild<QPushButton*>("helpLinkButton")));
}

// Covers the addresses that cannot use a password here, with and without a Microsoft client ID.
// The ID decides only whether the section offers the sign-in button or the calendar hint.
TEST(AddEmailAccountSheet, MicrosoftConsumerAddressesTakeTheOutlookSection) {
    for (bool microsoftID : {true, false}) {
        HubFixture f;
        f.make(withClientIDs(f, std::nullopt, microsoftID ? std::optional<QString>("m") : std::nullopt));
        AddEmailAccountSheet sheet(*f.hub);
        // Filled in first, so that a disabled Connect button below is due to the address and not
        // to an empty password.
        sheet.passwordField()->setText("app password");
        for (const char* address : {"me@outlook.com", "Me@HotMail.com", "me@LIVE.com", "me@msn.com", "me@outlook.de",
                                    "me@hotmail.co.uk", "me@live.fr"}) {
            type(sheet.emailField(), address);
            EXPECT_TRUE(shown(sheet.outlookSection())) << address;
            EXPECT_FALSE(shown(sheet.passwordSection())) << address;
            EXPECT_FALSE(sheet.connectButton()->isEnabled()) << address;
            // The Outlook section is no preset of its own: the preset stays other, so code that
            // looks at the preset alone cannot tell these addresses apart.
            EXPECT_EQ(sheet.preset(), IMAPPreset::other) << address;
            EXPECT_EQ(shown(sheet.findChild<QPushButton*>("microsoftSignInButton")), microsoftID);
            EXPECT_EQ(shown(sheet.findChild<QLabel*>("outlookCalendarHint")), !microsoftID);
        }
        // A company domain served by Microsoft is an ordinary IMAP address.
        for (const char* address : {"me@corp-outlook.com", "me@outlookish.example", "me@mail.hotmail.com"}) {
            // Each address defeats a looser match: "corp-outlook.com" ends in a consumer domain,
            // "outlookish.example" starts with a consumer name, and "mail.hotmail.com" is a
            // subdomain. They follow the consumer addresses on the same sheet, so the password
            // section also has to come back.
            type(sheet.emailField(), address);
            EXPECT_FALSE(shown(sheet.outlookSection())) << address;
            EXPECT_TRUE(shown(sheet.passwordSection())) << address;
        }
    }
}

// Calls the static rule directly, without a sheet. It looks at the raw texts: three spaces count
// as a password or as a host, and only an empty text is missing. An address needs its at sign, a
// host is required only for other, and a consumer Outlook address is refused even when all the
// rest is filled in.
TEST(AddEmailAccountSheet, ConnectRuleOnTheTextsAsTyped) {
    struct Case {
        const char* email;
        const char* password;
        IMAPPreset preset;
        const char* host;
        bool enabled;
    } cases[] = {
        {"me@example.test", "pw", IMAPPreset::gmail, "", true},
        {"me@example.test", "   ", IMAPPreset::gmail, "", true},
        {"me@example.test", "pw", IMAPPreset::other, "   ", true},
        {"me@example.test", "pw", IMAPPreset::other, "", false},
        {"me@example.test", "", IMAPPreset::gmail, "", false},
        {"me.example.test", "pw", IMAPPreset::gmail, "", false},
        {"me@outlook.com", "pw", IMAPPreset::other, "imap.example.test", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddEmailAccountSheet::canConnect(c.email, c.password, c.preset, c.host), c.enabled)
            << c.email << "|" << c.password << "|" << c.host;
}

TEST(AddEmailAccountSheet, TheServerGoesOnlyWithOtherAndThePortAlways) {
    HubFixture f;
    f.make();
    QList<IMAPAccount> asked;
    // Records the account the hub asks for, then answers with an empty inbox, which counts as a
    // successful connection.
    f.script.imap["me@example.test"] = [&](const IMAPAccount& account, const QString&) {
        asked << account;
        return QList<EmailMessage>{};
    };
    {
        AddEmailAccountSheet sheet(*f.hub);
        type(sheet.emailField(), "me@example.test");
        sheet.hostField()->setText("imap.example.test");
        // The host was typed while the guess was other. Choosing Gmail hides the field, and the
        // recorded host must then be Gmail's and not the text typed earlier.
        choose(sheet, IMAPPreset::gmail);
        EXPECT_FALSE(shown(sheet.hostField()));
        sheet.passwordField()->setText("pw");
        sheet.show();
        sheet.connectAccount();
        // Success closes the sheet by itself, so its visibility marks the end of the attempt.
        ts::test::waitUntil([&] { return !sheet.isVisible(); }, 30000);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    {
        AddEmailAccountSheet sheet(*f.hub);
        type(sheet.emailField(), "me@example.test");
        // The preset stays other as guessed, so this host is used. Its outer spaces must be gone
        // by the time the account reaches the fetch.
        sheet.hostField()->setText(" imap.example.test ");
        sheet.passwordField()->setText("pw");
        sheet.connectAccount();
        // This sheet was never shown, so visibility says nothing and the wait looks at
        // isConnecting instead.
        ts::test::waitUntil([&] { return !sheet.isConnecting(); }, 30000);
    }
    // Stops the test before the indexing below if either attempt never reached the fetch. The
    // second one uses an address that the first has already connected.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].host, "imap.gmail.com");
    EXPECT_EQ(asked[0].preset, IMAPPreset::gmail);
    EXPECT_EQ(asked[1].host, "imap.example.test");
    // Neither sheet had its port set, so both accounts carry the default.
    EXPECT_EQ(asked[0].port, 993);
    EXPECT_EQ(asked[1].port, 993);
}

// Follows a refusal that comes from the hub itself: the spaces satisfy the sheet's Connect rule,
// but the hub finds nothing left of them. The sheet has to end the attempt, show the hub's text
// and offer Connect again.
TEST(AddEmailAccountSheet, AFailedAttemptShowsTheHubsMessageAndStaysOpen) {
    HubFixture f;
    f.make();
    AddEmailAccountSheet sheet(*f.hub);
    // Shown before the attempt, as a hidden sheet would make the later visibility checks
    // meaningless.
    sheet.show();
    type(sheet.emailField(), "me@gmail.com");
    sheet.passwordField()->setText("    ");  // enabled, refused by the hub after its clean-up
    ASSERT_TRUE(sheet.connectButton()->isEnabled());
    sheet.connectAccount();
    ts::test::waitUntil([&] { return !sheet.isConnecting(); }, 30000);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.error(), ConnectionsHub::kIncompleteIMAPText);
    EXPECT_TRUE(shown(sheet.findChild<QWidget*>("sheetError")));
    EXPECT_EQ(sheet.findChild<QLabel*>("sheetErrorText")->text(), ConnectionsHub::kIncompleteIMAPText);
    EXPECT_TRUE(shown(sheet.connectButton()));
    // Editing keeps the message; Cancel closes.
    sheet.passwordField()->setText("pw");
    EXPECT_TRUE(shown(sheet.findChild<QWidget*>("sheetError")));
    sheet.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_FALSE(sheet.isVisible());
}

// Cancel during an attempt stops it: the sheet closes at once, the hub is free, and the
// fetch's late failure reaches neither the hub's message nor its accounts.
TEST(AddEmailAccountSheet, CancelStopsTheAttempt) {
    HubFixture f;
    f.make();
    // Holds the scripted fetch back until the test starts this timer, which happens only after
    // Cancel. With an interval of 0 it then fires on the next pass of the event loop.
    QTimer gate;
    gate.setSingleShot(true);
    gate.setInterval(0);
    f.script.gate = &gate;
    AddEmailAccountSheet sheet(*f.hub);
    sheet.show();
    type(sheet.emailField(), "me@example.test");  // nothing scripted: the server refuses
    choose(sheet, IMAPPreset::other);
    sheet.hostField()->setText("imap.example.test");
    sheet.passwordField()->setText("pw");
    sheet.connectAccount();
    ASSERT_TRUE(sheet.isConnecting());
    // Waits until the fetch has really been called, so that Cancel meets an attempt under way and
    // not one still about to start.
    ASSERT_TRUE(ts::test::waitUntil([&] { return f.script.calls.contains("me@example.test"); }));
    EXPECT_TRUE(f.hub->isBusy());
    sheet.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_FALSE(sheet.isConnecting());
    // The gate is still closed at this point, so the hub can only be free because the attempt was
    // stopped, not because the fetch ended.
    EXPECT_TRUE(ts::test::waitUntil([&] { return !f.hub->isBusy(); }));
    gate.start();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !gate.isActive(); }));
    // Gives whatever the released fetch has queued a chance to run. Without this the checks below
    // could pass simply because its failure had not arrived yet.
    QCoreApplication::processEvents();
    // The streamed message is evaluated only when the check fails, and then lastError holds a
    // value to dereference.
    EXPECT_FALSE(f.hub->lastError()) << f.hub->lastError()->toStdString();
    EXPECT_TRUE(f.hub->imapAccounts().isEmpty());
    EXPECT_FALSE(sheet.error());
    // The gate is destroyed before the fixture, which was declared first, so the script must not
    // keep its address.
    f.script.gate = nullptr;
}

TEST(AddEmailAccountSheet, SignInClosesOnceTheProviderIsConnected) {
    HubFixture f;
    f.make(withClientIDs(f, QStringLiteral("g"), std::nullopt));
    {  // Cancelled in the browser: stays open with no message.
        AddEmailAccountSheet sheet(*f.hub);
        sheet.show();
        // No authorize step is scripted yet, and the sign-in then ends like one the user
        // cancelled.
        sheet.signIn(MailProvider::gmail);
        ts::test::waitUntil([&] { return !f.hub->isBusy(); });
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_FALSE(sheet.error());
        EXPECT_FALSE(f.hub->lastError());
    }
    {
        // Set only after the first block, so the same hub now gets a token and an empty Gmail
        // inbox, and the second sign-in succeeds.
        f.script.authorize = [&] { return f.token(3600); };
        f.script.api[MailProvider::gmail] = [] { return MailAPIInbox{}; };
        AddEmailAccountSheet sheet(*f.hub);
        sheet.show();
        // Goes through the button this time, which also proves that it is wired to the sign-in.
        sheet.findChild<QPushButton*>("googleSignInButton")->click();
        ts::test::waitUntil([&] { return !sheet.isVisible(); }, 30000);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_TRUE(f.hub->mailAccounts().contains(MailProvider::gmail));
    }
}

// Another server's refusal is shown beside its host field; then, with no Microsoft sign-in set up, a
// Hotmail address shows only the calendar hint where the password was.
TEST(AddEmailAccountSheet, AnOtherServersErrorThenHotmailWithoutAMicrosoftSignIn) {
    HubFixture f;
    f.make(withClientIDs(f, QStringLiteral("g"), std::nullopt));
    AddEmailAccountSheet sheet(*f.hub);
    sheet.show();
    type(sheet.emailField(), "me@company.example");
    sheet.hostField()->setText("imap.company.example");
    // Four spaces pass the Connect rule and are refused by the hub, so no server answer has to be
    // scripted.
    sheet.passwordField()->setText("    ");
    sheet.connectAccount();
    ts::test::waitUntil([&] { return !sheet.isConnecting(); }, 30000);
    EXPECT_EQ(sheet.preset(), IMAPPreset::other);
    EXPECT_TRUE(shown(sheet.hostField()));
    EXPECT_EQ(sheet.findChild<QLabel*>("sheetErrorText")->text(), ConnectionsHub::kIncompleteIMAPText);
    EXPECT_TRUE(shown(sheet.findChild<QWidget*>("sheetError")));
    ts::test::saveScreenshot(sheet, QStringLiteral("add-email-sheet-error"));
    // Typed over the failed attempt on the same sheet, so the sections have to change even though
    // an error was on show.
    type(sheet.emailField(), "me@hotmail.com");
    EXPECT_TRUE(shown(sheet.outlookSection()));
    EXPECT_FALSE(shown(sheet.passwordSection()));
    EXPECT_FALSE(shown(sheet.findChild<QPushButton*>("microsoftSignInButton")));
    EXPECT_TRUE(shown(sheet.findChild<QLabel*>("outlookCalendarHint")));
    ts::test::saveScreenshot(sheet, QStringLiteral("add-email-sheet-outlook"));
}
