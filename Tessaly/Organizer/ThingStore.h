#pragma once
// The things registry: where the household keeps its important things, with the places
// each had before; kept as one array under one key, in the order first stored.
#include "System/Foundation/Json.h"
#include "Tessaly/Organizer/OrganizerStore.h"

#include <QDateTime>
#include <QUuid>

struct Thing {
    struct Move {
        QString place;
        QDateTime at;  // when that place had been recorded
        bool operator==(const Move&) const = default;
    };
    static constexpr qsizetype historyLimit = 10;

    QUuid id = QUuid::createUuid();
    QString name;
    QString place;
    QString note;
    QDateTime updated = QDateTime::currentDateTimeUtc();  // when the current place was set
    QList<Move> history;                                  // newest first
    bool operator==(const Thing&) const = default;
};
TS_JSON_FIELDS(Thing::Move, place, at)
TS_JSON_FIELDS(Thing, id, name, place, note, updated, history)

class ThingStore : public OrganizerStore {
    Q_OBJECT
public:
    inline static const QString key = QStringLiteral("organizer_things_v1");

    static ThingStore& shared();
    // A store on the protected store (none: it does not persist); `background` reads on
    // the worker.
    explicit ThingStore(SecureStore* store, bool background = false, QObject* parent = nullptr);

    const QList<Thing>& things() const { return m_things; }

    // Replaces the thing with its id where it stands, or appends it, as given; saves.
    void upsert(const Thing& thing);
    // Removes every thing with its id; saves.
    void deleteThing(const Thing& thing);

    // The things whose name, place and note (joined by spaces) contain the query, trimmed
    // and in any case; names beginning with it first, then by name as stored. An empty
    // query gives every thing, the most recently updated first.
    static QList<Thing> search(const QString& query, const QList<Thing>& things);

protected:
    void save() override;

private:
    QList<Thing> m_things;
};
