/*
 * Keeps the household's chores and member names in memory and works out when a chore falls due and
 * whose turn it is. Construction starts loading both lists from one stored value; later edits run
 * through change(), and save() writes the two lists back together. markDone stands apart: it
 * returns an updated copy, which enters the store once a caller passes it to update.
 */
#include "Tessaly/Organizer/ChoreStore.h"

#include "System/Foundation/Calendar.h"

#include <QCoreApplication>
#include <QSet>

using ts::Calendar;

namespace {
// n modulo count, in 0 ..< count.
int wrapped(int n, int count) { return ((n % count) + count) % count; }

QString trimmedOfBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}
}  // namespace

int Chore::days(Frequency frequency) {
    switch (frequency) {
    case Frequency::daily: return 1;
    case Frequency::weekly: return 7;
    case Frequency::biweekly: return 14;
    case Frequency::monthly: return 30;
    }
    // Reached for a value outside the enumerators, which then counts as weekly.
    return 7;
}

std::optional<QString> Chore::currentAssignee() const {
    if (assignees.isEmpty()) return std::nullopt;
    // An index outside the list still names someone: with three assignees, -1 gives the name at 2
    // and 4 the name at 1.
    return assignees[wrapped(rotationIndex, int(assignees.size()))];
}

std::optional<QDateTime> Chore::nextDue(const QTimeZone& zone) const {
    if (!lastDone) return std::nullopt;
    // The hour of completion plays no part: a weekly chore done Monday at 21:00 is due the next
    // Monday at the day's start.
    const QDateTime due = Calendar::addDays(Calendar::startOfDay(*lastDone, zone), days(frequency), zone);
    if (!due.isValid()) return std::nullopt;
    return Calendar::startOfDay(due, zone);
}

bool Chore::isDue(const QDateTime& now, const QTimeZone& zone) const {
    const std::optional<QDateTime> due = nextDue(zone);
    return !due || *due <= Calendar::startOfDay(now, zone);
}

int Chore::daysOverdue(const QDateTime& now, const QTimeZone& zone) const {
    const std::optional<QDateTime> due = nextDue(zone);
    if (!due) return 0;
    return std::max(0, Calendar::daysBetween(*due, Calendar::startOfDay(now, zone), zone));
}

ChoreStore& ChoreStore::shared() {
    // Created on first use and never deleted, so no destructor runs while the program's statics
    // are torn down.
    static auto* instance = new ChoreStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

ChoreStore::ChoreStore(SecureStore* store, bool background, QObject* parent)
    : OrganizerStore(store, background, parent) {
    startLoading<Storage>(key, [this](Storage storage) {
        m_chores = std::move(storage.chores);
        m_members = std::move(storage.members);
    });
}

void ChoreStore::update(const Chore& chore) {
    change([this, chore] { organizer::putById(m_chores, chore); });
}

void ChoreStore::deleteChore(const Chore& chore) {
    // The id is copied out first, since the argument may refer to an element of the very list
    // being changed.
    change([this, id = chore.id] { organizer::removeById(m_chores, id); });
}

void ChoreStore::restore(const Chore& chore, qsizetype position) {
    change([this, chore, position] { organizer::restoreAt(m_chores, chore, position); });
}

QStringList ChoreStore::normalizedMembers(const QStringList& names) {
    QStringList out;
    QSet<QString> taken;
    for (const QString& name : names) {
        const QString trimmed = trimmedOfBlanks(name);
        if (trimmed.isEmpty()) continue;
        const QString folded = trimmed.toLower();
        if (taken.contains(folded)) continue;
        taken.insert(folded);
        out.append(trimmed);
    }
    return out;
}

void ChoreStore::setMembers(const QStringList& names) {
    change([this, members = normalizedMembers(names)] { m_members = members; });
}

Chore ChoreStore::markDone(const Chore& chore, const std::optional<QString>& who, const QDateTime& at) {
    Chore done = chore;
    const QString completer = who ? *who : chore.currentAssignee().value_or(Chore::someone);
    done.history.append({completer, at});
    if (done.history.size() > Chore::historyLimit) done.history.remove(0, done.history.size() - Chore::historyLimit);
    done.lastDone = at;
    const int count = int(done.assignees.size());
    if (count > 0) {
        // The turn passes on from whoever did it, even out of turn: with A, B, C and C completing,
        // found is 2 and the index becomes 0, so A is next. A completer who is not an assignee
        // advances the current turn by one instead.
        const qsizetype found = done.assignees.indexOf(completer);
        done.rotationIndex = found >= 0 ? int(found + 1) % count : (wrapped(done.rotationIndex, count) + 1) % count;
    }
    return done;
}

void ChoreStore::save() {
    if (SecureStore* store = secureStore()) saveStoredValue(Storage{m_chores, m_members}, key, *store);
}

#include "moc_ChoreStore.cpp"
