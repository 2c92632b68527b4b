#pragma once
// The forgetful digest: a morning notification at 07:45 ("Don't forget today") and an
// evening one at 20:00 ("Get tomorrow ready"), worded from the stores for the moment of
// delivery whenever they are scheduled. Nothing is kept but the two pending requests
// and the switch.
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Organizer/OrganizerReads.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace ForgetfulDigest {

inline const QString morningIdentifier = QStringLiteral("tessaly.digest.morning");
inline const QString eveningIdentifier = QStringLiteral("tessaly.digest.evening");
inline const QString deepLink = QStringLiteral("tessaly://today");
// Boolean; anything but a stored false is on.
inline const QString enabledKey = QStringLiteral("organizer.digest");

struct Event {
    QString title;
    QDateTime time;
    bool operator==(const Event&) const = default;
};

// The facts of one moment; today and tomorrow are the calendar days of `now`.
struct Input {
    QDateTime now;
    QStringList dueToday;
    QStringList overdue;
    QStringList choresDue;  // "title" or "title (whose turn)"
    QStringList renewalsUrgent;
    QList<Event> eventsToday;  // from now to the end of today, earliest first
    QList<Event> eventsTomorrow;
    QStringList dueTomorrow;
    QStringList routines;  // daily bedtime checklists
};

struct Text {
    QString title;
    QString body;
    bool operator==(const Text&) const = default;
};

bool isEnabled(const ts::Preferences& preferences);
Input makeInput(const QDateTime& now, const OrganizerReads& reads);
std::optional<Text> morningText(const Input& input);
std::optional<Text> eveningText(const Input& input);

// The next 07:45 and 20:00 strictly after `now`.
QDateTime morningMoment(const QDateTime& now);
QDateTime eveningMoment(const QDateTime& now);

// The requests of the next morning and evening, those with a text, morning first.
QList<ts::notifications::NotificationRequest> requests(const QDateTime& now, const OrganizerReads& reads);

// Removes both pending requests and, when the digest is on, hands fresh ones to the
// notification submitter without asking for permission.
void schedule(const QDateTime& now, const OrganizerReads& reads = OrganizerReads::shared());

}  // namespace ForgetfulDigest
