/*
 * Builds dossiers for a meeting from its title, attendee texts, contacts, mails, tasks and earlier
 * recordings, then checks what was picked and how it reads as prompt text. The input comes from
 * small factory functions, and its dates are offsets from one fixed start time. Most tests fill
 * just the lists they need and leave the others empty, so a section that appears can be traced to
 * one source. Where a list has an upper limit, the test supplies more entries than are kept.
 */
#include "Tessaly/ChiefOfStaff/MeetingDossier.h"

#include "System/Foundation/Formatters.h"

#include <gtest/gtest.h>

namespace {

// Passed to each build as the start of the meeting. Recordings count as earlier or later relative
// to it, so the tests give the same result on any day they run.
const QDateTime kStart = QDateTime(QDate(2024, 6, 10), QTime(14, 0), Qt::UTC);

// Role, company, health and last contact stay at their defaults, which is what gives the shortest
// attendee line, "- Bo; relationship new".
PersonCard card(const QString& name, const QString& email = {}) {
    PersonCard c;
    c.id = name;
    c.name = name;
    c.email = email;
    return c;
}

// The id is random, so tests compare titles.
SecretaryTask task(const QString& title, bool done = false) {
    SecretaryTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.isCompleted = done;
    return t;
}

EmailMessage mail(const QString& from, const QDateTime& date, const QString& subject = QStringLiteral("Hello")) {
    EmailMessage m;
    m.id = subject;
    m.fromAddress = from;
    m.subject = subject;
    // Longer than the 120 characters that the prompt keeps, so that the cut can be seen.
    m.snippet = QString(130, u's');
    m.date = date;
    return m;
}

MeetingRecord recording(const QString& title, const QDateTime& date, bool withMinutes = true) {
    MeetingRecord r;
    r.title = title;
    r.date = date;
    if (withMinutes) {
        MeetingMinutes minutes;
        // Six of each, more than the dossier keeps: four decisions and five action items.
        for (int i = 1; i <= 6; ++i) {
            minutes.decisions.append(QStringLiteral("D%1").arg(i));
            minutes.actionItems.append({QStringLiteral("A%1").arg(i), QStringLiteral("me"), {}});
        }
        r.minutes = minutes;
    }
    return r;
}

// Runs a whole build for a single attendee and returns the name of the matched card. The result is
// empty both when the attendee was dropped and when no card matched.
std::optional<QString> matchedName(const QString& attendee, const QList<PersonCard>& people) {
    const auto d = MeetingDossier::build(QStringLiteral("x"), {attendee}, people, {}, {}, {}, kStart);
    if (d.attendees.isEmpty() || !d.attendees.first().person) return std::nullopt;
    return d.attendees.first().person->name;
}

}  // namespace

TEST(MeetingDossier, NothingKnownGivesAnEmptyDossierAndPrompt) {
    // The task is there on purpose: it shares no keyword with the title and names no attendee, so
    // an open task alone must not make the dossier non-empty.
    const auto d = MeetingDossier::build(QStringLiteral("Quarterly planning"), {QStringLiteral(" \t "), QString()}, {},
                                         {}, {task(QStringLiteral("Buy milk"))}, {}, kStart);
    EXPECT_TRUE(d.attendees.isEmpty());  // blank attendee texts are dropped
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.promptText(), QString());
}

