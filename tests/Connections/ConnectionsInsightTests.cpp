// The whole-picture pillars and the assistant's summary of connected data, from digests
// built by hand.
#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/ConnectionsSummary.h"
#include "Tessaly/Connections/HolisticPillars.h"
#include "tests/Connections/Printers.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace insight_test {

using C = EmailTriage::Category;

// The address is the same for each entry, so a summary line that shows it proves the fallback for
// an empty sender name.
EmailTriage entry(C category, QString fromName = QStringLiteral("Ann"), QString subject = QStringLiteral("Hi")) {
    EmailTriage t;
    t.message.fromName = std::move(fromName);
    t.message.fromAddress = QStringLiteral("ann@example.test");
    t.message.subject = std::move(subject);
    t.category = category;
    return t;
}

// Only total follows from the list, and it is read from d.triaged because the parameter has been
// moved from by then. The unread count and the oldest age are free inputs: a digest can hold 4
// entries and report 12 unread.
EmailDigest inbox(QList<EmailTriage> triaged, int oldest = 0, int unread = 0) {
    EmailDigest d;
    d.triaged = std::move(triaged);
    d.total = int(d.triaged.size());
    d.oldestUnansweredDays = oldest;
    d.unread = unread;
    return d;
}

// Sets just the three values the pillar and summary tests vary. The back-to-back count is given
// directly, not derived from any meetings.
CalendarDayLoad day(int meetingMinutes, int freeMinutes, int backToBack = 0) {
    CalendarDayLoad d;
    d.meetingMinutes = meetingMinutes;
    d.longestFreeMinutes = freeMinutes;
    d.backToBack = backToBack;
    return d;
}

// The total is derived so that it cannot disagree with its two parts: created 10 and consumed 15
// give 25 actions, which against a previous 20 is a rise of 25%.
SocialDigest socialDigest(int created, int consumed, int previous = 0, int lateNights = 0) {
    SocialDigest s;
    s.created30 = created;
    s.consumed30 = consumed;
    s.total30 = created + consumed;
    s.previous30 = previous;
    s.lateNights14 = lateNights;
    return s;
}

// Holds the parts of a pillar that the tests compare, so one EXPECT_EQ checks name, score and
// headline together. An empty score means not measured, which is different from a score of 0.
struct PillarView {
    QString name;
    std::optional<int> score;
    QString headline;
    bool operator==(const PillarView&) const = default;
};
// GoogleTest finds this printer through the namespace of PillarView, so it has to stay beside the
// type. An unmeasured score prints as a dash.
void PrintTo(const PillarView& p, std::ostream* out) {
    *out << p.name.toStdString() << " " << (p.score ? std::to_string(*p.score) : "-") << " "
         << p.headline.toStdString();
}

// Looks a pillar up by name, so tests do not depend on its position. An absent pillar gives an
// empty view, which makes a comparison fail with a readable message instead of an index out of
// range.
PillarView pillar(const QList<HolisticPillar>& pillars, const char* name) {
    for (const HolisticPillar& p : pillars)
        if (p.name == QLatin1String(name)) return {p.name, p.score, p.headline};
    return {};
}

// Work and Life take their scores from the last two arguments and need no connected source, so 70
// and 55 come through unchanged. The other three stay in the list without a score and name the
// source to connect. Relationships is left out altogether.
TEST(HolisticPillars, NothingConnectedGivesFivePillarsAskingForSources) {
    const QList<HolisticPillar> pillars = makeHolisticPillars(std::nullopt, std::nullopt, std::nullopt, 70, 55);
    QStringList names;
    for (const HolisticPillar& p : pillars) names << p.name;
    EXPECT_EQ(names, (QStringList{"Work", "Life", "Communication", "Focus", "Digital wellbeing"}));
    EXPECT_EQ(pillars[0].score, 70);
    EXPECT_EQ(pillars[1].score, 55);
    EXPECT_EQ(pillar(pillars, "Communication"),
              (PillarView{"Communication", std::nullopt, "Connect email to measure"}));
    EXPECT_EQ(pillar(pillars, "Focus"), (PillarView{"Focus", std::nullopt, "Allow calendar access to measure"}));
    EXPECT_EQ(pillar(pillars, "Digital wellbeing"),
              (PillarView{"Digital wellbeing", std::nullopt, "Import a social archive to measure"}));
}

