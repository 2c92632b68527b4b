// The data-download import: dates, the JSON walk, CSV exports, and whole imports of
// folders, archives and single files.
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/SocialImport.h"
#include "Tessaly/Connections/ZipArchive.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

using Kind = SocialActivity::Kind;

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

QList<SocialActivity> parse(const QString& name, const char* json) {
    return SocialImport::parseFile(name, QByteArray(json), SocialPlatform::instagram);
}

// ASSERT_TRUE leaves just this function, so after a failed open the calling test still runs on.
// The QFile closes on return, so the bytes are on disk before an import reads them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A JSON list of `count` liked posts, one minute apart, going back from `newest`.
QByteArray likes(int count, const QDateTime& newest, int firstMinute = 0) {
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        // Each record holds a timestamp and nothing else, so the date is what tells one like from
        // another. likes(2, T) gives T and T - 60, in seconds since the epoch.
        out += R"({"timestamp":)" + QByteArray::number(newest.toSecsSinceEpoch() - 60 * (firstMinute + i)) + '}';
    }
    return out + ']';
}

// Zips `files` (member name -> bytes) with Python's zipfile.
bool makeZip(const QString& target, const QMap<QString, QByteArray>& files, const QString& scratch) {
    // Python sees "-c" as argv[0], the target as argv[1], and then pairs of member name and source
    // file from argv[2] on, hence the step of two in its loop.
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                    "for i in range(2, len(sys.argv), 2): z.write(sys.argv[i + 1], sys.argv[i])\n"
                                    "z.close()\n"),
                     target};
    int n = 0;
    for (auto it = files.begin(); it != files.end(); ++it) {
        // The bytes go to plain files, member0, member1 and so on, so an inner name like
        // "__MACOSX/posts.json" never has to exist as a path on disk.
        const QString source = scratch + QStringLiteral("/member%1").arg(n++);
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(it.value());
        f.close();
        args << it.key() << source;
    }
    QProcess python;
    python.start(ts::test::systemPython(), args);
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

void expectUnsupported(const QStringList& locations, const QDateTime& now) {
    try {
        SocialImport::activities(locations, SocialPlatform::instagram, now);
        ADD_FAILURE() << "imported " << locations.join(u' ').toStdString();
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e, ConnectionError::unsupportedArchive());
    }
}

}  // namespace