TEST(MeetingDossier, AttendeesMatchByAddressFirstThenByNameWithLengthRules) {
    const QList<PersonCard> people{card(QStringLiteral("Samantha Lee")), card(QStringLiteral("Bo")),
                                   card(QStringLiteral("J. Doe"), QStringLiteral("Jane@Example.com"))};
    struct Case {
        QString attendee;
        std::optional<QString> expected;
    };
    // Containment works in both directions: "Samantha" lies inside a card's name, and "Samantha
    // Lee and co" has a card's name inside it. The length rule applies to the shorter text, yet
    // "Bo" still finds its card because an exact match is exempt.
    const QList<Case> cases{
        {QStringLiteral("Jane Doe <jane@example.com>"), QStringLiteral("J. Doe")},  // by address, before names
        {QStringLiteral("Sam"), std::nullopt},                                      // too short to be contained
        {QStringLiteral("Samantha"), QStringLiteral("Samantha Lee")},
        {QStringLiteral("  SAMANTHA LEE\t"), QStringLiteral("Samantha Lee")},
        {QStringLiteral("Bo"), QStringLiteral("Bo")},
        {QStringLiteral("Bob Smith"), std::nullopt},  // "bo" is contained, but the name is too short
        {QStringLiteral("Samantha Lee and co"), QStringLiteral("Samantha Lee")},
    };
    for (const Case& c : cases) EXPECT_EQ(matchedName(c.attendee, people), c.expected) << c.attendee.toStdString();
    // The attendee keeps its text exactly.
    const auto d = MeetingDossier::build(QStringLiteral("x"), {QStringLiteral("  Bo ")}, people, {}, {}, {}, kStart);
    // The attendee's own text keeps its spaces, while the prompt line is written from the matched
    // card and so reads "Bo".
    EXPECT_EQ(d.attendees.first().name, QStringLiteral("  Bo "));
    EXPECT_FALSE(d.isEmpty());
    EXPECT_EQ(d.promptText(), QStringLiteral("ATTENDEE CONTEXT:\n- Bo; relationship new"));
}

TEST(MeetingDossier, RecentMailFromMatchedAddressesNewestFirst) {
    const QList<PersonCard> people{card(QStringLiteral("Jane Doe"), QStringLiteral("jane@example.com"))};
    // Mail dated after the meeting's start counts too. Sorted from newest to oldest, Jane's mails
    // are "after", m1 to m6 and "old"; the limit of five leaves m5, m6 and "old" out.
    QList<EmailMessage> mails{mail(QStringLiteral("JANE@example.com"), kStart.addDays(-15), QStringLiteral("old")),
                              mail(QStringLiteral("jane@example.com"), kStart.addDays(2), QStringLiteral("after")),
                              mail(QStringLiteral("other@example.com"), kStart, QStringLiteral("stranger"))};
    for (int i = 1; i <= 6; ++i)
        mails.append(mail(QStringLiteral("jane@example.com"), kStart.addDays(-i), QStringLiteral("m%1").arg(i)));
    // The attendee is matched by name, and the address on the card then selects the mails.
    const auto d = MeetingDossier::build(QStringLiteral("x"), {QStringLiteral("Jane")}, people, mails, {}, {}, kStart);
    QStringList subjects;
    for (const auto& m : d.recentEmails) subjects.append(m.subject);
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("after"), QStringLiteral("m1"), QStringLiteral("m2"),
                                     QStringLiteral("m3"), QStringLiteral("m4")}));
    // The newline at the end pins the cut: without it, a snippet left at 130 characters would
    // contain the expected text as well.
    EXPECT_TRUE(d.promptText().contains(QStringLiteral("RECENT EMAILS FROM ATTENDEES:\n- jane@example.com: after — ") +
                                        QString(120, u's') + u'\n'));
}

