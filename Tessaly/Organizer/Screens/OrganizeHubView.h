#pragma once
// The "Organize" hub: every organiser tool in six sections, with the live counts of the
// renewals needing attention and the events of the next two weeks, and the switch of the
// morning and evening digests ("organizer.digest").
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class RenewalStore;
class SourceHub;
namespace ts {
class Preferences;
}

namespace organize_hub {
// "Passports, …" at 0, else "<n> needs attention soon" (1) or "<n> need attention soon".
QString attentionText(int count);
// "School, …" at 0, else "<n> event in the next 2 weeks" (1) or "<n> events …".
QString eventsText(int count);
inline const QString digestKey = QStringLiteral("organizer.digest");
// Plans or removes the morning and evening digests for the preference as it stands; the
// digest registers it where the application is wired. Until then the switch only stores.
void setDigestScheduler(std::function<void()> schedule);
}  // namespace organize_hub

class OrganizeHubView : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<int()> attention;  // renewals needing attention
        std::function<int()> events;     // calendar events in the next 14 days
        QList<QObject*> observed;        // announce changes of the counts by changed()
        // Plans (or removes) the digests for the preference as it stands; nothing until
        // the digest is built.
        std::function<void()> scheduleDigests;
        std::function<void()> askPermission;
        // Opens a screen link ("tessaly://renewals"); false when nothing opens it.
        std::function<bool(const QString& link)> open;
    };
    // The counts of these stores at the clock's moment (empty: the system clock), observed.
    static Hooks storeHooks(RenewalStore& renewals, SourceHub& sources, std::function<QDateTime()> clock = {});

    explicit OrganizeHubView(QWidget* parent = nullptr);  // the shared stores
    OrganizeHubView(Hooks hooks, ts::Preferences& preferences, QWidget* parent = nullptr);

    QStringList sectionTitles() const;
    // Opens the row's screen (the row names: "renewals", "trips", …).
    void openRow(const QString& key);

public Q_SLOTS:
    void refresh();

private:
    void setDigest(bool on);

    Hooks m_hooks;
    ts::Preferences& m_preferences;
    QLabel* m_attention = nullptr;
    QLabel* m_events = nullptr;
    QCheckBox* m_digest = nullptr;
    QLabel* m_notice = nullptr;
    QStringList m_sections;
};