TEST(SocialImportDates, Readers) {
    struct Case {
        QJsonValue value;
        std::optional<QDateTime> date;
    };
    // 999,999,999 and 1,000,000,000 are both refused as numbers, while 1700000000 in seconds and
    // 1700000000000 in milliseconds give the same instant. In text, 30 February gives nothing
    // instead of rolling over to March, and an offset is applied: 10:20:30.250+02:00 is
    // 08:20:30.250 UTC.
    const QList<Case> cases{
        {1700000000, utc(2023, 11, 14, 22, 13, 20)},
        {1700000000000.0, utc(2023, 11, 14, 22, 13, 20)},
        {1700000000500.0, utc(2023, 11, 14, 22, 13, 20).addMSecs(500)},
        {999999999, std::nullopt},
        {1000000000, std::nullopt},
        {1e300, std::nullopt},
        {QStringLiteral("1700000000"), utc(2023, 11, 14, 22, 13, 20)},
        {QStringLiteral("2023"), std::nullopt},
        {QStringLiteral("12345"), std::nullopt},
        {QStringLiteral(" 2023-01-05\t"), utc(2023, 1, 5)},
        {QStringLiteral("2023-01-05T10:20:30Z"), utc(2023, 1, 5, 10, 20, 30)},
        {QStringLiteral("2023-01-05T10:20:30.250+02:00"), utc(2023, 1, 5, 8, 20, 30).addMSecs(250)},
        {QStringLiteral("2023-02-30T10:20:30Z"), std::nullopt},
        {QStringLiteral("Wed Oct 10 20:19:24 +0000 2018"), utc(2018, 10, 10, 20, 19, 24)},
        {QStringLiteral("2023-01-05 10:20:30"), utc(2023, 1, 5, 10, 20, 30)},
        {QStringLiteral("2023-01-05 10:20:30 UTC"), utc(2023, 1, 5, 10, 20, 30)},
        {QStringLiteral("05 Jan 2023"), utc(2023, 1, 5)},
        {QStringLiteral("01/05/23, 09:05 PM"), utc(2023, 1, 5, 21, 5)},
        {QStringLiteral("01/05/23, 9:05 AM"), utc(2023, 1, 5, 9, 5)},
        {QStringLiteral("2023-01-05 and more"), std::nullopt},
        {QStringLiteral("yesterday"), std::nullopt},
        {true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        // QDateTime equality compares instants, not time zones, so these cases fix the moment and
        // leave open which zone the result is expressed in.
        EXPECT_EQ(SocialImport::parseDate(c.value), c.date);
    }
    // "timestamp" comes before "date".
    EXPECT_EQ(SocialImport::date(object(R"({"date":"2020-01-01","timestamp":1700000000})")),
              utc(2023, 11, 14, 22, 13, 20));
}

TEST(SocialImportJSON, InboxMessages) {
    const QList<SocialActivity> found = parse(QStringLiteral("/messages/inbox/chat_1/message_1.json"), R"({
        "participants": [{"name": "Ana"}],
        "messages": [{"timestamp_ms": 1700000000000, "sender_name": "Ana", "content": "Hi there"},
                     {"timestamp_ms": 1700000001000, "sender_name": "Bo", "content": "Caf\u00c3\u00a9"}]})");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (SocialActivity{SocialPlatform::instagram, Kind::message, utc(2023, 11, 14, 22, 13, 20),
                                        QStringLiteral("Hi there"), QStringLiteral("Ana"), std::nullopt}));
    EXPECT_EQ(found[1].text, QStringLiteral("Café"));  // mojibake repaired
}

TEST(SocialImportJSON, PathsAndKeysDecide) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<Kind> kind;
    };
    // The first and third cases hold the same record: under ads_information it is dropped, under
    // likes it becomes a like. The name activity.json settles nothing, so the keys must: "comment"
    // gives a comment, while "title" with "titleUrl" is not enough. An unclosed array gives an
    // empty list, not an exception.
    const QList<Case> cases{
        {"ads_information/advertisers.json", R"([{"timestamp":1700000000,"title":"x"}])", std::nullopt},
        {"security_and_login_information/logins.json", R"([{"timestamp":1700000000}])", std::nullopt},
        {"your_activity/likes/liked_posts.json", R"([{"timestamp":1700000000,"title":"x"}])", Kind::like},
        {"activity.json", R"([{"title":"t","titleUrl":"https://x","time":"2023-01-05T10:00:00Z"}])", std::nullopt},
        {"activity.json", R"([{"comment":"t","time":"2023-01-05T10:00:00Z"}])", Kind::comment},
        // 999,999,999 is no date: the object is walked and its inner record found.
        {"activity.json", R"({"timestamp":999999999,"shares":[{"timestamp":1700000000}]})", Kind::share},
        {"notes.txt", R"([{"timestamp":1700000000}])", std::nullopt},
        {"broken.json", R"([{"timestamp":1700000000})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SocialActivity> found = parse(QString::fromLatin1(c.name), c.json);
        ASSERT_EQ(found.size(), c.kind ? 1 : 0);
        if (c.kind) {
            EXPECT_EQ(found[0].kind, *c.kind);
        }
    }
    // The title, titleUrl and time keys are those of the activity.json case above that gave
    // nothing; under this path the record is a view. The counterpart is the first subtitle's name,
    // and the second is not used.
    const QList<SocialActivity> watched = parse(QStringLiteral("Takeout/YouTube/history/watch-history.json"), R"([
        {"title":"Watched a talk","titleUrl":"https://x","time":"2023-01-05T10:00:00Z",
         "subtitles":[{"name":"Channel One","url":"https://y"},{"name":"Two"}]}])");
    ASSERT_EQ(watched.size(), 1);
    EXPECT_EQ(watched[0].kind, Kind::view);
    EXPECT_EQ(watched[0].counterpart, QStringLiteral("Channel One"));
    EXPECT_EQ(watched[0].text, QStringLiteral("Watched a talk"));
}

