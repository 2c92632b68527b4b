/*
 * Turns the email, calendar and social digests into one plain-text block, with a section per
 * source joined by newlines. connectionsSummary decides which sections appear, in the fixed order
 * inbox, calendar, social, and passes each digest to its own helper. The helpers only read the
 * digests and share no state. When no section applies, a fixed sentence is returned, so the result
 * is never empty.
 */
#include "Tessaly/Connections/ConnectionsSummary.h"

#include "System/Foundation/Formatters.h"

#include <algorithm>

namespace {

constexpr int kActionLines = 6;

QString count(qsizetype n) { return QString::number(n); }

QString inboxLines(const EmailDigest& digest) {
    using C = EmailTriage::Category;
    QStringList lines{QStringLiteral("INBOX (") + count(digest.total) + QStringLiteral(" recent, ") +
                      count(digest.unread) + QStringLiteral(" unread): ") + count(digest.items(C::needsReply).size()) +
                      QStringLiteral(" need a reply (oldest ") + count(digest.oldestUnansweredDays) +
                      QStringLiteral(" d), ") + count(digest.items(C::deadline).size()) +
                      QStringLiteral(" deadlines, ") + count(digest.items(C::bill).size()) +
                      QStringLiteral(" bills, ") + count(digest.items(C::career).size()) + QStringLiteral(" career, ") +
                      ts::Formatters::percent(digest.noiseShare) + QStringLiteral(" newsletters.")};
    for (const EmailTriage& entry : digest.triaged) {
        // lines already holds the headline, hence > and not >=: the loop stops at seven lines, the
        // headline plus six entries.
        if (lines.size() > kActionLines) break;
        // Meeting, noise and fyi entries get no line and use up none of the six places. The rest
        // keep digest order, so a deadline that comes after six other action entries is not
        // listed.
        if (entry.category != C::needsReply && entry.category != C::deadline && entry.category != C::bill &&
            entry.category != C::career)
            continue;
        const EmailMessage& m = entry.message;
        QString line = QStringLiteral("- [") + ts::rawValue(entry.category) + QStringLiteral("] ") +
                       (m.fromName.isEmpty() ? m.fromAddress : m.fromName) + QStringLiteral(": ") + m.subject;
        if (entry.dueDate)
            line += QStringLiteral(" (due ") + ts::Formatters::date(*entry.dueDate, ts::DateStyle::Abbreviated) +
                    QStringLiteral(")");
        lines << line;
    }
    return lines.join(u'\n');
}

QString calendarLine(const CalendarDigest& digest) {
    return QStringLiteral("CALENDAR next 7 days: ") + QString::asprintf("%.1f", digest.meetingHours()) +
           QStringLiteral(" h meetings, ") + count(digest.heavyDays().size()) + QStringLiteral(" overloaded days, ") +
           count(digest.daysWithoutFocusBlock().size()) + QStringLiteral(" workdays without a 90-min focus block.");
}

QString socialLine(const QList<SocialPlatform>& platforms, const SocialDigest& digest) {
    // Sorting the names makes the line independent of the order in which the platforms were
    // passed.
    QStringList names;
    for (SocialPlatform platform : platforms) names << displayName(platform);
    std::sort(names.begin(), names.end());  // code-point order
    const std::optional<int> change = digest.changePercent();
    const std::optional<int> peak = digest.peakHour();
    QString line = QStringLiteral("SOCIAL (") + names.join(QStringLiteral(", ")) + QStringLiteral("): ") +
                   count(digest.total30) + QStringLiteral(" actions in 30 days (") +
                   (change ? ts::Formatters::percent(*change / 100.0, 0, {}, true) + QStringLiteral(" vs prior")
                           : QStringLiteral("no trend")) +
                   QStringLiteral("), created ") + count(digest.created30) + QStringLiteral(", consumed ") +
                   count(digest.consumed30) + QStringLiteral(", late nights ") + count(digest.lateNights14) +
                   QStringLiteral("/14, peak hour ") +
                   (peak ? QString::number(*peak) + QStringLiteral(":00") : QStringLiteral("n/a")) +
                   QStringLiteral(". Interests: ") + digest.interests.mid(0, 5).join(QStringLiteral(", ")) +
                   QStringLiteral(".");
    if (!digest.driftingPeople.isEmpty())
        line += QStringLiteral(" Drifting contacts: ") + digest.driftingPeople.join(QStringLiteral(", ")) +
                QStringLiteral(".");
    return line;
}

}  // namespace

QString connectionsSummary(const ConnectionsSummaryInput& input) {
    QStringList blocks;
    if (input.email) blocks << inboxLines(*input.email);
    if (input.calendar) blocks << calendarLine(*input.calendar);
    // The social digest is not optional, so the platform list decides: with an empty list the
    // digest is ignored, whatever it holds.
    if (!input.platforms.isEmpty()) blocks << socialLine(input.platforms, input.social);
    if (blocks.isEmpty()) return QStringLiteral("No connected email, calendar, or social accounts.");
    return blocks.join(u'\n');
}
