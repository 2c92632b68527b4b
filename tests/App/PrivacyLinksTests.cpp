// The privacy centre as the application opens it: its link and settings row, and the
// real actions behind it.
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/LLMUsageTracker.h"
#include "Tessaly/App/Screens/PrivacyLinks.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/Screens/PrivacyCenterView.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

namespace privacy_links_tests {

// Both logs are filled before the button is clicked, so the empty checks at the end show that
// clearing happened and not that the logs were empty from the start.
TEST(PrivacyLinks, clearingTheUsageLogClearsTheEngineLogToo) {
    CorvaneAIUsage& usage = CorvaneAIUsage::shared();
    usage.recordSuccess(CorvaneRoute::provider(CorvaneProvider::openAI), QStringLiteral("gpt"), 120,
                        QStringLiteral("prompt"), QStringLiteral("answer"), std::nullopt);
    ASSERT_FALSE(usage.recent().empty());
    LLMUsageTracker& tracker = LLMUsageTracker::shared();
    tracker.setRecords({LLMUsageRecord{QUuid::createUuid(), QStringLiteral("OpenAI"), QStringLiteral("gpt"), 1, 1, 1,
                                       true, std::nullopt, 0, QDateTime::currentDateTimeUtc()}});
    tracker.save();

    QWidget root;
    PrivacyCenterView* centre = openPrivacyCenter(&root);
    ASSERT_TRUE(centre);
    // Two clicks in a row: the second one works on logs that the first has already emptied, and it
    // must still report success.
    for (int i = 0; i < 2; ++i) centre->findChild<QPushButton*>(QStringLiteral("clearAIUsageLog"))->click();
    EXPECT_EQ(centre->status(), QStringLiteral("AI usage log cleared."));
    EXPECT_TRUE(usage.recent().empty());
    EXPECT_TRUE(usage.stats().empty());
    EXPECT_TRUE(tracker.records().isEmpty());
    ts::Preferences& prefs = ts::Preferences::standard();
    // The stored bytes are compared as well as the records in memory. Clearing has to write "[]"
    // under the key, so merely removing the key would not match.
    EXPECT_EQ(prefs.dataValue(QString::fromLatin1(LLMUsageTracker::kStorageKey)), QByteArray("[]"))
        << "an empty array is stored";
    // The next test counts visible privacy windows among all top-level widgets, so a window left
    // open here could add to its count.
    centre->window()->close();
}

TEST(PrivacyLinks, linksOpenOneWindowEach) {
    QWidget root;
    registerPrivacyLinks(&root);
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://Privacy"))));
    // The two links differ only in the case of the host. A count of 1 below means that both
    // spellings are understood and that the second link reuses the first window.
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://privacy"))));
    int centres = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"PrivacyCenterWindow" && w->isVisible()) ++centres;
    EXPECT_EQ(centres, 1);
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://security"))));
    bool security = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"SecuritySettingsWindow" && w->isVisible() && w->findChild<TSSecuritySettingsView*>())
            security = true;
    EXPECT_TRUE(security);
    // Top-level dialogs outlive this test's `root` unless closed, and other tests also search the
    // application's top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w)) w->close();
}

}  // namespace privacy_links_tests
