// The three job-board replies become job listings; a reply of the wrong shape fails whole.
#include "Tessaly/Sources/JobBoardParser.h"
#include "tests/Sources/SourcesFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using sources_test::may1;

namespace {

// Takes a QJsonValue so that a bare array (Lever's reply) and an object (Greenhouse's and Ashby's)
// both pass through one helper. Any other kind of value would come out as an empty object, so text
// that is no JSON has to be given to the parser directly.
QByteArray bytes(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson() : QJsonDocument(v.toObject()).toJson();
}

// The id stays a QJsonValue so that a test can pass a number, a string, a fraction or a boolean.
// Location, company and dates are left out, so each test adds just the optional fields it is
// about.
QJsonObject greenhouseJob(const QJsonValue& id, const QString& title = "Engineer") {
    return QJsonObject{{"id", id}, {"title", title}, {"absolute_url", "https://boards.example.com/acme/jobs/1"}};
}

// The board name "acme-labs" matters: the company "Acme Labs" is expected from it wherever a job
// has no company_name.
QList<JobListing> greenhouse(const QJsonArray& jobs) {
    return JobBoardParser::parse(bytes(QJsonObject{{"jobs", jobs}}), JobBoard::greenhouse("acme-labs"));
}

// True only when parse throws a ResolveError. An error of another case still returns true but is
// recorded as a failure here, and an exception of another type leaves the helper and fails the
// test.
bool fails(const QByteArray& body, const JobBoard& board) {
    try {
        JobBoardParser::parse(body, board);
        return false;
    } catch (const SourceResolver::ResolveError& e) {
        EXPECT_EQ(e.errorCase(), SourceResolver::ResolveError::Case::invalid);
        return true;
    }
}

}  // namespace

TEST(JobBoardParserTest, GreenhouseReplies) {
    QJsonObject remote = greenhouseJob("77");
    remote["location"] = QJsonObject{{"name", "Remote - US"}};
    remote["company_name"] = "Acme Incorporated";
    // Escaped HTML: decoding the entities gives tags, and those must then go too. The closing b, p
    // and the list tags between "there" and "Go" have to leave one space, or the words would run
    // together.
    remote["content"] = "&lt;p&gt;Hello &lt;b&gt;there&lt;/b&gt;&lt;/p&gt;&lt;ul&gt;&lt;li&gt;Go&lt;/li&gt;&lt;/ul&gt;";
    remote["first_published"] = "2024-05-01T10:00:00Z";
    // A month later than first_published, so the listing's date shows which of the two was used.
    remote["updated_at"] = "2024-06-01T10:00:00Z";
    QJsonObject nullLocation = greenhouseJob(123);
    nullLocation["location"] = QJsonValue::Null;
    // 06:00 at four hours behind UTC is 10:00 UTC, the same instant as may1, so this also checks
    // that the offset is applied.
    nullLocation["updated_at"] = "2024-05-01T06:00:00-04:00";
    QJsonObject unnamedLocation = greenhouseJob("x-9");
    unnamedLocation["location"] = QJsonObject{};
    unnamedLocation["company_name"] = "";
    unnamedLocation["first_published"] = "yesterday";
    unnamedLocation["updated_at"] = "2024-05-01T10:00:00Z";
    QJsonObject badAddress = greenhouseJob(5);
    // The space in the host makes this no valid URL. Such a job is left out alone: four jobs go in
    // and three listings come out, while a missing title fails the whole reply.
    badAddress["absolute_url"] = "https://exa mple.com/jobs/5";

    const QList<JobListing> listings = greenhouse({remote, nullLocation, unnamedLocation, badAddress});
    ASSERT_EQ(listings.size(), 3);
    // The values are matched by position, so a field added to or moved within JobListing shifts
    // them. The remote flag here can come only from the location text "Remote - US".
    EXPECT_EQ(listings[0], (JobListing{"gh-77",
                                       "Engineer",
                                       "Acme Incorporated",
                                       "Remote - US",
                                       QUrl("https://boards.example.com/acme/jobs/1"),
                                       "Greenhouse",
                                       may1,
                                       {},
                                       "",
                                       true,
                                       "Hello there Go",
                                       0,
                                       {}}));
    EXPECT_EQ(listings[1].id, "gh-123");
    EXPECT_EQ(listings[1].company, "Acme Labs");
    EXPECT_EQ(listings[1].location, "");
    EXPECT_FALSE(listings[1].isRemote);
    EXPECT_EQ(listings[1].publishedAt, may1);  // updated_at when first_published is absent
    EXPECT_EQ(listings[2].company, "");        // present, even empty, wins
    EXPECT_EQ(listings[2].location, "");
    EXPECT_FALSE(listings[2].publishedAt);  // an unreadable first_published is not followed by updated_at

    // The same digits as a number or a string give the same id.
    EXPECT_EQ(greenhouse({greenhouseJob(4021)})[0].id, greenhouse({greenhouseJob("4021")})[0].id);
    // An empty jobs array is a valid reply without listings; a reply with no jobs key is an error.
    EXPECT_TRUE(greenhouse({}).isEmpty());
}

