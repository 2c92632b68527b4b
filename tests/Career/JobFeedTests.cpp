/*
 * Runs the readers for the three job feeds over fixture files and short inline replies, and
 * compares the listings they return. Each reader takes raw bytes and gives either a list or
 * nothing with an error text. The tests separate two outcomes: an item with an unusable address is
 * left out while its neighbours stay, but an item of the wrong shape fails the whole reply. The
 * snippet function, which turns markup into one line of limited length, is tested on its own at
 * the end. The device zone is shared state, so the test that sets it restores it through a guard.
 */
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Career/JobFeedParser.h"
#include "tests/Career/CareerFixture.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using career_test::ids;

namespace {

// A file that cannot be opened gives empty bytes. That is not JSON, so the test stops at its first
// assertion on the listings.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TESSALY_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected moments in UTC, whatever zone the device is set to.
QDateTime utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Restores the device zone after a test that sets it.
struct ZoneGuard {
    // The zone is put back in the destructor, so it is restored even when an ASSERT leaves the
    // test early. An empty QTimeZone takes the override away.
    explicit ZoneGuard(const char* zone) { ts::Calendar::setDefaultTimeZone(QTimeZone(zone)); }
    ~ZoneGuard() { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

}  // namespace

TEST(JobFeedParser, RemotiveReply) {
    // The zone is fixed so that the outcome does not vary with the machine. The 11:00 UTC expected
    // below is noon in Berlin, which is one hour ahead on 1 March.
    ZoneGuard zone("Europe/Berlin");
    const auto listings = JobFeedParser::parseRemotive(fixture("remotive.json"));
    ASSERT_TRUE(listings);
    // Empty, script and file addresses are dropped; the neighbours stay.
    ASSERT_EQ(ids(*listings), (QStringList{"remotive-101", "remotive-102", "remotive-106"}));
    const JobListing& first = (*listings)[0];
    // The whole record is compared, so a change in any field shows up. The last two values are the
    // match score and the matched skills, which a reader leaves at 0 and empty because scoring is
    // a separate step.
    EXPECT_EQ(first, (JobListing{"remotive-101",
                                 "Data Engineer",
                                 "Acme",
                                 "Remote",
                                 QUrl("https://remotive.example/jobs/101"),
                                 "Remotive",
                                 utc(2024, 3, 1, 11),
                                 {"python", "sql"},
                                 "$100k",
                                 true,
                                 "Build pipelines with Spark",
                                 0,
                                 {}}));
    const JobListing& second = (*listings)[1];
    EXPECT_EQ(second.location, QStringLiteral("USA Only"));
    EXPECT_TRUE(second.isRemote);
    // A date that cannot be read costs the listing its date and nothing else; title, location and
    // remote flag are still there.
    EXPECT_FALSE(second.publishedAt);  // a trailing zone is not the pattern
    EXPECT_EQ(second.salary, QString());
    EXPECT_EQ(second.snippet, QString());      // only tags
    EXPECT_FALSE((*listings)[2].publishedAt);  // fractional seconds
    EXPECT_TRUE((*listings)[2].tags.isEmpty());
}

TEST(JobFeedParser, ArbeitnowReply) {
    const auto listings = JobFeedParser::parseArbeitnow(fixture("arbeitnow.json"));
    ASSERT_TRUE(listings);
    ASSERT_EQ(ids(*listings),
              (QStringList{"arbeitnow-data-engineer-berlin", "arbeitnow-ml-engineer", "arbeitnow-remote-dev"}));
    // The date here is the epoch itself. It has to come through as a real date and must not be
    // mistaken for an absent one, as a plain test for zero would do.
    EXPECT_EQ((*listings)[0], (JobListing{"arbeitnow-data-engineer-berlin",
                                          "Data Engineer",
                                          "Acme GmbH",
                                          "Berlin",
                                          QUrl("https://arbeitnow.example/view/data-engineer-berlin"),
                                          "Arbeitnow",
                                          utc(1970, 1, 1, 0),
                                          {"data"},
                                          "",
                                          false,
                                          "Line one Line two",
                                          0,
                                          {}}));
    EXPECT_FALSE((*listings)[1].isRemote);  // null
    EXPECT_EQ((*listings)[1].location, QString());
    // This is 12:00:00.5 UTC on 1 March 2024. The half second has to survive, so the reader may
    // not cut the timestamp to whole seconds.
    EXPECT_EQ((*listings)[1].publishedAt, QDateTime::fromMSecsSinceEpoch(1709294400500, Qt::UTC));
    EXPECT_TRUE((*listings)[2].isRemote);
    EXPECT_FALSE((*listings)[2].publishedAt);
}

TEST(JobFeedParser, MuseReply) {
    const auto listings = JobFeedParser::parseMuse(fixture("muse.json"));
    ASSERT_TRUE(listings);
    ASSERT_EQ(ids(*listings), (QStringList{"muse-7", "muse-9"}));  // muse-8 has no refs
    // The places are joined by a middle dot into one text. One of them being remote is enough for
    // the remote flag, although a city is named beside it.
    EXPECT_EQ((*listings)[0], (JobListing{"muse-7",
                                          "Data Engineer",
                                          "Acme",
                                          "New York, NY \u00B7 Flexible / Remote",
                                          QUrl("https://muse.example/jobs/acme/data-engineer"),
                                          "The Muse",
                                          utc(2024, 3, 1, 12),
                                          {},
                                          "",
                                          true,
                                          "Spark & SQL",
                                          0,
                                          {}}));
    // A result with little more than an id, a name and an address is still a listing. What is
    // absent becomes an empty text, a false flag or no date.
    const JobListing& bare = (*listings)[1];
    EXPECT_EQ(bare.location, QString());
    EXPECT_FALSE(bare.isRemote);
    EXPECT_EQ(bare.company, QString());
    EXPECT_FALSE(bare.publishedAt);
    // The offset is applied: 14:00 at +02:00 is 12:00 UTC. The Muse's dates may thus carry a zone,
    // while a trailing zone leaves a Remotive listing without a date. A plain http page is
    // accepted as well.
    EXPECT_EQ(JobFeedParser::parseMuse(R"({"results":[{"id":1,"name":"n","publication_date":"2024-03-01T14:00:00+02:00",
        "refs":{"landing_page":"http://m.example/1"}}]})")
                  ->first()
                  .publishedAt,
              utc(2024, 3, 1, 12));
}

