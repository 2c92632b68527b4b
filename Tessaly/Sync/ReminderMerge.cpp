/*
 * Compares two lists against remembered fingerprints and answers with an ordered list of
 * operations. plan indexes both sides by identifier, settles the linked pairs first, then pairs or
 * copies whatever is left, with two sets marking what is already dealt with. staleLinks and prune
 * drop links that have lost both ends, and refresh rewrites the fingerprints the next plan will
 * compare against. Equality and matchKey share one notion of sameness, so they have to change
 * together.
 */
#include "Tessaly/Sync/ReminderMerge.h"

#include <QHash>
#include <QSet>

namespace {

// An invalid date counts as no date. 1500 ms gives 1 and -1500 ms gives -1.
std::optional<qint64> wholeSeconds(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return std::nullopt;
    return date->toMSecsSinceEpoch() / 1000;  // integer division drops the fraction toward zero
}

// Rounds down rather than toward zero, which would put -59 to 59 all in minute 0. Here -1 and -60
// give -1, and -61 gives -(120 / 60) = -2.
std::optional<qint64> minuteOf(std::optional<qint64> epoch) {
    if (!epoch) return std::nullopt;
    return *epoch >= 0 ? *epoch / 60 : -((-*epoch + 59) / 60);
}

// What equal fingerprints share, for finding a to-do that agrees with a reminder.
QString matchKey(const ReminderFingerprint& f) {
    const auto minute = minuteOf(f.dueEpoch);
    // The separators keep the end of one field from running into the next. A missing due is "-",
    // which no number prints as, so it can't match a dated entry.
    return f.title.normalized(QString::NormalizationForm_C) + u'\x1f' +
           (minute ? QString::number(*minute) : QStringLiteral("-")) + u'\x1f' +
           f.notes.normalized(QString::NormalizationForm_C) + u'\x1f' + (f.completed ? u'1' : u'0');
}

}  // namespace

ReminderFingerprint ReminderFingerprint::of(const SecretaryReminder& reminder) {
    return {reminder.title, wholeSeconds(reminder.reminderDate), reminder.notes.value_or(QString()),
            reminder.isCompleted};
}

// Dues of 120 and 179 seconds are equal, both in minute 2, while 179 and 180 differ. Two missing
// dues are equal; a missing one never equals a present one.
bool ReminderFingerprint::operator==(const ReminderFingerprint& other) const {
    return completed == other.completed && minuteOf(dueEpoch) == minuteOf(other.dueEpoch) &&
           title.normalized(QString::NormalizationForm_C) == other.title.normalized(QString::NormalizationForm_C) &&
           notes.normalized(QString::NormalizationForm_C) == other.notes.normalized(QString::NormalizationForm_C);
}

bool ReminderLink::localUnchanged(const ReminderFingerprint& local) const {
    if (localFingerprint) return local == *localFingerprint;
    // A link of an earlier version: a to-do without a due was given the sync's moment here.
    ReminderFingerprint was = fingerprint;
    // Borrowing the current due leaves only title, notes and completion able to show a change.
    if (!was.dueEpoch) was.dueEpoch = local.dueEpoch;
    return local == was;
}

RemoteReminder RemoteReminder::of(const ts::calendar::Todo& todo) {
    return {todo.identifier, todo.title, todo.notes, todo.due, todo.completed};
}

ReminderFingerprint RemoteReminder::fingerprint() const {
    return {title, wholeSeconds(due), notes.value_or(QString()), completed};
}