TEST(JobBoardParserTest, MalformedRepliesFailWhole) {
    QJsonObject noTitle = greenhouseJob(2);
    noTitle.remove("title");
    QJsonObject locationText = greenhouseJob(3);
    locationText["location"] = "Berlin";
    struct Case {
        const char* what;
        QByteArray body;
        JobBoard board;
    };
    // Null or an empty object was accepted as a location above, but text is not. The job without a
    // title stands after a good one, to show that the good one is not returned either.
    const Case cases[] = {
        {"fractional id", bytes(QJsonObject{{"jobs", QJsonArray{greenhouseJob(1.5)}}}), JobBoard::greenhouse("a")},
        {"boolean id", bytes(QJsonObject{{"jobs", QJsonArray{greenhouseJob(true)}}}), JobBoard::greenhouse("a")},
        {"one job without title", bytes(QJsonObject{{"jobs", QJsonArray{greenhouseJob(1), noTitle}}}),
         JobBoard::greenhouse("a")},
        {"location as text", bytes(QJsonObject{{"jobs", QJsonArray{locationText}}}), JobBoard::greenhouse("a")},
        {"no jobs key", "{}", JobBoard::greenhouse("a")},
        {"not JSON", "<html></html>", JobBoard::greenhouse("a")},
        {"Lever object", bytes(QJsonObject{{"id", "1"}, {"text", "T"}, {"hostedUrl", "https://x.example/"}}),
         JobBoard::lever("a", false)},
        {"Lever without hostedUrl", bytes(QJsonArray{QJsonObject{{"id", "1"}, {"text", "T"}}}),
         JobBoard::lever("a", false)},
        {"Ashby without title", bytes(QJsonObject{{"jobs", QJsonArray{QJsonObject{{"jobUrl", "https://x.example/"}}}}}),
         JobBoard::ashby("a")},
        {"Ashby array", "[]", JobBoard::ashby("a")},
    };
    for (const Case& c : cases) EXPECT_TRUE(fails(c.body, c.board)) << c.what;
}