// One malformed item is taken as a sign that the format has changed, so the good items beside it
// are not returned either. An empty list is a valid reply with no jobs. An address that is merely
// unusable, such as the page with a space, drops its item and gives a count of 0 without failing.
TEST(JobFeedParser, RepliesOfTheWrongShapeFailWhole) {
    using Reader = std::optional<QList<JobListing>> (*)(const QByteArray&, QString*);
    const struct {
        const char* name;
        // The readers are called through a plain function pointer, which knows no default
        // arguments, so the error pointer is passed in each call.
        Reader reader;
        QByteArray body;
        std::optional<int> count;  // nothing: the reply fails
    } cases[] = {
        {"empty jobs", JobFeedParser::parseRemotive, R"({"jobs":[]})", 0},
        {"no jobs key", JobFeedParser::parseRemotive, R"({"job":[]})", std::nullopt},
        {"one item without company_name", JobFeedParser::parseRemotive,
         R"({"jobs":[{"id":1,"url":"https://r.example/1","title":"t","company_name":"c"},
                     {"id":2,"url":"https://r.example/2","title":"t"}]})",
         std::nullopt},
        {"tags of the wrong type", JobFeedParser::parseRemotive,
         R"({"jobs":[{"id":1,"url":"https://r.example/1","title":"t","company_name":"c","tags":"a"}]})", std::nullopt},
        {"fractional id", JobFeedParser::parseRemotive,
         R"({"jobs":[{"id":1.5,"url":"https://r.example/1","title":"t","company_name":"c"}]})", std::nullopt},
        {"not JSON", JobFeedParser::parseRemotive, "<html>", std::nullopt},
        {"empty data", JobFeedParser::parseArbeitnow, R"({"data":[]})", 0},
        {"no data key", JobFeedParser::parseArbeitnow, R"({})", std::nullopt},
        {"created_at as text", JobFeedParser::parseArbeitnow,
         R"({"data":[{"slug":"s","company_name":"c","title":"t","url":"https://a.example/s","created_at":"0"}]})",
         std::nullopt},
        {"empty results", JobFeedParser::parseMuse, R"({"results":[]})", 0},
        {"no results key", JobFeedParser::parseMuse, R"({"result":[]})", std::nullopt},
        {"company without name", JobFeedParser::parseMuse,
         R"({"results":[{"id":1,"name":"n","company":{},"refs":{"landing_page":"https://m.example/1"}}]})",
         std::nullopt},
        {"location without name", JobFeedParser::parseMuse, R"({"results":[{"id":1,"name":"n","locations":[{}]}]})",
         std::nullopt},
        {"refs without landing_page", JobFeedParser::parseMuse, R"({"results":[{"id":1,"name":"n","refs":{}}]})",
         std::nullopt},
        {"upper-case scheme is a web page", JobFeedParser::parseMuse,
         R"({"results":[{"id":1,"name":"n","refs":{"landing_page":"HTTPS://m.example/1"}}]})", 1},
        {"page with a space", JobFeedParser::parseMuse,
         R"({"results":[{"id":1,"name":"n","refs":{"landing_page":"https://m.example/a b"}}]})", 0},
    };
    for (const auto& c : cases) {
        // A fresh text for each case, so an error left by one reply cannot satisfy the check for
        // the next.
        QString error;
        const auto listings = c.reader(c.body, &error);
        // Both sides must agree before the count is read: once this holds, a reply that was read
        // also has an expected count, and dereferencing it below is valid.
        ASSERT_EQ(listings.has_value(), c.count.has_value()) << c.name;
        if (listings)
            EXPECT_EQ(listings->size(), *c.count) << c.name;
        else
            EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// The limit counts characters as a reader sees them, not code units, so an accent is not cut from
// its letter.
TEST(JobFeedParser, SnippetsAreOneLineOf600Characters) {
    QString longText;
    // 2000 characters in 4000 code units. Keeping 600 characters gives the 1200 units expected
    // below; a limit of 600 units would leave only 300 characters.
    for (int i = 0; i < 2000; ++i) longText += QStringLiteral("e\u0301");  // two code units, one character
    const QString snippet = JobFeedParser::snippet(longText);
    EXPECT_EQ(ts::graphemeCount(snippet), 600);
    EXPECT_EQ(snippet.size(), 1200);
    // A tag separates words, otherwise this would read "OneTwo", and the run of tags between the
    // two items collapses to a single space. Absent text and text made of tags alone both end as
    // an empty string.
    EXPECT_EQ(JobFeedParser::snippet(QStringLiteral("<ul><li>One</li><li>Two</li></ul>")), QStringLiteral("One Two"));
    EXPECT_EQ(JobFeedParser::snippet(std::nullopt), QString());
    EXPECT_EQ(JobFeedParser::snippet(QStringLiteral("<br><hr/>")), QString());
}
