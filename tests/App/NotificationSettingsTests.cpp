/*
 * Checks the notification page's switches as first shown, then flips two and follows the values
 * into the preferences, a second open page and a page built on the reopened file. Pages made
 * without an argument work on the standard preferences, and the first test counts on those holding
 * no keys.
 */
#include "Tessaly/App/Screens/NotificationSettingsSection.h"

#include "System/Preferences/Preferences.h"

#include <QCheckBox>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

// The name must match the check box's object name exactly, or findChild returns null.
QCheckBox* notificationSwitch(QWidget& view, const char* name) {
    return view.findChild<QCheckBox*>(QString::fromLatin1(name));
}

}  // namespace

TEST(NotificationSettingsView, FreshInstallationShowsEverySwitchOnButTheDailyBriefing) {
    NotificationSettingsView view;
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Notifications"));
    const struct {
        const char* name;
        const char* section;
        const char* label;
        bool on;
    } expected[] = {
        {"notifyInterviews", "Career", "Interview Reminders", true},
        {"notifyFollowups", "Career", "Application Follow-ups", true},
        {"notifyMeetings", "Secretary", "Meeting Reminders", true},
        {"notifyDeadlines", "Secretary", "Task Deadlines", true},
        {"notifyDailyBriefing", "Secretary", "Daily Briefing", false},
    };
    const auto boxes = view.findChildren<QCheckBox*>();
    // Stops here on a wrong count, as the loop indexes boxes and expected side by side.
    ASSERT_EQ(boxes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCheckBox* box = boxes[i];
        EXPECT_EQ(box->objectName(), QString::fromLatin1(expected[i].name));  // in the page's order
        EXPECT_EQ(box->text(), QString::fromUtf8(expected[i].label));
        EXPECT_EQ(box->isChecked(), expected[i].on) << expected[i].name;
        auto* section = qobject_cast<QGroupBox*>(box->parentWidget());
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->title(), QString::fromLatin1(expected[i].section));
    }
    EXPECT_TRUE(ts::Preferences::standard().keys().isEmpty());  // showing the page stores nothing
}

TEST(NotificationSettingsView, FlippingASwitchStoresItAtOnceAndSurvivesARestart) {
    auto& prefs = ts::Preferences::standard();
    {
        NotificationSettingsView view;
        // Built before the clicks, so it can show the new values only by following changes, not by
        // reading them at construction.
        NotificationSettingsView other;  // another screen bound to the same keys
        // The two clicks cover both directions: the briefing goes from off to on, meetings from on
        // to off.
        notificationSwitch(view, "notifyDailyBriefing")->click();
        notificationSwitch(view, "notifyMeetings")->click();
        EXPECT_EQ(prefs.boolValue(QStringLiteral("notify_dailybriefing")), true);
        EXPECT_EQ(prefs.boolValue(QStringLiteral("notify_meetings")), false);
        EXPECT_TRUE(notificationSwitch(other, "notifyDailyBriefing")->isChecked());
        EXPECT_FALSE(notificationSwitch(other, "notifyMeetings")->isChecked());
    }
    // A separate object on the same path sees only what has reached the disk, and no save is
    // called in between.
    ts::Preferences reopened(prefs.filePath());  // the file as the next start reads it
    NotificationSettingsView view(reopened);
    EXPECT_TRUE(view.notifyDailyBriefing());
    EXPECT_TRUE(notificationSwitch(view, "notifyDailyBriefing")->isChecked());
    EXPECT_FALSE(notificationSwitch(view, "notifyMeetings")->isChecked());
    EXPECT_TRUE(view.notifyInterviews());
}