TEST(JobBoardParserTest, LeverPostings) {
    // The three postings tell the remote rules apart: workplaceType counts as "remote" but not as
    // "Remote", while the location text matches in any letter case. createdAt is in milliseconds:
    // 1714557600000 is 10:00 UTC on 1 May 2024.
    const QJsonArray postings{
        QJsonObject{
            {"id", "p1"},
            {"text", "Designer"},
            {"hostedUrl", "https://jobs.example.com/acme-labs/p1"},
            {"createdAt", 1714557600000.0},
            {"categories", QJsonObject{{"location", "Berlin"}, {"team", "Design"}, {"commitment", "Full-time"}}},
            {"workplaceType", "Remote"},
            {"descriptionPlain", "Draw\nthings"}},
        QJsonObject{{"id", "p2"},
                    {"text", "Writer"},
                    {"hostedUrl", "https://jobs.example.com/acme-labs/p2"},
                    {"workplaceType", "remote"}},
        QJsonObject{{"id", "p3"},
                    {"text", "Support"},
                    {"hostedUrl", "https://jobs.example.com/acme-labs/p3"},
                    {"categories", QJsonObject{{"location", "REMOTE, Europe"}}}},
    };
    const QList<JobListing> listings = JobBoardParser::parse(bytes(postings), JobBoard::lever("acme-labs", true));
    ASSERT_EQ(listings.size(), 3);
    // Team and commitment become the tags, in that order, and the location does not. The line
    // break in the description turns into a space.
    EXPECT_EQ(listings[0], (JobListing{"lever-p1",
                                       "Designer",
                                       "Acme Labs",
                                       "Berlin",
                                       QUrl("https://jobs.example.com/acme-labs/p1"),
                                       "Lever",
                                       may1,
                                       {"Design", "Full-time"},
                                       "",
                                       false,
                                       "Draw things",
                                       0,
                                       {}}));
    EXPECT_TRUE(listings[1].isRemote);
    EXPECT_EQ(listings[1].location, "");
    EXPECT_TRUE(listings[1].tags.isEmpty());
    EXPECT_FALSE(listings[1].publishedAt);
    EXPECT_TRUE(listings[2].isRemote);
}

TEST(JobBoardParserTest, AshbyJobs) {
    const QString longText = QString("0123456789abcdefghi\n").repeated(100);  // 2,000 characters
    // Here the spelling counts the other way round from Lever: "Remote" marks a job as remote and
    // "remote" does not. The isRemote flag is enough by itself.
    const QJsonArray jobs{
        QJsonObject{{"title", "Analyst"},
                    {"jobUrl", "https://jobs.example.com/acme/analyst"},
                    {"workplaceType", "Remote"},
                    {"department", "Finance"},
                    {"publishedAt", "2024-05-01T10:00:00.000Z"},
                    {"descriptionPlain", longText}},
        QJsonObject{{"id", "a2"},
                    {"title", "Chef"},
                    {"jobUrl", "https://jobs.example.com/acme/chef"},
                    {"workplaceType", "remote"},
                    {"location", "Paris"}},
        QJsonObject{
            {"id", "a3"}, {"title", "Pilot"}, {"jobUrl", "https://jobs.example.com/acme/pilot"}, {"isRemote", true}},
    };
    const QList<JobListing> listings =
        JobBoardParser::parse(bytes(QJsonObject{{"jobs", jobs}}), JobBoard::ashby("acme-labs"));
    ASSERT_EQ(listings.size(), 3);
    // Without an id the job's address takes its place, so the listing still has an identifier.
    EXPECT_EQ(listings[0].id, "ashby-https://jobs.example.com/acme/analyst");
    EXPECT_EQ(listings[0].company, "Acme Labs");
    EXPECT_EQ(listings[0].source, "Ashby");
    EXPECT_TRUE(listings[0].isRemote);
    EXPECT_EQ(listings[0].tags, QStringList{"Finance"});
    EXPECT_EQ(listings[0].publishedAt, may1);
    EXPECT_EQ(listings[0].snippet.size(), 600);
    // 600 characters are exactly 30 lines of 20, so the last one kept is a line break. The snippet
    // therefore ends in a space, and trimming after the cut would break this and the size check.
    EXPECT_EQ(listings[0].snippet, longText.left(600).replace(u'\n', u' '));
    EXPECT_EQ(listings[1].id, "ashby-a2");
    EXPECT_FALSE(listings[1].isRemote);
    EXPECT_TRUE(listings[2].isRemote);
}
