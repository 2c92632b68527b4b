/*
 * Connects the application's stores to the life analysis: a store's reader is placed in a slot,
 * and its notifier's signal is relayed as one common signal.
 */
#include "Tessaly/Life/LifeSources.h"

#include "System/Foundation/Calendar.h"

bool InMemoryHabits::isCompleted(const QUuid& habit, const QDateTime& date) const {
    const QTimeZone zone = ts::Calendar::resolvedZone({});
    // Both ends come from the calendar, so a day of 23 or 25 hours at a clock change is covered
    // exactly.
    const QDateTime start = ts::Calendar::startOfDay(date, zone), end = ts::Calendar::startOfNextDay(date, zone);
    for (const Completion& c : completionList)
        if (c.habitId == habit && c.date >= start && c.date < end) return true;
    return false;
}

LifeReaders& LifeReaders::shared() {
    // Never deleted, so it outlasts other static objects at exit.
    static LifeReaders* instance = new LifeReaders();
    return *instance;
}

template <typename R>
void LifeReaders::assign(Slot<R>& slot, R* reader, QObject* notifier) {
    // The old link goes first; otherwise a replaced notifier would keep triggering storeChanged().
    QObject::disconnect(slot.connection);
    slot.reader = reader;
    // The getters test the notifier, so a reader given without one counts as absent.
    slot.notifier = reader ? notifier : nullptr;
    if (reader && notifier)
        slot.connection = QObject::connect(notifier, SIGNAL(changed()), this, SIGNAL(storeChanged()));
    Q_EMIT storeChanged();
}

void LifeReaders::setHabits(HabitReading* reader, QObject* notifier) { assign(m_habits, reader, notifier); }
void LifeReaders::setWellness(WellnessReading* reader, QObject* notifier) { assign(m_wellness, reader, notifier); }
void LifeReaders::setHealth(HealthSeriesReading* reader, QObject* notifier) { assign(m_health, reader, notifier); }
void LifeReaders::setLifeAdmin(LifeAdminReading* reader, QObject* notifier) { assign(m_admin, reader, notifier); }
void LifeReaders::setTrips(TripReading* reader, QObject* notifier) { assign(m_trips, reader, notifier); }

QDateTime WellnessReading::weekStart(const QDateTime& now) {
    const QDateTime start = ts::Calendar::addDays(now, -7);
    return start.isValid() ? start : now;
}

#include "moc_LifeSources.cpp"
