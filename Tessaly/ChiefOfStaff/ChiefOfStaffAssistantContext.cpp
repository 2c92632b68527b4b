// The chief of staff's blocks for the assistant's prompts: today's plan with the waiting
// suggestions, the people who need attention, and the money overview.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Life/LifeAdminRecords.h"

namespace {

QString timeOfDay(const QDateTime& moment) { return ts::Formatters::time(moment, ts::TimeStyle::Short); }
QString dateOf(const QDateTime& moment) { return ts::Formatters::date(moment, ts::DateStyle::Abbreviated); }

}  // namespace

// The kind appears as its raw value, not as a display text, so renaming raw values also changes
// what the assistant reads.
QString planBlockLine(const PlanBlock& block) {
    return timeOfDay(block.start) + QStringLiteral("\u2013") + timeOfDay(block.end) + u' ' + ts::rawValue(block.kind) +
           QStringLiteral(": ") + block.title;
}

// The comma belongs to the phrase, so a caller can append it unconditionally and gets nothing at
// all when no contact is known.
QString lastContactPhrase(const std::optional<QDateTime>& lastContact) {
    return lastContact ? QStringLiteral(", last contact ") + dateOf(*lastContact) : QString();
}

// An empty company takes its parentheses with it, so the line never shows an empty pair.
QString personLine(const PersonCard& person) {
    return QStringLiteral("- ") + person.name +
           (person.company.isEmpty() ? QString() : QStringLiteral(" (") + person.company + u')') +
           QStringLiteral(": ") + ts::rawValue(person.health) + lastContactPhrase(person.lastContact);
}

// Amounts are rounded to whole units, 49.6 to 50, and carry no currency.
QString dueLine(const MoneySummary::Due& due) {
    return QStringLiteral("- ") + due.kind + QStringLiteral(": ") + due.name + u' ' +
           QString::asprintf("%.0f", due.amount) + QStringLiteral(" on ") + dateOf(due.date);
}

// Reads the plan and proposals as they stand and does not refresh them. Each section has a
// fallback text, so a heading never stands over nothing.
QString ChiefOfStaff::assistantContext() const {
    QStringList blocks;
    for (const PlanBlock& block : m_todayPlan.blocks) blocks << planBlockLine(block);
    QStringList suggestions;
    // Only the first eight in stored order go into the prompt, while the plan's blocks are not
    // limited. A shorter list is taken whole.
    for (const Proposal& proposal : m_proposals.mid(0, 8))
        suggestions << QStringLiteral("- [") + ts::displayText(proposal.agent) + QStringLiteral("] ") + proposal.title +
                           QStringLiteral(": ") + proposal.rationale;
    return QStringLiteral("TODAY'S PLAN\n") + (blocks.isEmpty() ? QStringLiteral("No blocks.") : blocks.join(u'\n')) +
           (m_todayPlan.note.isEmpty() ? QString() : u'\n' + m_todayPlan.note) +
           QStringLiteral("\nSUGGESTIONS AWAITING APPROVAL\n") +
           (suggestions.isEmpty() ? QStringLiteral("None.") : suggestions.join(u'\n'));
}

QString ChiefOfStaff::peopleContext() const {
    // One moment serves both the context and the follow-up test below, so the two cannot disagree
    // about what is due.
    const QDateTime current = now();
    const QList<PersonCard> people = makeContext(current).people;
    QStringList lines;
    for (const PersonCard& person : people) {
        // Counts the lines written, not the people looked at. With 40 people of whom 12 need
        // attention, the heading says 40 and ten lines follow.
        if (lines.size() == 10) break;
        // A follow-up that is due is enough on its own, whatever the relationship's health.
        const bool attention = person.health == RelationshipHealth::fading ||
                               person.health == RelationshipHealth::cold ||
                               (person.followUpDue && *person.followUpDue <= current);
        if (attention) lines << personLine(person);
    }
    return QStringLiteral("PEOPLE (%1 total)\n").arg(people.size()) + lines.join(u'\n');
}

QString ChiefOfStaff::moneyContext() const {
    // The source is an optional function; without one the text is built from a default summary.
    const MoneySummary summary = m_sources.moneySummary ? m_sources.moneySummary(now()) : MoneySummary();
    // The sum runs over all upcoming payments, though only eight are listed: ten payments of 20
    // show as 200 above eight lines.
    double due = 0;
    for (const MoneySummary::Due& payment : summary.upcoming) due += payment.amount;
    QStringList lines;
    for (const MoneySummary::Due& payment : summary.upcoming.mid(0, 8)) lines << dueLine(payment);
    // The payment lines are appended after formatting, so a percent sign in a name is not read as
    // a format code.
    return QString::asprintf(
               "MONEY\nSpent this month: %.0f (last month %.0f). Subscriptions: %.0f/month (%d). Due in 30 days: "
               "%.0f.\n",
               summary.spentThisMonth, summary.spentLastMonth, summary.subscriptionsMonthly, summary.subscriptionCount,
               due) +
           lines.join(u'\n');
}