TEST(SocialImportJSON, ScriptFilesAndTexts) {
    // The text begins with a JavaScript assignment, which must be passed over to reach the array,
    // and the fields lie one level down, under "tweet".
    const QList<SocialActivity> tweets = parse(QStringLiteral("data/tweets.js"), R"(window.YTD.tweets.part0 = [
        {"tweet":{"created_at":"Wed Oct 10 20:19:24 +0000 2018","full_text":"https://t.co/x",
                  "text":"hello","favorite_count":"12","retweet_count":3}}])");
    ASSERT_EQ(tweets.size(), 1);
    EXPECT_EQ(tweets[0].kind, Kind::post);
    EXPECT_EQ(tweets[0].text, QStringLiteral("hello"));  // links are not texts
    EXPECT_EQ(tweets[0].engagement, 15);

    const QString longText = QString(200, u'a');
    QJsonObject record{{"timestamp", 1700000000}, {"text", longText}, {"author", "Cy"}};
    const QList<SocialActivity> cut = SocialImport::parseFile(
        QStringLiteral("posts.json"), QJsonDocument(QJsonArray{record}).toJson(), SocialPlatform::x);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_EQ(cut[0].text, QString(160, u'a'));
    EXPECT_EQ(cut[0].counterpart, QStringLiteral("Cy"));
    EXPECT_EQ(cut[0].platform, SocialPlatform::x);

    EXPECT_EQ(SocialImport::text(object(R"({"messageCreate":{"text":""}})")), QString(""));
    // “Ã©” is what the UTF-8 bytes C3 A9 look like when read one byte per character. A correct “é”
    // is E9 alone, which is not valid UTF-8, so that text stays as it is. The euro sign lies
    // beyond U+00FF and cannot stand for one byte, so the last text is left whole, its damaged
    // part included.
    EXPECT_EQ(SocialImport::repairMojibake(QStringLiteral("Caf\u00C3\u00A9")), QStringLiteral("Café"));
    EXPECT_EQ(SocialImport::repairMojibake(QStringLiteral("Café")), QStringLiteral("Café"));
    EXPECT_EQ(SocialImport::repairMojibake(QStringLiteral("Caf\u00C3\u00A9 \u20AC")),
              QStringLiteral("Caf\u00C3\u00A9 \u20AC"));
}