TEST(MeetingDossier, OpenTasksByFirstNameOrSharedKeywords) {
    const QList<PersonCard> people{card(QStringLiteral("Al Jones")), card(QStringLiteral("Maria Rossi"))};
    // The first task is found through the title keyword "budget" and the third through the first
    // name "Maria", in any letter case. The results keep the order of this list.
    const QList<SecretaryTask> tasks{task(QStringLiteral("Send budget numbers")),
                                     task(QStringLiteral("Ask al about lunch")),  // two-letter first names are unused
                                     task(QStringLiteral("Call MARIA back")),
                                     task(QStringLiteral("Budget draft"), true)};  // completed
    const auto d =
        MeetingDossier::build(QStringLiteral("Q3 budget review"), {QStringLiteral("Al Jones"), QStringLiteral("Maria")},
                              people, {}, tasks, {}, kStart);
    // Neither "Q3" nor "review" counts as a keyword, so one shared word is enough for this title.
    EXPECT_EQ(MeetingDossier::titleKeywords(QStringLiteral("Q3 budget review")),
              QSet<QString>{QStringLiteral("budget")});
    QStringList titles;
    for (const auto& t : d.openTasks) titles.append(t.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Send budget numbers"), QStringLiteral("Call MARIA back")}));

    // Three keywords need one shared, four need two.
    const QList<SecretaryTask> one{task(QStringLiteral("launch notes"))};
    EXPECT_EQ(
        MeetingDossier::build(QStringLiteral("launch pricing roadmap"), {}, {}, {}, one, {}, kStart).openTasks.size(),
        1);
    EXPECT_EQ(MeetingDossier::build(QStringLiteral("launch pricing roadmap hiring"), {}, {}, {}, one, {}, kStart)
                  .openTasks.size(),
              0);
    QList<SecretaryTask> many;
    // All seven match the title, and five are kept.
    for (int i = 0; i < 7; ++i) many.append(task(QStringLiteral("budget %1").arg(i)));
    EXPECT_EQ(MeetingDossier::build(QStringLiteral("budget"), {}, {}, {}, many, {}, kStart).openTasks.size(), 5);
}

TEST(MeetingDossier, LastTimeIsTheLatestEarlierRecordingWithMinutesOnTheSubject) {
    // Each of the last three records is nearer to the start than the one expected, and each fails
    // a different condition: no minutes, a later date, another subject. Of the two left, 7 days
    // ago beats 20 days ago.
    const QList<MeetingRecord> records{
        recording(QStringLiteral("Budget planning"), kStart.addDays(-20)),
        recording(QStringLiteral("Budget planning"), kStart.addDays(-7)),
        recording(QStringLiteral("Budget planning"), kStart.addDays(-2), false),  // no minutes
        recording(QStringLiteral("Budget planning"), kStart.addDays(1)),          // after the meeting
        recording(QStringLiteral("Hiring plan"), kStart.addDays(-1)),
    };
    // The shared keywords are divided by the larger of the two keyword counts. One shared word out
    // of two gives 0.5, which is enough; the last check of this test has one out of three, which
    // is not.
    const auto d =
        MeetingDossier::build(QStringLiteral("Q3 budget review"), {}, {}, {}, {}, records, kStart);  // 1 ÷ max(2, 1)
    // Stops the test if nothing was found, since the optional is dereferenced below.
    ASSERT_TRUE(d.lastTime);
    EXPECT_EQ(d.lastTime->date, kStart.addDays(-7));
    EXPECT_EQ(d.lastTime->decisions.size(), 4);
    EXPECT_EQ(d.lastTime->actionItems, (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
                                                    QStringLiteral("A4"), QStringLiteral("A5")}));
    // With no attendees, mails or tasks, the prompt consists of this section alone. The expected
    // date goes through the same formatter, so the check does not depend on how dates are written.
    EXPECT_EQ(d.promptText(), QStringLiteral("LAST TIME (Budget planning, ") +
                                  ts::Formatters::date(kStart.addDays(-7), ts::DateStyle::Abbreviated) +
                                  QStringLiteral("):\nDecisions: D1; D2; D3; D4\nAction items: A1; A2; A3; A4; A5"));
    // Too little overlap: 1 shared ÷ max(3, 1).
    EXPECT_FALSE(MeetingDossier::build(QStringLiteral("budget"), {}, {}, {}, {},
                                       {recording(QStringLiteral("budget hiring plan"), kStart.addDays(-1))}, kStart)
                     .lastTime);
}

TEST(MeetingDossier, AttendeeLineNamesRoleCompanyHealthAndLastContact) {
    // A card with all its details, the counterpart to the bare "Bo" line: role and company are
    // joined by "at", and the last contact is added at the end.
    PersonCard c = card(QStringLiteral("Jane Doe"), QStringLiteral("jane@example.com"));
    c.role = QStringLiteral("CFO");
    c.company = QStringLiteral("Acme");
    c.health = RelationshipHealth::fading;
    c.lastContact = kStart.addDays(-3);
    EXPECT_EQ(MeetingDossier::attendeeLine(c),
              QStringLiteral("- Jane Doe, CFO at Acme; relationship fading; last contact ") +
                  ts::Formatters::date(kStart.addDays(-3), ts::DateStyle::Abbreviated));
}
