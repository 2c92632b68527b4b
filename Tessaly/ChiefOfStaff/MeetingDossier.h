#pragma once
// What the user's own data say about one meeting: the attendees matched to the people
// directory, their recent mail, the open tasks about them or the subject, and what was
// decided the last time a meeting on the subject was recorded. Built by text matching,
// without AI, and never stored.
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/PersonCard.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct MeetingDossier {
    struct Attendee {
        QString name;  // the attendee text as the meeting holds it
        std::optional<PersonCard> person;
        bool operator==(const Attendee&) const = default;
    };
    struct LastTime {
        QString title;
        QDateTime date;
        QStringList decisions;    // at most 4
        QStringList actionItems;  // at most 5
        bool operator==(const LastTime&) const = default;
    };

    QList<Attendee> attendees;
    QList<EmailMessage> recentEmails;  // at most 5, newest first
    QList<SecretaryTask> openTasks;    // at most 5, in task-list order
    std::optional<LastTime> lastTime;

    static MeetingDossier build(const QString& title, const QStringList& attendees, const QList<PersonCard>& people,
                                const QList<EmailMessage>& emails, const QList<SecretaryTask>& tasks,
                                const QList<MeetingRecord>& records, const QDateTime& start);

    bool isEmpty() const;
    // The dossier as a block of the meeting context sent to the AI engine.
    QString promptText() const;
    static QString attendeeLine(const PersonCard& person);
    // The lower-cased words of a title longer than two characters, stop words left out.
    static QSet<QString> titleKeywords(const QString& title);
};