TEST(SocialImportJSON, Engagement) {
    struct Case {
        const char* json;
        std::optional<int> engagement;
    };
    // A known count key is what makes engagement exist: "likeCount" holding null gives 0, while
    // "likes" is not such a key and gives none. "+7" counts as 7, "1.5" adds nothing and 2.0 adds
    // 2, which makes 9. Text too large for 64 bits adds 0 instead of saturating. With two 64-bit
    // maxima in one record, the running sum must not wrap either.
    const QList<Case> cases{
        {R"({"favorite_count":"12","retweet_count":3})", 15},
        {R"({"likeCount":null})", 0},
        {R"({"likes":4})", std::nullopt},
        {R"({"likeCount":"+7","replyCount":"1.5","repostCount":2.0})", 9},
        // Sums beyond the record's range saturate instead of wrapping.
        {R"({"likeCount":"9223372036854775807","replyCount":"9223372036854775807"})", std::numeric_limits<int>::max()},
        {R"({"likeCount":2147483647,"replyCount":1})", std::numeric_limits<int>::max()},
        {R"({"likeCount":"-9223372036854775808","replyCount":-5})", std::numeric_limits<int>::min()},
        {R"({"likeCount":"99999999999999999999"})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SocialImport::engagement(object(c.json)), c.engagement);
    }
}

TEST(SocialImportCSV, Reader) {
    using Rows = QList<QStringList>;
    // Doubled quotes give one quote, and a comma or line break inside quotes is data. CRLF ends a
    // row, but a CR on its own is dropped, so z, CR, w becomes "zw". The blank line gives a row
    // with one empty field, and the line break that ends the text starts no further row.
    EXPECT_EQ(SocialImport::readCSV(QStringLiteral("a,\"b \"\"c\"\", d\"\r\n\"x\ny\",z\rw\n\n")),
              (Rows{{"a", "b \"c\", d"}, {"x\ny", "zw"}, {""}}));
    EXPECT_EQ(SocialImport::readCSV(QStringLiteral("ab\"c\"d,\"e\"f")), (Rows{{"abcd", "ef"}}));
    EXPECT_TRUE(SocialImport::readCSV(QString()).isEmpty());
}

TEST(SocialImportCSV, Exports) {
    const QString notes = QStringLiteral("Notes:\n\"When exporting, some fields may be missing.\"\n");
    const QString header = QStringLiteral("First Name,Last Name,URL,Email Address,Company,Position,Connected On\n");
    // Ana and Bo have a valid date in the last column and are kept. Cy's row ends before that
    // column and Di's "someday" is no date, so both are dropped without stopping the import.
    const QString rows = QStringLiteral(
        "Ana,Lopez,https://x,,Acme,CTO,05 Jan 2023\n"
        "Bo,,https://y,,,Dev,06 Jan 2023\n"
        "Cy,Short\n"
        "Di,Ng,,,Co,,someday\n");
    const QList<SocialActivity> found =
        SocialImport::parseCSV(QStringLiteral("connections.csv"), notes + header + rows, SocialPlatform::linkedin);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (SocialActivity{SocialPlatform::linkedin, Kind::connection, utc(2023, 1, 5),
                                        QStringLiteral("Acme"), QStringLiteral("Ana Lopez"), std::nullopt}));
    // Bo's last name is empty, and the joined name carries no space after it. Company supplies the
    // text, so Bo has none even though a position is given.
    EXPECT_EQ(found[1].counterpart, QStringLiteral("Bo"));
    EXPECT_FALSE(found[1].text);

    // The header is looked for in the first ten rows only.
    QString eleventh;
    // Ten notes put the header in the eleventh row, where it is not found; the nine below put it
    // in the tenth, where it still counts. Together they pin the limit on both sides.
    for (int i = 0; i < 10; ++i) eleventh += QStringLiteral("note %1\n").arg(i);
    EXPECT_TRUE(
        SocialImport::parseCSV(QStringLiteral("connections.csv"), eleventh + header + rows, SocialPlatform::linkedin)
            .isEmpty());
    QString tenth;
    for (int i = 0; i < 9; ++i) tenth += QStringLiteral("note %1\n").arg(i);
    EXPECT_EQ(SocialImport::parseCSV(QStringLiteral("connections.csv"), tenth + header + rows, SocialPlatform::linkedin)
                  .size(),
              2);

    const QString shares =
        QStringLiteral("Date,ShareLink,ShareCommentary,From\n2023-01-05 10:00:00,x,\"Hello, all\",\n");
    const QList<SocialActivity> shared =
        SocialImport::parseFile(QStringLiteral("Shares.csv"), shares.toUtf8(), SocialPlatform::linkedin);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].kind, Kind::share);
    EXPECT_EQ(shared[0].text, QStringLiteral("Hello, all"));
    EXPECT_FALSE(shared[0].counterpart);  // an empty "from" gives none
    // The same bytes under a name that says nothing about their kind give no activities, although
    // the header is complete.
    EXPECT_TRUE(
        SocialImport::parseFile(QStringLiteral("data.csv"), shares.toUtf8(), SocialPlatform::linkedin).isEmpty());
}

class SocialImportFilesTest : public testing::Test {
protected:
    QTemporaryDir folder;
    // A fixed clock handed to the import, so the cases about old and future dates give the same
    // result whenever the tests run.
    const QDateTime now = utc(2024, 6, 1, 12);
    QString at(const QString& relative) const { return folder.filePath(relative); }
};

