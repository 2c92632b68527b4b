#pragma once
// The household checklists, newest additions first, kept as one array under one key.
#include "Tessaly/Organizer/OrganizerList.h"
#include "Tessaly/Organizer/OrganizerStore.h"

#include <functional>

class ListStore : public OrganizerStore {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    inline static const QString key = QStringLiteral("organizer_lists_v1");

    static ListStore& shared();
    // A store on the protected store (none: it does not persist); `background` reads on
    // the worker. An empty clock is the system clock.
    explicit ListStore(SecureStore* store, bool background = false, Clock clock = {}, QObject* parent = nullptr);

    const QList<OrganizerList>& lists() const { return m_lists; }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    // Stamps `updated` now; replaces the list with its id where it stands, or puts it
    // first; saves. Every change of a list goes through here.
    void upsert(const OrganizerList& list);
    // Removes every list with its id; saves.
    void deleteList(const OrganizerList& list);
    // Puts a list back at a position, as it was, `updated` kept (undo); saves.
    void restore(const OrganizerList& list, qsizetype position);
    // Unchecks every item of each daily list not yet reset today, and marks it reset at
    // the start of today.
    void applyDailyResets(const QDateTime& now);
    // Unchecks every item of each weekly or monthly list last reset before the running
    // week or month began, and marks it reset at `now`. Weeks begin on `firstWeekday`
    // (1 = Sunday; 0: the default locale's first day); an invalid zone is the default.
    void applyPeriodicResets(const QDateTime& now, const QTimeZone& zone = {}, int firstWeekday = 0);

protected:
    void save() override;

private:
    Clock m_clock;
    QList<OrganizerList> m_lists;
};
