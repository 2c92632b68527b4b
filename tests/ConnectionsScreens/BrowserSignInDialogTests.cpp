// The dialog shown while a sign-in waits for the browser.
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "Tessaly/Connections/Screens/BrowserSignInDialog.h"
#include "tests/Support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// Runs a real authorize call while the dialog is open and cancels it with the dialog's own button.
// The click has to travel through the authenticator and end the waiting coroutine with
// authCancelled, and the dialog has to hide itself.
TEST(BrowserSignInDialog, CancelEndsTheWaitingSignIn) {
    QUrl opened;
    OAuthAuthenticator authenticator(nullptr, [&](const QUrl& url) {
        opened = url;
        // Reports the page as opened, so authorize goes on to wait for an answer.
        return true;
    });
    BrowserSignInDialog dialog(authenticator, QStringLiteral("Outlook"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sign in to Outlook"));
    EXPECT_TRUE(dialog.findChild<QLabel*>()->text().contains(QStringLiteral("Finish signing in in your browser")));
    ts::test::saveScreenshot(dialog, QStringLiteral("browser-sign-in"));

    std::optional<ConnectionError> error;
    // The coroutine uses the captures stored in this lambda object, so the lambda is named and
    // outlives the run below.
    const auto run = [&]() -> QCoro::Task<void> {
        OAuthConfig config = OAuthConfig::make(MailProvider::outlook, QStringLiteral("client"));
        try {
            co_await authenticator.authorize(config);
        } catch (const ConnectionError& e) {
            error = e;
        }
    };
    // Queued beforehand, because the run below blocks until the sign-in ends.
    QTimer::singleShot(50, &dialog, [&] { dialog.findChild<QPushButton*>(QStringLiteral("cancelSignIn"))->click(); });
    ts::test::run(run());
    EXPECT_EQ(error, ConnectionError::authCancelled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(opened.toString().startsWith(QStringLiteral("https://login.microsoftonline.com/")));  // never fetched
}