TEST_F(SocialImportFilesTest, FolderSkipsAndNeverFollowsLinks) {
    const QString root = at(QStringLiteral("export"));
    // Each file carries one like with its own age, from one day for the wanted file to five for
    // the linked one, so a stray import would show by its date.
    const QByteArray liked = likes(1, now.addDays(-1));
    writeFile(root + QStringLiteral("/likes/liked_posts.json"), liked);
    writeFile(root + QStringLiteral("/__MACOSX/likes/._liked_posts.json"), likes(1, now.addDays(-2)));
    writeFile(root + QStringLiteral("/likes/.hidden_likes.json"), likes(1, now.addDays(-3)));
    writeFile(root + QStringLiteral("/likes/notes.txt"), likes(1, now.addDays(-4)));
    // A link back up the tree, and a link to a file outside it.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/likes/loop")));
    writeFile(at(QStringLiteral("outside/likes.json")), likes(1, now.addDays(-5)));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("outside/likes.json")), root + QStringLiteral("/linked_likes.json")));

    const QList<SocialActivity> found = SocialImport::activities({root}, SocialPlatform::instagram, now);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].date, now.addDays(-1));
    EXPECT_EQ(found[0].kind, Kind::like);
}

TEST_F(SocialImportFilesTest, WindowDuplicatesAndOrder) {
    QJsonArray records;
    // Of the six, three survive: one hour ahead, 10 days back and 1,094 days back. Two days ahead
    // and 1,096 days back fall outside the window, so its ends lie between these pairs. The 10-day
    // record appears twice here, and the file is also passed twice, yet it counts once.
    for (const QDateTime& when : {now.addDays(-10), now.addDays(2), now.addSecs(3600), now.addDays(-1096),
                                  now.addDays(-1094), now.addDays(-10)})
        records.append(QJsonObject{{"timestamp", double(when.toSecsSinceEpoch())}, {"title", "p"}});
    const QString file = at(QStringLiteral("posts.json"));
    writeFile(file, QJsonDocument(records).toJson());
    const QList<SocialActivity> found = SocialImport::activities({file, file}, SocialPlatform::instagram, now);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].date, now.addSecs(3600));
    EXPECT_EQ(found[1].date, now.addDays(-10));
    EXPECT_EQ(found[2].date, now.addDays(-1094));

    // Entry 3 is the one 1,096 days old. When the window leaves nothing, the import throws instead
    // of returning an empty list; a path that does not exist gives a different error,
    // FileReadError.
    writeFile(at(QStringLiteral("old.json")), QJsonDocument(QJsonArray{records[3]}).toJson());
    expectUnsupported({at(QStringLiteral("old.json"))}, now);
    EXPECT_THROW(SocialImport::activities({at(QStringLiteral("missing.json"))}, SocialPlatform::instagram, now),
                 FileReadError);
}

TEST_F(SocialImportFilesTest, Archives) {
    const QString zip = at(QStringLiteral("export.zip"));
    // Two likes and one CSV row make the three activities expected below. The __MACOSX member is
    // passed over although its content is a valid like.
    const QMap<QString, QByteArray> members{
        {QStringLiteral("your_activity/likes/liked_posts.json"), likes(2, now.addDays(-1))},
        {QStringLiteral("media/photo.jpg"), QByteArray(100, 'j')},
        {QStringLiteral("__MACOSX/your_activity/._comments.json"), likes(1, now)},
        {QStringLiteral("connections/Connections.csv"),
         QByteArray("First Name,Last Name,Connected On\nAna,Lopez,05 May 2024\n")},
    };
    if (!makeZip(zip, members, folder.path())) TS_PEER_MISSING("python3 zipfile");
    // The same archive twice gives each activity once.
    const QList<SocialActivity> found = SocialImport::activities({zip, zip}, SocialPlatform::linkedin, now);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].kind, Kind::like);
    EXPECT_EQ(found[2].kind, Kind::connection);
    EXPECT_EQ(found[2].counterpart, QStringLiteral("Ana Lopez"));

    const QString images = at(QStringLiteral("images.zip"));
    // ASSERT is enough here, since the first makeZip has shown that Python works. No member
    // counts: an image, a file under __MACOSX and a file whose name starts with a dot.
    ASSERT_TRUE(makeZip(images,
                        {{QStringLiteral("a.jpg"), QByteArray(10, 'a')},
                         {QStringLiteral("__MACOSX/posts.json"), likes(1, now)},
                         {QStringLiteral("posts/.posts.json"), likes(1, now)}},
                        folder.path()));
    expectUnsupported({images}, now);
    // A text file with a ZIP name is refused by the reader.
    writeFile(at(QStringLiteral("fake.zip")), "not an archive");
    expectUnsupported({at(QStringLiteral("fake.zip"))}, now);
}

