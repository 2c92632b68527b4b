#pragma once
// Household chores that rotate between members, with effort points and a completion
// history, and the household's member names; kept together under one key.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Organizer/OrganizerStore.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <optional>

enum class ChoreFrequency { daily, weekly, biweekly, monthly };

template <>
struct ts::EnumTable<ChoreFrequency> {
    using E = ChoreFrequency;
    static constexpr std::array cases{
        EnumCase<E>{E::daily, "Daily", "Daily"},
        EnumCase<E>{E::weekly, "Weekly", "Weekly"},
        EnumCase<E>{E::biweekly, "Every 2 weeks", "Every 2 weeks"},
        EnumCase<E>{E::monthly, "Monthly", "Monthly"},
    };
};

struct Chore {
    using Frequency = ChoreFrequency;
    struct Completion {
        QString who;
        QDateTime at;
        bool operator==(const Completion&) const = default;
    };
    // Completions kept per chore, the newest.
    static constexpr qsizetype historyLimit = 120;
    // Recorded as the completer when nobody is named and nobody's turn it is.
    inline static const QString someone = QStringLiteral("Someone");

    QUuid id = QUuid::createUuid();
    QString title;
    Frequency frequency = Frequency::weekly;
    QStringList assignees;  // in rotation order
    int rotationIndex = 0;  // read modulo the number of assignees
    int points = 1;
    std::optional<QDateTime> lastDone;
    QList<Completion> history;  // oldest first
    bool operator==(const Chore&) const = default;

    // Calendar days between due days (a month is 30 here).
    static int days(Frequency frequency);
    // The name whose turn it is; nothing without assignees.
    std::optional<QString> currentAssignee() const;
    // The start of the day it is due again: the start of the last completion's day plus
    // the frequency's days; nothing when never done (or the day cannot be formed).
    std::optional<QDateTime> nextDue(const QTimeZone& zone = {}) const;
    // Never done, or due on or before today.
    bool isDue(const QDateTime& now, const QTimeZone& zone = {}) const;
    // Whole days past the due day, never negative.
    int daysOverdue(const QDateTime& now, const QTimeZone& zone = {}) const;
};
TS_JSON_FIELDS(Chore::Completion, who, at)
TS_JSON_FIELDS(Chore, id, title, frequency, assignees, rotationIndex, points, lastDone, history)

class ChoreStore : public OrganizerStore {
    Q_OBJECT
public:
    struct Storage {
        QList<Chore> chores;
        QStringList members;
    };
    inline static const QString key = QStringLiteral("organizer_chores_v1");

    static ChoreStore& shared();
    // A store on the protected store (none: it does not persist); `background` reads on
    // the worker.
    explicit ChoreStore(SecureStore* store, bool background = false, QObject* parent = nullptr);

    const QList<Chore>& chores() const { return m_chores; }
    const QStringList& members() const { return m_members; }

    // Replaces the chore with its id where it stands, or appends it; saves.
    void update(const Chore& chore);
    // Removes every chore with its id; saves.
    void deleteChore(const Chore& chore);
    // Puts a chore back at a position, as it was (undo of a delete); saves.
    void restore(const Chore& chore, qsizetype position);
    // Trimmed of spaces and tabs, empty names dropped, the first of names equal but for
    // case kept; saves.
    void setMembers(const QStringList& names);
    static QStringList normalizedMembers(const QStringList& names);

    // The chore done by `who` (nobody named: whose turn it was) at `at`, the turn passed
    // on. Changes nothing in the store.
    static Chore markDone(const Chore& chore, const std::optional<QString>& who, const QDateTime& at);

protected:
    void save() override;

private:
    QList<Chore> m_chores;
    QStringList m_members;
};
TS_JSON_FIELDS(ChoreStore::Storage, chores, members)
