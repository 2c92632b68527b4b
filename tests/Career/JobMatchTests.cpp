/*
 * Checks how job listings and saved searches are stored as JSON, how a listing is scored against
 * keywords and skills, and where those skills come from. A score has two halves of 50 points, one
 * for keywords found in the title and one for skills found in the listing, and a half with nothing
 * to compare gives 25. The list that skillsFrom collects is of the kind scoreListing takes, and
 * the matched skills come back in the spelling they had there. The functions under test get all
 * their input as arguments, so no service or file is needed.
 */
#include "Tessaly/Career/CareerJobsService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Sets only what the tests look at. The id is the same for each listing made here, and the
// remaining fields keep their defaults, among them an absent date.
JobListing listing(const QString& title, QStringList tags = {}, const QString& snippet = {}) {
    JobListing l;
    l.id = QStringLiteral("remotive-1");
    l.title = title;
    l.url = QUrl(QStringLiteral("https://jobs.example/1"));
    l.source = QStringLiteral("Remotive");
    l.tags = std::move(tags);
    l.snippet = snippet;
    return l;
}

// Dereferences the encoder's result directly, so it is meant for listings that can be encoded.
QJsonObject listingObject(const JobListing& l) { return ts::json::toJsonValue(l)->toObject(); }

}  // namespace

TEST(JobRecords, StoredForm) {
    JobListing plain = listing(QStringLiteral("Data Engineer"));
    const QJsonObject json = listingObject(plain);
    // An absent date leaves its key out, while an empty salary is written as an empty text because
    // reading requires that key.
    EXPECT_FALSE(json.contains(QStringLiteral("publishedAt")));
    EXPECT_EQ(json.value(QStringLiteral("salary")), QJsonValue(QString()));
    EXPECT_EQ(json.value(QStringLiteral("url")), QJsonValue(QStringLiteral("https://jobs.example/1")));
    const auto back = ts::json::fromJsonValue<JobListing>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
    EXPECT_FALSE(back->publishedAt);
    EXPECT_FALSE(listingObject(*back).contains(QStringLiteral("publishedAt")));

    // Missing or null dates read as absent; every other key is required.
    QJsonObject withNull = json;
    withNull.insert(QStringLiteral("publishedAt"), QJsonValue::Null);
    EXPECT_TRUE(ts::json::fromJsonValue<JobListing>(withNull));
    for (const char* key : {"matchScore", "salary", "url", "matchedSkills"}) {
        QJsonObject broken = json;
        broken.remove(QString::fromLatin1(key));
        EXPECT_FALSE(ts::json::fromJsonValue<JobListing>(broken)) << key;
    }
    QJsonObject badURL = json;
    // The space makes the host invalid. The record is refused instead of being loaded with an
    // address that cannot be opened.
    badURL.insert(QStringLiteral("url"), QStringLiteral("https://a b"));
    EXPECT_FALSE(ts::json::fromJsonValue<JobListing>(badURL));

    // Two scores, one job.
    JobListing scored = plain;
    // The score takes part in equality and in the hash, so a rescored listing is a different
    // value. Code that looks for the same job has to compare ids.
    scored.matchScore = 58;
    EXPECT_NE(scored, plain);
    EXPECT_EQ(scored.id, plain.id);
    EXPECT_NE(qHash(scored), qHash(plain));

    SavedJobSearch search;
    search.keywords = QStringLiteral("data engineer");
    // The 61 copies share one id. Reading them back neither merges duplicates nor shortens the
    // list.
    for (int i = 0; i < 61; ++i) search.results << plain;
    QJsonObject searchJSON = ts::json::toJsonValue(search)->toObject();
    EXPECT_FALSE(searchJSON.contains(QStringLiteral("lastChecked")));
    // Qt writes a UUID in lower case and with braces; the stored form is upper case without them.
    // Reading gives back an equal id, as the letter case is no part of its value.
    EXPECT_EQ(searchJSON.value(QStringLiteral("id")).toString(), search.id.toString(QUuid::WithoutBraces).toUpper());
    const auto searchBack = ts::json::fromJsonValue<SavedJobSearch>(searchJSON);
    ASSERT_TRUE(searchBack);
    EXPECT_EQ(searchBack->id, search.id);
    EXPECT_EQ(searchBack->results.size(), 61);  // the cap belongs to the refresh
    EXPECT_FALSE(searchBack->lastChecked);

    // A listing without "matchScore" spoils the search that holds it.
    QJsonArray results = searchJSON.value(QStringLiteral("results")).toArray();
    // JSON values are copied when they are taken out, so the changed listing has to be put back
    // into the array, and the array into the search.
    QJsonObject noScore = results[0].toObject();
    noScore.remove(QStringLiteral("matchScore"));
    results[0] = noScore;
    searchJSON.insert(QStringLiteral("results"), results);
    EXPECT_FALSE(ts::json::fromJsonValue<SavedJobSearch>(searchJSON));
}

TEST(JobMatch, WorkedExampleScores58) {
    // Two of the three keywords are in the title, 2/3 of 50 or 33.3 points. Two of the four skills
    // occur, Spark and SQL, which adds 25. The sum of 58.3 is rounded to 58.
    const JobMatch match =
        JobAlertService::scoreListing(listing(QStringLiteral("Data Engineer (Remote)"), {"etl", "aws"},
                                              QStringLiteral("Build pipelines with Spark and SQL.")),
                                      QStringLiteral("Senior Data Engineer"), {"SQL", "Spark", "Airflow", "dbt"});
    EXPECT_EQ(match, (JobMatch{58, {"SQL", "Spark"}}));
}