TEST_F(SocialImportFilesTest, Caps) {
    // The 30 seconds keep the two runs from sharing a timestamp; otherwise likes of the same
    // minute would be merged as duplicates and the 70,000 would shrink to 35,000.
    writeFile(at(QStringLiteral("a/likes.json")), likes(35000, now.addSecs(-30)));
    writeFile(at(QStringLiteral("b/likes.json")), likes(35000, now));
    const QList<SocialActivity> found = SocialImport::activities(
        {at(QStringLiteral("a/likes.json")), at(QStringLiteral("b/likes.json"))}, SocialPlatform::instagram, now);
    ASSERT_EQ(found.size(), 60000);
    // Run b lies 0, 60, 120 seconds back and run a 30, 90, 150, so the cap takes 30,000 from each.
    // The last one kept is a's index 29,999, at 60 * 29999 + 30 seconds.
    EXPECT_EQ(found.first().date, now);
    // The newest 60,000 of the two interleaved runs end 30,000 minutes back.
    EXPECT_EQ(found.last().date, now.addSecs(-60 * 29999 - 30));

    // One file stops adding after its first 60,000 records in walk order.
    const QList<SocialActivity> single =
        SocialImport::parseFile(QStringLiteral("likes.json"), likes(60005, now), SocialPlatform::instagram);
    ASSERT_EQ(single.size(), 60000);
    EXPECT_EQ(single.last().date, now.addSecs(-60 * 59999));

    // A picked file at the folder limit is skipped, not read whole.
    const QString big = at(QStringLiteral("big_likes.json"));
    writeFile(big, likes(1, now));
    QFile file(big);
    // The limit itself is already too much: a file of exactly kSizeLimit bytes is skipped, and
    // with no other input that ends as an unsupported import.
    ASSERT_TRUE(file.resize(qint64(SocialImport::kSizeLimit)));
    expectUnsupported({big}, now);
    // One byte less is read (blanks after the JSON are allowed).
    QByteArray padded = likes(1, now);
    padded.append(QByteArray(qsizetype(SocialImport::kSizeLimit) - 1 - padded.size(), ' '));
    writeFile(big, padded);
    EXPECT_EQ(SocialImport::activities({big}, SocialPlatform::instagram, now).size(), 1);
}

