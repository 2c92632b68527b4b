/*
 * Triages each message once, gathers the counts, the noise share, the noisiest senders and the age
 * of the oldest mail awaiting a reply, and derives findings from them. make fills the digest in a
 * single pass; items and suggestions only read what it stored and classify nothing again. The
 * current time comes in as a parameter, so ages and due dates are measured against the same moment
 * if the caller passes the same value to both.
 */
#include "Tessaly/Connections/EmailDigest.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/DesignSystem.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace {

// Adds a plain "s" for every count but 1, zero included: "0 days", "1 day", "2 days". It suits
// only words with that regular plural.
QString plural(qsizetype n, const char* word) {
    return QString::number(n) + u' ' + QLatin1String(word) + (n == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString senderKey(const EmailMessage& message) {
    return message.fromName.isEmpty() ? message.fromAddress : message.fromName;
}

EmailDigest EmailDigest::make(const QList<EmailMessage>& messages, const QDateTime& now) {
    EmailDigest digest;
    digest.total = int(messages.size());
    // Maps a sender to its slot in noiseCounts. The vector keeps the senders in order of first
    // appearance, which a QHash does not, and the sort below relies on that order for ties.
    QHash<QString, qsizetype> noiseIndex;
    std::vector<std::pair<QString, int>> noiseCounts;
    bool anyUnanswered = false;
    for (const EmailMessage& message : messages) {
        if (message.isUnread) ++digest.unread;
        EmailTriage triage = EmailTriage::classify(message, now);
        if (triage.category == EmailTriage::Category::noise) {
            const QString key = senderKey(message);
            const auto it = noiseIndex.constFind(key);
            if (it == noiseIndex.constEnd()) {
                noiseIndex.insert(key, qsizetype(noiseCounts.size()));
                noiseCounts.push_back({key, 1});
            } else {
                ++noiseCounts[*it].second;
            }
        } else if (triage.category == EmailTriage::Category::needsReply) {
            const int days = ts::Calendar::wholeDaysBetween(message.date, now);
            // The first such message sets the age outright and later ones can only raise it: ages
            // 2, 5 and 3 give 5. With none, the field stays 0.
            digest.oldestUnansweredDays = anyUnanswered ? std::max(digest.oldestUnansweredDays, days) : days;
            anyUnanswered = true;
        }
        // The move must come last, because the branches above still read the category.
        digest.triaged.append(std::move(triage));
    }
    int noise = 0;
    for (const auto& entry : noiseCounts) noise += entry.second;
    digest.noiseShare = messages.isEmpty() ? 0.0 : double(noise) / double(messages.size());
    // A stable sort leaves equal counts in order of first appearance: A 2, B 5, C 2, D 2 gives B,
    // A, C as the top three.
    std::stable_sort(noiseCounts.begin(), noiseCounts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& entry : noiseCounts) {
        if (digest.topNoiseSenders.size() >= 3) break;
        digest.topNoiseSenders.append(entry.first);
    }
    return digest;
}

QList<EmailTriage> EmailDigest::items(EmailTriage::Category category) const {
    QList<EmailTriage> out;
    for (const EmailTriage& t : triaged)
        if (t.category == category) out.append(t);
    return out;
}

QList<WorkSignal> EmailDigest::suggestions(const QDateTime& now) const {
    using Area = WorkSignal::Area;
    using Severity = WorkSignal::Severity;
    using Category = EmailTriage::Category;
    QList<WorkSignal> out;

    const QList<EmailTriage> replies = items(Category::needsReply);
    if (const qsizetype n = replies.size(); n > 0) {
        QStringList senders;
        for (const EmailTriage& t : replies.mid(0, 2)) senders.append(senderKey(t.message));
        // Five replies, or one that has waited three days, make this urgent: two replies with the
        // oldest at 4 days are urgent, at 1 day only watch. A single reply keeps its own suggested
        // task, while several share one task that clears them together.
        out.append({Area::people, n >= 5 || oldestUnansweredDays >= 3 ? Severity::urgent : Severity::watch,
                    plural(n, "email") + QStringLiteral(" need a reply"),
                    QStringLiteral("Oldest is ") + plural(oldestUnansweredDays, "day") + QStringLiteral(" old. Top: ") +
                        senders.join(QStringLiteral(", ")) + u'.',
                    n == 1 ? replies.first().suggestedTask
                           : std::optional<QString>(QStringLiteral("Clear %1 email replies (25 min)").arg(n))});
    }
    // Takes the first two in digest order, which need not be the two that fall due soonest.
    for (const EmailTriage& t : items(Category::deadline).mid(0, 2)) {
        // The limit is 48 hours in milliseconds: due in 47 hours is urgent, in 49 hours watch. A
        // missing due date counts as soon, and so does one already past, as its distance is
        // negative.
        const bool soon = !t.dueDate || now.msecsTo(*t.dueDate) < 172800LL * 1000;
        out.append({Area::tasks, soon ? Severity::urgent : Severity::watch,
                    QStringLiteral("Email deadline: ") + t.message.subject,
                    t.reason + QStringLiteral(" · from ") + senderKey(t.message), t.suggestedTask});
    }
    for (const EmailTriage& t : items(Category::bill).mid(0, 2))
        out.append({Area::money, Severity::watch, QStringLiteral("Bill email: ") + t.message.subject,
                    QStringLiteral("From ") + senderKey(t.message) + u'.', t.suggestedTask});
    // Gives at most one finding, for the first unread career message; read ones are passed over.
    for (const EmailTriage& t : items(Category::career)) {
        if (!t.message.isUnread) continue;
        out.append({Area::people, Severity::urgent, QStringLiteral("Unread career email from ") + senderKey(t.message),
                    t.message.subject, t.suggestedTask});
        break;
    }
    // Both limits must hold: 8 newsletters among 15 messages (0.53) are reported, 8 among 14 are
    // not.
    if (total >= 15 && noiseShare >= 0.5)
        out.append({Area::admin, Severity::info,
                    ts::design::formatPercent(noiseShare) + QStringLiteral(" of your inbox is newsletters & promos"),
                    QStringLiteral("Unsubscribing from ") + topNoiseSenders.join(QStringLiteral(", ")) +
                        QStringLiteral(" would cut the most noise."),
                    QStringLiteral("Unsubscribe from ") +
                        (topNoiseSenders.isEmpty() ? QStringLiteral("top newsletter") : topNoiseSenders.first())});
    return out;
}