TEST(JobMatch, ScoreEdgeCases) {
    const QStringList fourSkills{"Python", "Go", "Rust", "Kotlin"};
    // The title is "x" in most rows and the keywords are empty, so the first half is a fixed 25
    // and the rest of the score comes from the skills. In the row with one match in four the sum
    // is 25 + 12.5, rounded up to 38.
    const struct {
        const char* name;
        QString title;
        QString snippet;
        QString keywords;
        // Six matches already earn the full 50. By plain proportion six of seven would give 42.9
        // and a score of 68, not 75, so a long list of skills does not hold a listing down.
        QStringList skills;
        // Whole words are judged by the boundary between a word character and another one. After
        // the plus of "A+" such a boundary exists only if a letter or digit follows, hence a match
        // in "a+b" and none in "a+ here".
        JobMatch expected;
    } cases[] = {
        {"short keyword words: title part 25, no skills 25", "Anything", "", "AI ML", {}, {50, {}}},
        {"only common words", "The job", "", "the and with", {}, {50, {}}},
        {"two-letter words never count", "UX designer", "", "UX designer", {}, {75, {}}},
        {"three-letter words do", "iOS developer", "", "ios", {}, {75, {}}},
        {"half the keywords, one of four skills: 37.5 rounds up",
         "Data analyst",
         "python",
         "data engineer",
         fourSkills,
         {38, {"Python"}}},
        {"six of seven skills give the full half",
         "x",
         "a1 b2 c3 d4 e5 f6",
         "",
         {"a1", "b2", "c3", "d4", "e5", "f6", "g7"},
         {75, {"a1", "b2", "c3", "d4", "e5", "f6"}}},
        {"seven of eight too",
         "x",
         "a1 b2 c3 d4 e5 f6 g7",
         "",
         {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"},
         {75, {"a1", "b2", "c3", "d4", "e5", "f6", "g7"}}},
        {"a one-character skill never matches but counts", "x", "r and sql", "", {"R", "SQL"}, {50, {"SQL"}}},
        {"whole words: sql. and (sql) but not mysql", "x", "mysql (sql).", "", {"sql"}, {75, {"sql"}}},
        {"mysql alone", "x", "mysql", "", {"sql"}, {25, {}}},
        {"A+ needs a word character after it", "x", "a+b grade", "", {"A+"}, {75, {"A+"}}},
        {"A+ before a space", "x", "grade a+ here", "", {"A+"}, {25, {}}},
        {"untrimmed repeats both count", "x", "excel", "", {"Excel", " Excel "}, {75, {"Excel", " Excel "}}},
        {"regex characters are literal", "x", "c++ and c#", "", {"C++", ".net"}, {25, {}}},
        {"accented words", "x", "über café", "", {"Café"}, {75, {"Café"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JobAlertService::scoreListing(listing(c.title, {}, c.snippet), c.keywords, c.skills), c.expected)
            << c.name;
}

TEST(JobMatch, SkillsComeFromResumesAndProfileElseTheFirstDocument) {
    // The heading is found in capitals too. The line break after "x" separates like a comma and
    // does not end the list, which is why "End" counts as a skill.
    const QString document = QStringLiteral("Jane Doe\nSKILLS: Figma, UX-research, Prototyping \u2022 (SQL) | x\nEnd");
    const struct {
        const char* name;
        // Repeats are found by lower case but without trimming: "sql" is dropped after "SQL",
        // while " Excel " and "Excel" both stay. The first spelling met is the one kept.
        QList<QStringList> resumes;
        QStringList profile;
        QStringList expected;
    } cases[] = {
        {"resumes then profile, repeats dropped by lower case",
         {{"SQL", "Spark"}, {"sql", " Excel "}},
         {"Excel", "spark", "Go"},
         {"SQL", "Spark", " Excel ", "Excel", "Go"}},
        {"an empty skill is still a skill: the document is not read", {{""}}, {}, {""}},
        {"document: hyphen splits, punctuation trimmed, one-letter pieces dropped",
         {},
         {},
         {"Figma", "UX", "research", "Prototyping", "SQL", "End"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JobAlertService::skillsFrom(c.resumes, c.profile, document), c.expected) << c.name;
    EXPECT_TRUE(JobAlertService::skillsFrom({}, {}, QStringLiteral("no such heading")).isEmpty());

    QStringList many;
    for (int i = 0; i < 30; ++i) many << QStringLiteral("skill%1").arg(i);
    // At most 25 skills are used, the first ones in their order.
    EXPECT_EQ(JobAlertService::skillsFrom({many}, {}, {}), many.mid(0, 25));
    // Only 400 characters after the heading are read.
    const QString padded = QStringLiteral("skills:") + QString(396, u' ') + QStringLiteral("Go, Rust");
    // The 396 spaces and "Go, " fill the 400 characters exactly, so "Rust" lies outside.
    EXPECT_EQ(JobAlertService::skillsFrom({}, {}, padded), QStringList{"Go"});
}