namespace {

// The archive's bytes with its central directory rewritten by `change`, record by record.
QByteArray withDirectory(const QByteArray& archive, const std::function<QByteArray(const QByteArray& record)>& change) {
    const qsizetype end = archive.lastIndexOf(QByteArray("PK\x05\x06", 4));
    const qsizetype start = archive.indexOf(QByteArray("PK\x01\x02", 4));
    QByteArray directory;
    quint16 count = 0;
    for (qsizetype at = start; at >= 0 && at < end;) {
        // A record is a fixed header followed by name, extra field and comment, whose lengths
        // stand at offsets 28, 30 and 32.
        const qsizetype length = zip::kCentralHeaderSize + zip::u16(archive, at + 28) + zip::u16(archive, at + 30) +
                                 zip::u16(archive, at + 32);
        const QByteArray records = change(archive.mid(at, length));
        directory += records;
        // Counts by size, so `change` must return whole records of the original length: 400 copies
        // of one record divide to 400. The total has to fit in 16 bits.
        count += quint16(records.size() / length);
        at += length;
    }
    QByteArray tail = archive.mid(end);
    auto put = [&tail](qsizetype at, quint32 value, int width) {
        for (int i = 0; i < width; ++i) tail[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // Offsets 8 and 10 hold the number of records on this disk and in all, and 12 the directory's
    // size in bytes. The directory's start, stored at 16, need not change because nothing before
    // it moves; for the same reason each record still points at its member's data.
    put(8, count, 2);
    put(10, count, 2);
    put(12, quint32(directory.size()), 4);
    return archive.left(start) + directory + tail;
}

// Returns the message of the FileReadError that the import must throw. If nothing is thrown, the
// failure is recorded here, and the empty result makes the caller's check fail too.
QString refusal(const QString& zip, const QDateTime& now) {
    try {
        SocialImport::activities({zip}, SocialPlatform::instagram, now);
    } catch (const FileReadError& e) {
        return e.message();
    }
    ADD_FAILURE() << zip.toStdString() << " was read";
    return {};
}

}  // namespace

TEST_F(SocialImportFilesTest, ArchiveBombsAreRefusedBeforeTheyAreRead) {
    // One compressed member of 60,000 likes, and a directory that lists it 400 times.
    const QString source = at(QStringLiteral("one.zip"));
    if (!makeZip(source, {{QStringLiteral("likes/liked_posts.json"), likes(60000, now)}}, folder.path()))
        TS_PEER_MISSING("python3 zipfile");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray one = file.readAll();
    // The source archive imports in full, so the refusal below is due to the repeated listing and
    // not to the member itself.
    ASSERT_EQ(SocialImport::activities({source}, SocialPlatform::instagram, now).size(), 60000);

    const QString bomb = at(QStringLiteral("bomb.zip"));
    // All 400 records keep the same offset, so they claim one and the same stretch of data.
    writeFile(bomb, withDirectory(one, [](const QByteArray& record) { return record.repeated(400); }));
    // unzip lists the 400 members a reader would otherwise inflate one after another.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), bomb});
    if (!unzip.waitForFinished(60000)) TS_PEER_MISSING("unzip");
    EXPECT_EQ(unzip.readAllStandardOutput().count('\n'), 400);
    // ru_maxrss is the peak since the process started and never falls, so the difference is how
    // far the refusal pushed it beyond the earlier full import. Linux gives it in kilobytes, which
    // makes the bound 50 MB.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const QString message = refusal(bomb, now);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_TRUE(message.contains("“bomb.zip” couldn't be read. Its files overlap one another"))
        << message.toStdString();
    if (!ts::test::underAddressSanitizer()) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 50 * 1024) << "kilobytes";
    }

    // Members that do not overlap but claim more than the archive's total between them.
    QMap<QString, QByteArray> members;
    for (int i = 0; i < 7; ++i) members.insert(QStringLiteral("likes/part%1.json").arg(i), likes(10, now));
    const QString many = at(QStringLiteral("many.zip"));
    ASSERT_TRUE(makeZip(many, members, folder.path()));
    QFile manyFile(many);
    ASSERT_TRUE(manyFile.open(QIODevice::ReadOnly));
    const QString claims = at(QStringLiteral("claims.zip"));
    writeFile(claims, withDirectory(manyFile.readAll(), [](QByteArray record) {
                  // Offset 24 is the unpacked size in the directory record. Each of the seven
                  // members claims kSizeLimit there while holding just ten likes, so the refusal
                  // has to come from adding up the claims.
                  for (int i = 0; i < 4; ++i) record[24 + i] = char((SocialImport::kSizeLimit >> (8 * i)) & 0xFF);
                  return record;
              }));
    EXPECT_TRUE(refusal(claims, now).contains("Its activity files come to more than 512 MB once unpacked."));

    // A named pipe is refused, not waited on.
    const QString pipe = at(QStringLiteral("pipe.zip"));
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a reader that opened it first and checked later would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(refusal(pipe, now).contains("It is not a regular file."));
    const QString pipeJson = at(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeJson).constData(), 0600), 0);
    EXPECT_TRUE(refusal(pipeJson, now).contains("It is not a regular file."));
}
