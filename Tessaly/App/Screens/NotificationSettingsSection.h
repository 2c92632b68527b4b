#pragma once
// The page of five notification switches that the settings screen pushes. Each switch
// is a Boolean in the preference store, written as soon as it is flipped; the page
// schedules, cancels and asks nothing itself.
#include <QString>
#include <QWidget>

class QCheckBox;
namespace ts {
class Preferences;
}

class NotificationSettingsView : public QWidget {
    Q_OBJECT
public:
    // On the standard preference store.
    explicit NotificationSettingsView(QWidget* parent = nullptr);
    explicit NotificationSettingsView(ts::Preferences& preferences, QWidget* parent = nullptr);

    struct Field {
        const char* name;  // the control's objectName
        const char* key;
        bool defaultValue;
        const char* label;
    };
    static const Field kInterviews, kFollowups, kMeetings, kDeadlines, kDailyBriefing;

    bool notifyInterviews() const;
    bool notifyDeadlines() const;
    bool notifyFollowups() const;
    bool notifyMeetings() const;
    bool notifyDailyBriefing() const;

private:
    QCheckBox* addSwitch(class QVBoxLayout* section, const Field& field);
    bool value(const Field& field) const;

    ts::Preferences& m_preferences;
};
