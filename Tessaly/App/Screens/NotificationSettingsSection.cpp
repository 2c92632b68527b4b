/*
 * Builds a settings page of check boxes from static field records and keeps it in step with a
 * preference store. Flipping a box writes to the store at once, and the store's changed signal
 * brings writes made elsewhere back into the box. The boxes and the public getters read through
 * the same value(), so a key that was never written gives its default to both. The store is held
 * by reference and must outlive the page.
 */
#include "Tessaly/App/Screens/NotificationSettingsSection.h"

#include "System/Preferences/Preferences.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// The second string is the key in the store. Renaming it would leave a saved choice behind, and
// the switch would fall back to its default.
const NotificationSettingsView::Field NotificationSettingsView::kInterviews{"notifyInterviews", "notify_interviews",
                                                                            true, "Interview Reminders"};
const NotificationSettingsView::Field NotificationSettingsView::kFollowups{"notifyFollowups", "notify_followups", true,
                                                                           "Application Follow-ups"};
const NotificationSettingsView::Field NotificationSettingsView::kMeetings{"notifyMeetings", "notify_meetings", true,
                                                                          "Meeting Reminders"};
const NotificationSettingsView::Field NotificationSettingsView::kDeadlines{"notifyDeadlines", "notify_deadlines", true,
                                                                           "Task Deadlines"};
// Off until the user turns it on; the other four default to on.
const NotificationSettingsView::Field NotificationSettingsView::kDailyBriefing{
    "notifyDailyBriefing", "notify_dailybriefing", false, "Daily Briefing"};

NotificationSettingsView::NotificationSettingsView(QWidget* parent)
    : NotificationSettingsView(ts::Preferences::standard(), parent) {}

NotificationSettingsView::NotificationSettingsView(ts::Preferences& preferences, QWidget* parent)
    : QWidget(parent), m_preferences(preferences) {
    setObjectName(QStringLiteral("NotificationSettingsView"));
    setWindowTitle(QStringLiteral("Notifications"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Notifications"), this);
    title->setObjectName(QStringLiteral("navigationTitle"));
    layout->addWidget(title);

    // The layout is installed on its group box here, which lets addSwitch find the box through
    // parentWidget().
    const auto section = [&](const QString& header) {
        auto* box = new QGroupBox(header, this);
        layout->addWidget(box);
        return new QVBoxLayout(box);
    };
    QVBoxLayout* career = section(QStringLiteral("Career"));
    addSwitch(career, kInterviews);
    addSwitch(career, kFollowups);
    QVBoxLayout* secretary = section(QStringLiteral("Secretary"));
    addSwitch(secretary, kMeetings);
    addSwitch(secretary, kDeadlines);
    addSwitch(secretary, kDailyBriefing);
    layout->addStretch(1);
}

QCheckBox* NotificationSettingsView::addSwitch(QVBoxLayout* section, const Field& field) {
    auto* box = new QCheckBox(QString::fromUtf8(field.label), section->parentWidget());
    box->setObjectName(QString::fromLatin1(field.name));
    // Set before toggled is connected, so building the page writes nothing and an unset key stays
    // unset.
    box->setChecked(value(field));
    section->addWidget(box);
    const QString key = QString::fromLatin1(field.key);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_preferences.set(key, on); });
    // Another screen bound to the same key shows its change at once here too.
    connect(&m_preferences, &ts::Preferences::changed, box, [this, box, field](const QString& changedKey) {
        if (changedKey != QString::fromLatin1(field.key)) return;
        // Without the blocker, taking over a change would emit toggled and write the same value
        // back to the store.
        const QSignalBlocker block(box);
        box->setChecked(value(field));
    });
    return box;
}

// A stored false wins over a default of true: notify_meetings gives true while absent, and false
// once stored as false.
bool NotificationSettingsView::value(const Field& field) const {
    return m_preferences.boolValue(QString::fromLatin1(field.key)).value_or(field.defaultValue);
}

bool NotificationSettingsView::notifyInterviews() const { return value(kInterviews); }
bool NotificationSettingsView::notifyDeadlines() const { return value(kDeadlines); }
bool NotificationSettingsView::notifyFollowups() const { return value(kFollowups); }
bool NotificationSettingsView::notifyMeetings() const { return value(kMeetings); }
bool NotificationSettingsView::notifyDailyBriefing() const { return value(kDailyBriefing); }

#include "moc_NotificationSettingsSection.cpp"
