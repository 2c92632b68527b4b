// The connection records: error texts, stored JSON forms, identities and calendar queries.
#include "System/Foundation/Json.h"
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/EmailMessage.h"
#include "Tessaly/Connections/SocialRecords.h"
#include "tests/Connections/Printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

// 401 and 403 both ask for a reconnect, while other codes, 402 and even 0 among them, are put into
// a general text. An empty reason keeps the prefix with its trailing space.
TEST(ConnectionRecords, ErrorTexts) {
    const QString reconnect = QStringLiteral("Access expired or was revoked. Reconnect the account.");
    const QList<std::pair<ConnectionError, QString>> cases{
        {ConnectionError::http(401), reconnect},
        {ConnectionError::http(403), reconnect},
        {ConnectionError::http(402), "The service returned an error (HTTP 402)."},
        {ConnectionError::http(404), "The service returned an error (HTTP 404)."},
        {ConnectionError::http(500), "The service returned an error (HTTP 500)."},
        {ConnectionError::http(0), "The service returned an error (HTTP 0)."},
        {ConnectionError::authFailed(QString()), "Sign-in failed: "},
        {ConnectionError::authFailed("invalid response"), "Sign-in failed: invalid response"},
        {ConnectionError::setupNeeded("Outlook"), "Outlook sign-in isn't set up in this build yet."},
        {ConnectionError::authCancelled(), "Sign-in was cancelled."},
        {ConnectionError::notConnected(), "This account isn't connected."},
        {ConnectionError::badResponse(), "The service sent an unexpected response."},
        {ConnectionError::unsupportedArchive(),
         "No readable activity was found. Choose the ZIP, folder, or JSON/CSV files from the platform's data "
         "download."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
    EXPECT_EQ(ConnectionError::http(401), ConnectionError::http(401));
    // Equality looks at the code and not at the text: these two show the same message and still
    // differ. The same goes for the name given to setupNeeded.
    EXPECT_FALSE(ConnectionError::http(401) == ConnectionError::http(403));
    EXPECT_FALSE(ConnectionError::setupNeeded("Gmail") == ConnectionError::setupNeeded("Email"));
}

// Label and stored value are separate: imap is shown as "Email" but stored as "imap", so a label
// can be reworded without touching saved data.
TEST(ConnectionRecords, MailProviderLabelsAndRawValues) {
    EXPECT_EQ(ts::displayText(MailProvider::gmail), "Gmail");
    EXPECT_EQ(ts::displayText(MailProvider::outlook), "Outlook");
    EXPECT_EQ(ts::displayText(MailProvider::imap), "Email");
    EXPECT_EQ(ts::enumFromRaw<MailProvider>(u"imap"), MailProvider::imap);
    // The lookup is case-sensitive and gives an empty optional for an unknown value, so a label
    // can't stand in for a raw value.
    EXPECT_FALSE(ts::enumFromRaw<MailProvider>(u"Gmail"));
}

// The first token has no refreshToken and decodes, so that key is optional. The second has one but
// lacks expiresAt, and the whole decode fails instead of filling in a default expiry.
TEST(ConnectionRecords, TokenRequiresExpiry) {
    EXPECT_TRUE(ts::json::decode<OAuthToken>(R"({"accessToken":"a","expiresAt":10})"));
    EXPECT_FALSE(ts::json::decode<OAuthToken>(R"({"accessToken":"a","refreshToken":"r"})"));
}

// Absent optionals leave no key behind, not even a null, and come back as absent when decoded.
TEST(ConnectionRecords, ActivityJsonLeavesOutAbsentOptionals) {
    // A quarter of a second is exact both in milliseconds and as a double, so the date can be
    // compared without a tolerance.
    SocialActivity bare{
        SocialPlatform::x, SocialActivity::Kind::like, ts::json::fromReferenceSeconds(1000.25), {}, {}, {}};
    const QByteArray bytes = ts::json::encode(bare).value();
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever the order of the
    // fields in the struct.
    EXPECT_EQ(object.keys(), (QStringList{"date", "kind", "platform"}));
    EXPECT_EQ(object.value("date").toDouble(), 1000.25);
    EXPECT_EQ(object.value("platform").toString(), "x");
    EXPECT_EQ(ts::json::decode<SocialActivity>(bytes), bare);

    SocialActivity full = bare;
    full.text = "hello";
    full.counterpart = "Ann";
    // Zero is a value that is present: it has to be written out and read back as 0, not dropped
    // like an empty optional.
    full.engagement = 0;
    EXPECT_EQ(ts::json::decode<SocialActivity>(ts::json::encode(full).value()), full);
    // No engagement and an engagement of 0 are two activities.
    SocialActivity noEngagement = full;
    noEngagement.engagement.reset();
    EXPECT_FALSE(full == noEngagement);
    // Three entries with one repeat leave two. This needs the hash to agree with equality, so a
    // field added to the comparison must not break that match.
    EXPECT_EQ(QSet<SocialActivity>({full, noEngagement, full}).size(), 2);
}

// Only the first row is valid. The others each break one rule: wrong case of the platform, an
// unknown platform, wrong case of the kind, a missing date, and a date that is text instead of a
// number.
TEST(ConnectionRecords, StrictRawValuesAndRequiredKeys) {
    const QList<std::pair<const char*, bool>> activities{
        {R"({"platform":"instagram","kind":"post","date":0})", true},
        {R"({"platform":"Instagram","kind":"post","date":0})", false},
        {R"({"platform":"myspace","kind":"post","date":0})", false},
        {R"({"platform":"x","kind":"Post","date":0})", false},
        {R"({"platform":"x","kind":"post"})", false},
        {R"({"platform":"x","kind":"post","date":"yesterday"})", false},
    };
    for (const auto& [json, decodes] : activities)
        EXPECT_EQ(ts::json::decode<SocialActivity>(json).has_value(), decodes) << json;

    // A missing profile is accepted and stays empty, whereas source and updatedAt are required, as
    // the two failing decodes below show by leaving out one each.
    const auto data = ts::json::decode<SocialPlatformData>(R"({"activities":[],"source":"live","updatedAt":5})");
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->profile);
    EXPECT_EQ(data->source, "live");
    EXPECT_FALSE(ts::json::decode<SocialPlatformData>(R"({"activities":[],"updatedAt":5})"));
    EXPECT_FALSE(ts::json::decode<SocialPlatformData>(R"({"activities":[],"source":"archive"})"));

    SocialPlatformData stored;
    // The third value is left empty on purpose: the key check at the end then proves that nested
    // records omit absent optionals too.
    stored.profile = SocialProfile{"@me.bsky.social", 10, std::nullopt, 3};
    stored.activities = {{SocialPlatform::bluesky, SocialActivity::Kind::post, ts::json::fromReferenceSeconds(7), "hi",
                          std::nullopt, 2}};
    // The source and time keep their defaults here, so the round trip also shows that a record
    // with untouched defaults can be read back.
    const auto back = ts::json::decode<SocialPlatformData>(ts::json::encode(stored).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profile, stored.profile);
    EXPECT_EQ(back->activities, stored.activities);
    EXPECT_EQ(back->updatedAt, stored.updatedAt);
    const QJsonObject profile = QJsonDocument::fromJson(ts::json::encode(*stored.profile).value()).object();
    EXPECT_EQ(profile.keys(), (QStringList{"followers", "handle", "posts"}));
}

TEST(ConnectionRecords, PlatformTable) {
    // Count and first entry are fixed here, so adding, removing or reordering platforms has to be
    // matched in this test.
    EXPECT_EQ(ts::allCases<SocialPlatform>().size(), 9u);
    EXPECT_EQ(ts::allCases<SocialPlatform>().front(), SocialPlatform::instagram);
    EXPECT_EQ(displayName(SocialPlatform::x), "X (Twitter)");
    EXPECT_EQ(ts::symbolName(SocialPlatform::mastodon), "bubble.left.and.bubble.right.fill");
    // Runs over the enum's own list of cases, so a new platform is checked for help text, an https
    // address and its way of linking without a change here.
    for (SocialPlatform p : ts::allCases<SocialPlatform>()) {
        EXPECT_EQ(linksByHandle(p), p == SocialPlatform::bluesky || p == SocialPlatform::mastodon) << int(p);
        EXPECT_FALSE(downloadHelp(p).isEmpty());
        EXPECT_EQ(dataRequestURL(p).scheme(), "https");
    }
    // Two platforms may share one request page, so the address can't serve as a key for the
    // platform.
    EXPECT_EQ(dataRequestURL(SocialPlatform::facebook), dataRequestURL(SocialPlatform::threads));
    SocialDataRequestHosts hosts;
    // The override includes a port, but QUrl::host() returns the host alone, which is why the
    // expected text is shorter.
    hosts.takeout = "127.0.0.1:9";
    EXPECT_EQ(dataRequestURL(SocialPlatform::youtube, hosts).host(), "127.0.0.1");
    EXPECT_EQ(downloadHelp(SocialPlatform::mastodon),
              "Enter your full handle (@name@server) to sync public posts and profile.");
}

// The id is the first two texts joined with nothing between them. The number after them is left
// out, so the id stays the same when it goes from 2 to 5, while a different second text gives
// another id.
TEST(ConnectionRecords, CalendarAccountIdentity) {
    const CalendarAccountInfo work{"Work", "iCloud", 2, false};
    EXPECT_EQ(work.id(), "WorkiCloud");
    EXPECT_EQ(work.id(), (CalendarAccountInfo{"Work", "iCloud", 5, false}.id()));
    EXPECT_NE(work.id(), (CalendarAccountInfo{"Work", "CalDAV", 2, false}.id()));
}

TEST(ConnectionRecords, CalendarQueries) {
    const QDateTime monday = QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc());
    const auto day = [&](int offset, int minutes, int free, bool workday) {
        CalendarDayLoad d;
        d.date = monday.addDays(offset);
        d.meetingMinutes = minutes;
        d.longestFreeMinutes = free;
        d.isWorkday = workday;
        return d;
    };
    // An empty digest gives empty lists and zero hours, so callers need no check of their own.
    EXPECT_TRUE(CalendarDigest{}.heavyDays().isEmpty());
    EXPECT_TRUE(CalendarDigest{}.daysWithoutFocusBlock().isEmpty());
    EXPECT_EQ(CalendarDigest{}.meetingHours(), 0);
    // Each value sits at a limit: 300 minutes are heavy and 299 are not; 89 free minutes are too
    // few for a focus block and 90 are enough.
    const CalendarDigest digest{{day(0, 300, 89, true), day(1, 299, 90, true), day(5, 330, 0, false)}};
    // The day that isn't a workday counts as heavy with its 330 minutes, yet the focus query skips
    // it although it has no free time.
    EXPECT_EQ(digest.heavyDays(), (QList<CalendarDayLoad>{digest.days[0], digest.days[2]}));
    EXPECT_EQ(digest.daysWithoutFocusBlock(), (QList<CalendarDayLoad>{digest.days[0]}));
    // The sum takes in all three days, workday or not: 300 + 299 + 330 = 929 minutes, about 15.48
    // hours, so the division must not be done in integers.
    EXPECT_DOUBLE_EQ(digest.meetingHours(), 929 / 60.0);
}