namespace ReminderMerge {

QList<Op> plan(const Local& local, const QList<RemoteReminder>& remote, const QList<ReminderLink>& links) {
    QHash<QUuid, ReminderFingerprint> localByID;
    for (const auto& [id, fingerprint] : local) localByID.insert(id, fingerprint);
    QHash<QString, qsizetype> remoteByID;
    // Holds positions in remote; for a repeated identifier the later one stays.
    for (qsizetype i = 0; i < remote.size(); ++i) remoteByID.insert(remote[i].ekID, i);

    QSet<QUuid> handledLocal;
    QSet<QString> handledRemote;
    QList<Op> ops;
    for (const ReminderLink& link : links) {
        const auto l = localByID.constFind(link.localID);
        const auto r = remoteByID.constFind(link.ekID);
        const bool hasLocal = l != localByID.cend();
        const bool hasRemote = r != remoteByID.cend();
        if (hasLocal && hasRemote) {
            const RemoteReminder& item = remote[*r];
            // The to-do is checked first, so it wins when both sides changed: with "A" linked, "B"
            // here and "C" there, the reminder becomes "C". If neither changed, no operation is
            // added.
            if (!(item.fingerprint() == link.fingerprint))
                ops.append(Op::pullUpdate(link.localID, item));
            else if (!link.localUnchanged(*l))
                ops.append(Op::pushUpdate(link.localID, link.ekID));
            // Marked even without an operation, or the loops below would treat the pair as
            // unlinked.
            handledLocal.insert(link.localID);
            handledRemote.insert(link.ekID);
        } else if (hasLocal) {
            // The to-do is gone. An untouched reminder follows it, while an edited one is pushed
            // as a new to-do so the edit survives.
            ops.append(link.localUnchanged(*l) ? Op::deleteLocal(link.localID) : Op::pushNew(link.localID));
            handledLocal.insert(link.localID);
        } else if (hasRemote) {
            const RemoteReminder& item = remote[*r];
            // The mirror case: a to-do edited since the last sync comes back as a new reminder
            // instead of being deleted.
            ops.append(item.fingerprint() == link.fingerprint ? Op::deleteRemote(link.ekID) : Op::pullNew(item));
            handledRemote.insert(link.ekID);
        }
    }

    // Unlinked to-dos by what they hold, in store order, for pairing instead of doubling.
    QHash<QString, QList<qsizetype>> unlinkedByKey;
    for (qsizetype i = 0; i < remote.size(); ++i)
        if (!handledRemote.contains(remote[i].ekID)) unlinkedByKey[matchKey(remote[i].fingerprint())].append(i);
    for (const auto& [id, fingerprint] : local) {
        if (handledLocal.contains(id)) continue;
        handledLocal.insert(id);
        auto match = unlinkedByKey.find(matchKey(fingerprint));
        // A to-do listed twice under one identifier may already be taken through its first entry,
        // so such candidates are skipped.
        while (match != unlinkedByKey.end() && !match->isEmpty() && handledRemote.contains(remote[match->first()].ekID))
            match->removeFirst();
        if (match != unlinkedByKey.end() && !match->isEmpty()) {
            // Each candidate is used up once. With two reminders "Milk" and one equal to-do, the
            // first is linked and the second pushed.
            const QString ekID = remote[match->takeFirst()].ekID;
            handledRemote.insert(ekID);
            ops.append(Op::link(id, ekID));
        } else {
            ops.append(Op::pushNew(id));
        }
    }
    for (const RemoteReminder& item : remote) {
        if (handledRemote.contains(item.ekID)) continue;
        handledRemote.insert(item.ekID);
        ops.append(Op::pullNew(item));
    }
    return ops;
}

QList<ReminderLink> staleLinks(const Local& local, const QList<RemoteReminder>& remote,
                               const QList<ReminderLink>& links) {
    QSet<QUuid> localIDs;
    for (const auto& pair : local) localIDs.insert(pair.first);
    QSet<QString> remoteIDs;
    for (const RemoteReminder& r : remote) remoteIDs.insert(r.ekID);
    QList<ReminderLink> stale;
    // A link with one end left must stay, since plan needs it to choose between deleting and
    // copying.
    for (const ReminderLink& link : links)
        if (!localIDs.contains(link.localID) && !remoteIDs.contains(link.ekID)) stale.append(link);
    return stale;
}

QList<ReminderLink> prune(const QList<ReminderLink>& links, const QList<ReminderLink>& stale) {
    QList<ReminderLink> kept;
    // Whole links are compared, so one whose fingerprint has changed since the stale list was made
    // is kept.
    for (const ReminderLink& link : links)
        if (!stale.contains(link)) kept.append(link);
    return kept;
}

QList<ReminderLink> refresh(const QList<ReminderLink>& links, const QHash<QUuid, ReminderFingerprint>& local,
                            const QHash<QString, ReminderFingerprint>& remote) {
    QList<ReminderLink> kept;
    for (ReminderLink link : links) {
        const auto l = local.constFind(link.localID);
        const auto r = remote.constFind(link.ekID);
        if (l == local.cend() || r == remote.cend()) continue;
        link.fingerprint = *r;
        // Where both sides agree (a to-do without a due agrees with any date here), the
        // reminder's state is the pair's; a change here that did not reach the to-do (a
        // failed write) is left to be pushed again.
        ReminderFingerprint remoteHere = *r;
        if (!remoteHere.dueEpoch) remoteHere.dueEpoch = l->dueEpoch;
        // If the reminder says "B" while the to-do still says "A", the stored "A" stays, so the
        // next plan sees a local change and pushes it.
        if (*l == remoteHere) link.localFingerprint = *l;
        kept.append(link);
    }
    return kept;
}

}  // namespace ReminderMerge
