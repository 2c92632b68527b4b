#pragma once
// The renewals register, kept in order of expiry under one key. Saving a renewal
// reschedules its reminders; deleting one removes them. A store that does not persist
// schedules nothing.
#include "Tessaly/Organizer/OrganizerStore.h"
#include "Tessaly/Organizer/RenewalItem.h"

#include <QSet>
#include <functional>

class RenewalStore : public OrganizerStore {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    inline static const QString key = QStringLiteral("organizer_renewals_v1");

    static RenewalStore& shared();
    // A store on the protected store (none: it does not persist); `background` reads on
    // the worker. An empty clock is the system clock.
    explicit RenewalStore(SecureStore* store, bool background = false, Clock clock = {}, QObject* parent = nullptr);

    const QList<RenewalItem>& items() const { return m_items; }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    // Replaces the renewal with its id where it stands, or appends it; sorts by expiry,
    // saves and, when asked, reschedules its reminders.
    void upsert(const RenewalItem& item, bool reschedule = true);
    // Removes every renewal with the id, saves and removes its pending reminders.
    void deleteRenewal(const QUuid& id);
    // Not renewed, and expired, due soon or coming up now; earliest expiry first.
    QList<RenewalItem> needsAttention() const;

    // Submits one reminder per future moment (none once renewed) and removes the
    // renewal's other pending reminders.
    void scheduleReminders(const RenewalItem& item);
    // Removes the renewal's pending reminders but those kept.
    void removeStaleReminders(const QUuid& id, const QSet<QString>& keeping);

protected:
    void save() override;

private:
    Clock m_clock;
    QList<RenewalItem> m_items;
};
