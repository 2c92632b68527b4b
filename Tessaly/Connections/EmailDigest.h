#pragma once
// The inbox digest: every message triaged, with the counts the assistant and the
// screens show, and the findings drawn from it.
#include "Tessaly/Connections/EmailTriage.h"
#include "Tessaly/Documents/WorkSignal.h"

#include <QList>
#include <QStringList>

struct EmailDigest {
    QList<EmailTriage> triaged;  // in the order of the messages given
    int unread = 0;
    double noiseShare = 0;        // noise entries per message; 0 without messages
    QStringList topNoiseSenders;  // up to three, most noise first
    int oldestUnansweredDays = 0;
    int total = 0;
    bool operator==(const EmailDigest&) const = default;

    static EmailDigest make(const QList<EmailMessage>& messages, const QDateTime& now);
    // The entries of one category, in digest order.
    QList<EmailTriage> items(EmailTriage::Category category) const;
    // Replies owed, deadlines, bills, unread career mail and newsletters, in that order.
    QList<WorkSignal> suggestions(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};

// The name of a message's sender, or its address when it has no name.
QString senderKey(const EmailMessage& message);
