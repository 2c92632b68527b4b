#pragma once
// What the two-way sync of the secretary's reminders with a to-do list decides with:
// the fingerprint that tells whether a side changed since the last sync, the links that
// pair a reminder with a to-do, and the planner that turns both sides and the links into
// the operations to carry out. Nothing here reads or writes a store.
#include "System/Calendar/CalendarStore.h"
#include "System/Foundation/Json.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// The state of one side. Titles and notes compare under canonical equivalence, due
// moments to the minute (a to-do carries its due time to the minute only).
struct ReminderFingerprint {
    QString title;
    std::optional<qint64> dueEpoch;  // whole seconds since 1970, the fraction dropped toward zero
    QString notes;                   // empty when there are none
    bool completed = false;

    static ReminderFingerprint of(const SecretaryReminder& reminder);
    bool operator==(const ReminderFingerprint& other) const;
};
TS_JSON_FIELDS(ReminderFingerprint, title, dueEpoch, notes, completed)

// A reminder paired with a to-do, and their state when a sync last kept or made the pair:
// the to-do's, and the reminder's (which may differ: a to-do without a due is a reminder
// dated when it was pulled). Links of earlier versions hold the to-do's only.
struct ReminderLink {
    QUuid localID;
    QString ekID;  // the to-do's UID
    ReminderFingerprint fingerprint;
    std::optional<ReminderFingerprint> localFingerprint = std::nullopt;
    bool operator==(const ReminderLink&) const = default;

    // Whether the reminder is as it was at the last sync.
    bool localUnchanged(const ReminderFingerprint& local) const;
};
TS_JSON_FIELDS(ReminderLink, localID, ekID, fingerprint, localFingerprint)

// One to-do as a sync read it.
struct RemoteReminder {
    QString ekID;
    QString title;
    std::optional<QString> notes;
    std::optional<QDateTime> due;
    bool completed = false;

    static RemoteReminder of(const ts::calendar::Todo& todo);
    ReminderFingerprint fingerprint() const;
    bool operator==(const RemoteReminder&) const = default;
};

namespace ReminderMerge {

struct Op {
    enum class Kind {
        pushNew,       // make a to-do from the reminder and link them
        pushUpdate,    // overwrite the linked to-do from the reminder
        pullNew,       // make a reminder from the to-do and link them
        pullUpdate,    // overwrite the reminder from the to-do
        deleteLocal,   // delete the reminder
        deleteRemote,  // delete the to-do
        link,          // an unlinked reminder and an unlinked to-do that agree: link them
    };
    Kind kind;
    QUuid localID;
    QString ekID;
    std::optional<RemoteReminder> remote;

    static Op pushNew(QUuid id) { return {Kind::pushNew, id, {}, {}}; }
    static Op pushUpdate(QUuid id, QString ekID) { return {Kind::pushUpdate, id, std::move(ekID), {}}; }
    static Op pullNew(RemoteReminder r) { return {Kind::pullNew, {}, r.ekID, r}; }
    static Op pullUpdate(QUuid id, RemoteReminder r) { return {Kind::pullUpdate, id, r.ekID, r}; }
    static Op deleteLocal(QUuid id) { return {Kind::deleteLocal, id, {}, {}}; }
    static Op deleteRemote(QString ekID) { return {Kind::deleteRemote, {}, std::move(ekID), {}}; }
    static Op link(QUuid id, QString ekID) { return {Kind::link, id, std::move(ekID), {}}; }
    bool operator==(const Op&) const = default;
};

using Local = QList<std::pair<QUuid, ReminderFingerprint>>;

// The operations, in order: those of the links in link order, then the unlinked
// reminders in list order (each linked to the first unlinked to-do with an equal
// fingerprint, else pushed), then the to-dos still unlinked in store order (pulled).
QList<Op> plan(const Local& local, const QList<RemoteReminder>& remote, const QList<ReminderLink>& links);

// The links whose reminder and to-do are both gone, in the order given.
QList<ReminderLink> staleLinks(const Local& local, const QList<RemoteReminder>& remote,
                               const QList<ReminderLink>& links);
// The links less every one equal to a stale one, in their order.
QList<ReminderLink> prune(const QList<ReminderLink>& links, const QList<ReminderLink>& stale);
// After both sides were read again: the links whose two sides exist, in their order,
// each holding the to-do's fingerprint now and, where the two sides agree, the
// reminder's.
QList<ReminderLink> refresh(const QList<ReminderLink>& links, const QHash<QUuid, ReminderFingerprint>& local,
                            const QHash<QString, ReminderFingerprint>& remote);

}  // namespace ReminderMerge