// The headline counts only entries that need a reply, so the deadline in the second row lowers the
// score without appearing in the text. An oldest age of 2 days costs nothing in the quiet row, and
// twenty replies stop at 0 instead of going negative.
TEST(HolisticPillars, Communication) {
    QList<EmailTriage> twenty;
    for (int i = 0; i < 20; ++i) twenty << entry(C::needsReply);
    struct Case {
        const char* name;
        EmailDigest digest;
        PillarView expected;
    } cases[] = {
        {"empty inbox counts as not connected", inbox({}), {"Communication", std::nullopt, "Connect email to measure"}},
        {"two replies, a deadline, oldest 5 days",
         inbox({entry(C::needsReply), entry(C::needsReply), entry(C::deadline), entry(C::noise)}, 5, 12),
         {"Communication", 68, QStringLiteral("2 replies waiting \u00B7 12 unread")}},
        {"quiet inbox", inbox({entry(C::fyi)}, 2), {"Communication", 100, "Inbox under control"}},
        {"twenty replies floor at 0",
         inbox(twenty, 9, 20),
         {"Communication", 0, QStringLiteral("20 replies waiting \u00B7 20 unread")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pillar(makeHolisticPillars(c.digest, std::nullopt, std::nullopt, 0, 0), "Communication"), c.expected)
            << c.name;
}

// The meetings add up to 300 + 300 + 60 + 40 + 54 = 754 minutes, or 12.57 hours, shown as 12.6.
// The days without a focus block are the first, third and fourth, whose longest free stretches are
// 60, 30 and 30 minutes.
TEST(HolisticPillars, Focus) {
    CalendarDigest week;
    // Two heavy days, three without a 90-minute block (one of them heavy), one day with
    // three back-to-back pairs and one with two.
    week.days = {day(300, 60), day(300, 120), day(0, 30), day(0, 30), day(60, 200, 3), day(40, 200, 2), day(54, 480)};
    const QList<HolisticPillar> pillars = makeHolisticPillars(std::nullopt, week, std::nullopt, 0, 0);
    EXPECT_EQ(pillar(pillars, "Focus"),
              (PillarView{"Focus", 40, QStringLiteral("12.6 h of meetings \u00B7 3 days without a focus block")}));
    // A calendar digest with no days counts as not measured, just like having no calendar.
    EXPECT_EQ(pillar(makeHolisticPillars(std::nullopt, CalendarDigest{}, std::nullopt, 0, 0), "Focus").score,
              std::nullopt);
}

// The ratio is consumed to created: 29 to 2 gives 14.5 and costs nothing, while 20 with nothing
// created counts as 20 and lowers the score to 85. A trend needs at least 20 earlier actions: 28
// after 20 is 40% up and costs 10 points, but 28 after 19 is ignored.
TEST(HolisticPillars, DigitalWellbeingAndRelationships) {
    SocialDigest people = socialDigest(5, 5);
    people.topPeople = {"A", "B", "C", "D", "E"};
    SocialDigest drifting = socialDigest(5, 5);
    drifting.topPeople = {"A"};
    drifting.driftingPeople = {"Bo", "Cy"};
    SocialDigest platformOnly;  // activities a year old: no counts, one platform statistic
    platformOnly.platforms = {SocialDigest::PlatformStat{SocialPlatform::x, 0, 0, 0, 0}};
    struct Case {
        const char* name;
        SocialDigest digest;
        std::optional<int> wellbeing;
        std::optional<int> relationships;  // none: no Relationships pillar
        QString relationshipHeadline;
    } cases[] = {
        {"only consuming: ratio 20", socialDigest(0, 20), 85, 85, "Staying in touch"},
        {"ratio 14.5", socialDigest(2, 29), 100, 85, "Staying in touch"},
        {"19 before: no trend", socialDigest(10, 18, 19), 100, 85, "Staying in touch"},
        {"40% up", socialDigest(10, 18, 20), 90, 85, "Staying in touch"},
        {"late nights", socialDigest(5, 5, 0, 3), 82, 85, "Staying in touch"},
        {"five top people", people, 100, 100, "Staying in touch"},
        {"drifting", drifting, 100, 64, "Reconnect with Bo, Cy"},
        {"old activity still measures", platformOnly, 100, 85, "Staying in touch"},
        {"no activity at all", SocialDigest{}, std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const QList<HolisticPillar> pillars = makeHolisticPillars(std::nullopt, std::nullopt, c.digest, 0, 0);
        EXPECT_EQ(pillar(pillars, "Digital wellbeing").score, c.wellbeing) << c.name;
        // Relationships is the sixth pillar and appears only when the digest holds some activity.
        // Without any, the list keeps its usual five.
        EXPECT_EQ(pillars.size(), c.relationships ? 6 : 5) << c.name;
        if (c.relationships) {
            EXPECT_EQ(pillar(pillars, "Relationships"),
                      (PillarView{"Relationships", c.relationships, c.relationshipHeadline}))
                << c.name;
        }
    }
    EXPECT_EQ(
        pillar(makeHolisticPillars(std::nullopt, std::nullopt, socialDigest(4, 8, 0, 2), 0, 0), "Digital wellbeing")
            .headline,
        QStringLiteral("12 actions in 30 days \u00B7 2 late nights"));
}

// The default QLocale belongs to the whole process. It is fixed to US English for the expected
// texts and set back to the system's after each test, so that other tests in the same program do
// not inherit it.
class ConnectionsSummaryTest : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(ConnectionsSummaryTest, NothingConnected) {
    EXPECT_EQ(connectionsSummary({}), QStringLiteral("No connected email, calendar, or social accounts."));
}

TEST_F(ConnectionsSummaryTest, InboxLineAndAtMostSixActionLines) {
    // An inbox that is connected but empty still gets its line of zeros; only a missing digest
    // leaves the line out. The Communication pillar differs here and treats an empty inbox as not
    // connected.
    EXPECT_EQ(connectionsSummary({inbox({}), std::nullopt, {}, {}}),
              QStringLiteral("INBOX (0 recent, 0 unread): 0 need a reply (oldest 0 d), 0 deadlines, 0 bills, 0 "
                             "career, 0% newsletters."));

    EmailTriage due = entry(C::bill, QString(), QStringLiteral("Invoice"));
    due.dueDate = QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC);
    // Seven of the ten entries call for action, in the order R1, Invoice, D1, C1, R2, D2, R3. The
    // limit of six cuts R3 from the list, yet the first line still counts it among the 3 replies.
    // Meeting, noise and fyi entries get no line of their own.
    EmailDigest digest = inbox({entry(C::meeting, "M"), entry(C::needsReply, "R1"), entry(C::noise, "N"), due,
                                entry(C::deadline, "D1"), entry(C::career, "C1"), entry(C::needsReply, "R2"),
                                entry(C::fyi, "F"), entry(C::deadline, "D2"), entry(C::needsReply, "R3")},
                               4, 7);
    // The newsletter percentage comes from this field and is not counted from the entries, of
    // which one in ten is noise.
    digest.noiseShare = 0.42;
    const QStringList lines = connectionsSummary({digest, std::nullopt, {}, {}}).split(u'\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("INBOX (10 recent, 7 unread): 3 need a reply (oldest 4 d), 2 deadlines, "
                                             "1 bills, 1 career, 42% newsletters."));
    // Action lines keep the order of the digest and are not grouped by category. The bill has no
    // sender name, so its address stands in, and its due date goes through the same formatter as
    // the summary's.
    EXPECT_EQ(lines.mid(1), (QStringList{"- [Needs a reply] R1: Hi",
                                         "- [Bills & payments] ann@example.test: Invoice (due " +
                                             ts::Formatters::date(*due.dueDate, ts::DateStyle::Abbreviated) + ")",
                                         "- [Deadlines] D1: Hi", "- [Career] C1: Hi", "- [Needs a reply] R2: Hi",
                                         "- [Deadlines] D2: Hi"}));
}

// Meeting hours are the minutes of all days over 60: 90 + 45 + 0 = 135 minutes, or 2.25 hours. A
// calendar without days still prints its line, with zeros.
TEST_F(ConnectionsSummaryTest, CalendarAndSocialLines) {
    CalendarDigest week;
    week.days = {day(90, 400), day(45, 400), day(0, 540)};
    EXPECT_DOUBLE_EQ(week.meetingHours(), 2.25);
    EXPECT_EQ(connectionsSummary({std::nullopt, CalendarDigest{}, {}, {}}),
              QStringLiteral("CALENDAR next 7 days: 0.0 h meetings, 0 overloaded days, 0 workdays without a 90-min "
                             "focus block."));

    // 25 actions after 20 print as +25%. The only filled hour, 21, becomes the peak. Of the six
    // interests the first five are shown, so hiking is missing from the text.
    SocialDigest social = socialDigest(10, 15, 20, 3);
    social.hourHistogram[21] = 9;
    social.interests = {"chess", "jazz", "rust", "go", "tea", "hiking"};
    social.driftingPeople = {"Bo", "Cy"};
    // The platforms are passed out of order on purpose for the check: the summary lists them
    // alphabetically by display name.
    const QList<SocialPlatform> platforms{SocialPlatform::youtube, SocialPlatform::tiktok, SocialPlatform::x,
                                          SocialPlatform::threads};
    EXPECT_EQ(connectionsSummary({std::nullopt, std::nullopt, platforms, social}),
              QStringLiteral("SOCIAL (Threads, TikTok, X (Twitter), YouTube): 25 actions in 30 days (+25% vs prior), "
                             "created 10, consumed 15, late nights 3/14, peak hour 21:00. Interests: chess, jazz, "
                             "rust, go, tea. Drifting contacts: Bo, Cy."));
    // With 19 earlier actions there is no trend, even though activity fell to 0. With no hour
    // filled the peak is n/a. The sentence on drifting contacts disappears when there are none,
    // but the one on interests stays with an empty list.
    EXPECT_EQ(connectionsSummary({std::nullopt, std::nullopt, {SocialPlatform::x}, socialDigest(0, 0, 19)}),
              QStringLiteral("SOCIAL (X (Twitter)): 0 actions in 30 days (no trend), created 0, consumed 0, late "
                             "nights 0/14, peak hour n/a. Interests: ."));
}

}  // namespace insight_test
