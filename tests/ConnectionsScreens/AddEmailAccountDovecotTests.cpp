// The add-account sheet against a real Dovecot on 127.0.0.1: a wrong password keeps the
// sheet open with the server's refusal, the right one closes it and the row appears.
#include "System/Health/HealthStore.h"
#include "Tessaly/Connections/IMAPInbox.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Life/HealthDataService.h"
#include "tests/Connections/DovecotFixture.h"
#include "tests/Connections/HubFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

// Adds nothing to the base fixture. It gives these tests their own suite name, while s_port and
// log() come from DovecotFixture.
class AddEmailAccountDovecot : public imap_test::DovecotFixture {};

TEST_F(AddEmailAccountDovecot, WrongPasswordShowsTheErrorThenTheRightOneAddsTheRow) {
    hub_test::HubFixture f;
    ConnectionsHub::MailClients clients = f.clients();
    // The hub calls this with no settings argument, so the lambda supplies the fixture's own. The
    // other clients stay as HubFixture made them.
    clients.fetchIMAPInbox = [](IMAPAccount account, QString password, int limit, QDateTime now) {
        return fetchIMAPInbox(std::move(account), std::move(password), limit, std::move(now),
                              imap_test::trustingSettings());
    };
    ConnectionsHub& hub = f.make(clients);
    ts::Preferences prefs(ts::test::homeFolder() + QStringLiteral("/dovecot-screen.json"));
    HealthDataService health(ts::health::HealthStore::shared(), prefs);
    LifeConnectionsView view(hub, {&f.calendar, &health, nullptr});
    view.show();

    // The sheet may be deleted once it closes. QPointer then turns null, which the wait below and
    // the check after the second attempt both test first.
    QPointer<AddEmailAccountSheet> sheet = view.addEmailAccount();
    sheet->setPort(s_port);
    const auto attempt = [&](const QString& password) {
        sheet->emailField()->setText(imap_test::kUser);
        sheet->hostField()->setText(QStringLiteral("127.0.0.1"));
        sheet->passwordField()->setText(password);
        // A failed ASSERT leaves only this lambda, so the test body would go on to its own checks.
        ASSERT_TRUE(sheet->connectButton()->isEnabled());
        sheet->connectButton()->click();
        EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("connectingSpinner"))->isVisible());
        // Ends when the attempt is over or the sheet is gone, whichever comes first, and gives up
        // after 30 seconds.
        ts::test::waitUntil([&] { return !(sheet && sheet->isConnecting()); }, 30000);
    };

    attempt(QStringLiteral("not-the-password"));
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->error(), IMAPError::authentication().message()) << log().toStdString();
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("sheetError"))->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheetErrorText"))->text(),
              IMAPError::authentication().message());
    EXPECT_TRUE(sheet->connectButton()->isVisible());
    // A refused account must leave no row behind, so the single row counted later can only come
    // from the second attempt.
    EXPECT_EQ(view.imapModel()->rowCount(), 0);
    ts::test::saveScreenshot(*sheet, QStringLiteral("add-email-dovecot-refused"));

    attempt(imap_test::kPassword);
    // Deleted and merely hidden both count as closed.
    EXPECT_TRUE(!sheet || !sheet->isVisible()) << hub.lastError().value_or(QString()).toStdString();
    ASSERT_EQ(view.imapModel()->rowCount(), 1);
    EXPECT_EQ(view.imapModel()->item(0)->text(), imap_test::kUser);
    EXPECT_TRUE(view.imapModel()
                    ->item(0)
                    ->data(connections_ui::SubtitleRole)
                    .toString()
                    .startsWith(QStringLiteral("127.0.0.1 · synced ")));
    // value(0) yields a default account for an empty list, so a missing account fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(hub.imapAccounts().value(0).port, s_port);
}
