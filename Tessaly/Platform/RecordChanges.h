#pragma once
// What a change did to a list of records with ids, to make it again on another copy of
// the list (the one a background read brings): the ids it removed and the records it
// added or changed. Made again, every record with a removed id goes, a record put
// replaces the first one with its id where it stands, and one the list lacks is added
// (at the front or at the end, in the order the change had them). Records the change did
// not touch stay as the other list has them.
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

template <typename Record>
class RecordChanges {
public:
    enum class Added { atFront, atEnd };

    // From `before`, the list the caller saw, to `after`, what it made of it.
    static RecordChanges between(const QList<Record>& before, const QList<Record>& after) {
        QHash<QUuid, const Record*> was;
        was.reserve(before.size());
        for (const Record& record : before)
            if (!was.contains(record.id)) was.insert(record.id, &record);
        RecordChanges change;
        QSet<QUuid> listed;
        listed.reserve(after.size());
        for (const Record& record : after) {
            listed.insert(record.id);
            const auto found = was.constFind(record.id);
            if (found == was.constEnd() || !(**found == record)) change.m_put.append(record);
        }
        for (const Record& record : before)
            if (!listed.contains(record.id)) change.m_removed.insert(record.id);
        return change;
    }

    bool isEmpty() const { return m_removed.isEmpty() && m_put.isEmpty(); }

    void applyTo(QList<Record>& list, Added added) const {
        if (!m_removed.isEmpty()) list.removeIf([this](const Record& r) { return m_removed.contains(r.id); });
        QHash<QUuid, qsizetype> at;
        at.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            if (!at.contains(list[i].id)) at.insert(list[i].id, i);
        QList<Record> fresh;
        for (const Record& record : m_put) {
            if (const auto found = at.constFind(record.id); found != at.constEnd())
                list[*found] = record;
            else
                fresh.append(record);
        }
        if (fresh.isEmpty()) return;
        if (added == Added::atFront) {
            fresh.append(std::move(list));
            list = std::move(fresh);
        } else {
            list.append(std::move(fresh));
        }
    }

private:
    QSet<QUuid> m_removed;
    QList<Record> m_put;
};
