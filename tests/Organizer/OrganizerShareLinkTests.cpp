/*
 * Follows share links for lists and chore rosters from the writer, through the reader, into the
 * household's stores. A link carries its kind as the host and its payload as base64 JSON in the
 * query item d. Python serves as an independent peer in both directions, and links built by hand
 * then probe the reader's limits and its cleaning. What the reader returns holds either a list or
 * a roster, so the tests pick the kind with std::get, which throws on the other one. The last test
 * applies shares to real stores twice over, to show what counts as already there.
 */
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include "System/Foundation/Text.h"
#include "tests/Organizer/OrganizerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace share_link_tests {

// Runs Python on a script with arguments; its standard output, or nothing when it failed.
std::optional<QByteArray> python(const QString& script, const QStringList& arguments) {
    QProcess peer;
    // With -c the script itself is the argument, and what follows it arrives in Python as
    // sys.argv[1] onwards.
    peer.start(ts::test::systemPython(), QStringList{QStringLiteral("-c"), script} + arguments);
    // A failed assert in the script ends Python with a nonzero code, so it shows up here as no
    // result. After 30 seconds the wait gives up, and the QProcess destructor kills a script that
    // is still running.
    if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return std::nullopt;
    return peer.readAllStandardOutput();
}

// Builds a link without the writer, so payloads that the writer would not send can reach the
// reader too.
QUrl link(const QString& host, const QByteArray& json) {
    return QUrl(QStringLiteral("tessaly://%1?d=%2").arg(host, QString::fromLatin1(ts::base64UrlEncode(json))));
}

QUrl listLinkOf(const QJsonObject& payload) {
    return link(QStringLiteral("list"), QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// Each call makes new item ids, so a test that compares whole items has to keep the list it
// shared. One open and one done item cover both flags, and the non-ASCII text shows damage to the
// UTF-8.
OrganizerList sampleList() {
    OrganizerList list;
    list.name = QStringLiteral("Groceries ü");
    list.icon = QStringLiteral("cart");
    list.items = {{QUuid::createUuid(), QStringLiteral("Milk"), false},
                  {QUuid::createUuid(), QStringLiteral("Eggs 🥚"), true}};
    return list;
}

TEST(ShareLinkPeer, LinksWrittenHereDecodeInPythonAndLinksBuiltThereReadBack) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    const auto url = OrganizerShareLink::listLink(sampleList());
    ASSERT_TRUE(url);
    // The link carries no padding, so the script adds it back before decoding: for 10 characters,
    // -10 % 4 is 2 in Python, which gives two equals signs.
    const QString decode = QStringLiteral(R"(
import base64, json, sys, urllib.parse
u = urllib.parse.urlsplit(sys.argv[1])
d = urllib.parse.parse_qs(u.query)['d'][0]
assert '=' not in d and '+' not in d and '/' not in d
p = json.loads(base64.urlsafe_b64decode(d + '=' * (-len(d) % 4)))
print(json.dumps([u.scheme, u.netloc, p['name'], p['icon'], p['items']], ensure_ascii=False))
)");
    const auto decoded = python(decode, {url->toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(decoded);
    // An item travels as a pair of strings, its text and "0" or "1" for done. Its id is not sent.
    EXPECT_EQ(QJsonDocument::fromJson(*decoded).array(),
              (QJsonArray{"tessaly", "list", "Groceries ü", "cart",
                          QJsonArray{QJsonArray{"Milk", "0"}, QJsonArray{"Eggs 🥚", "1"}}}));

    // json.dumps puts spaces after separators and escapes the check mark as ASCII, so the reader
    // has to cope with JSON that is spelled differently from the writer's compact form.
    const QString build = QStringLiteral(R"(
import base64, json
p = {"members": ["Alpha", "Beta"], "chores": [{"t": "Bins ✓", "f": "Every 2 weeks", "a": ["Beta"], "p": 3}]}
d = base64.urlsafe_b64encode(json.dumps(p).encode()).decode().rstrip('=')
print('tessaly://chores?d=' + d)
)");
    const auto built = python(build, {});
    ASSERT_TRUE(built);
    // Trimmed because print ends its output with a line break.
    const auto share = OrganizerShareLink::parse(QUrl(QString::fromUtf8(built->trimmed())));
    ASSERT_TRUE(share);
    const auto& roster = std::get<SharedImport::Chores>(share->value);
    EXPECT_EQ(roster.members, (QStringList{"Alpha", "Beta"}));
    ASSERT_EQ(roster.chores.size(), 1);
    EXPECT_EQ(roster.chores[0].title, QStringLiteral("Bins ✓"));
    EXPECT_EQ(roster.chores[0].frequency, ChoreFrequency::biweekly);
    EXPECT_EQ(roster.chores[0].assignees, QStringList{"Beta"});
    EXPECT_EQ(roster.chores[0].points, 3);
    // The kind, then the number of members and the number of chores.
    EXPECT_EQ(share->id(), QStringLiteral("chores|2|1"));
}

TEST(ShareLinkReader, TheLengthLimitTheAlphabetAndTheSchemeCase) {
    // A list whose link is exactly as long as asked for.
    const auto ofLength = [](qsizetype length) {
        // Each added letter is one more byte of JSON, so the search passes every length that
        // unpadded base64 can have. The link's fixed part takes 17 characters. That leaves 7483
        // for the longest allowed link, or 5612 bytes, and 7484 for the one above it, or 5613
        // bytes.
        for (int pad = 0; pad < 6000; ++pad) {
            const QUrl url = listLinkOf({{"name", QString(pad, u'n')}, {"icon", "cart"}, {"items", QJsonArray{}}});
            if (url.toString(QUrl::FullyEncoded).size() == length) return url;
        }
        return QUrl();
    };
    const QUrl longest = ofLength(7500), tooLong = ofLength(7501);
    ASSERT_FALSE(longest.isEmpty());
    // An empty URL would be refused as well, and the length check below would then pass for the
    // wrong reason.
    ASSERT_FALSE(tooLong.isEmpty());
    EXPECT_TRUE(OrganizerShareLink::parse(longest));
    EXPECT_FALSE(OrganizerShareLink::parse(tooLong));

    // The run of > and ? is there to bring + or / into the standard alphabet, and the length to
    // bring padding. The assert below confirms both, as the test would otherwise show nothing
    // about them.
    const QByteArray json = R"({"name":"Trip >>>?","icon":"star","items":[["a?>"]]})";
    const QString standard = QString::fromLatin1(json.toBase64());
    ASSERT_TRUE(standard.contains(u'=') && (standard.contains(u'+') || standard.contains(u'/')));
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(standard));
    // Three departures from the writer's form at once: capitals in scheme and host, the standard
    // alphabet, and padding.
    const auto padded = OrganizerShareLink::parse(QUrl("TESSALY://List?d=" + encoded));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->id(), QStringLiteral("list|Trip >>>?|1"));
    // An icon the reader does not accept is replaced by the default, and the list is still read.
    EXPECT_EQ(std::get<OrganizerList>(padded->value).icon, QStringLiteral("list.bullet"));
    // A space inside the data is refused, not skipped.
    EXPECT_FALSE(OrganizerShareLink::parse(QUrl("tessaly://list?d=" + encoded.left(8) + "%20" + encoded.mid(8))));
    // One departure each: the scheme, the host, the name of the query item, empty data, and
    // characters outside the alphabet.
    for (const QString& other :
         QStringList{QStringLiteral("https://list?d=") + encoded, QStringLiteral("tessaly://lists?d=") + encoded,
                     QStringLiteral("tessaly://list?e=") + encoded, QStringLiteral("tessaly://list?d="),
                     QStringLiteral("tessaly://list?d=!!!!")})
        EXPECT_FALSE(OrganizerShareLink::parse(QUrl(other))) << other.toStdString();

    // The writer refuses what the reader would.
    OrganizerList big;
    big.name = QStringLiteral("Big");
    // 200 items of 60 letters are 12,000 bytes before encoding, far above the 7500 characters a
    // link may have.
    for (int i = 0; i < 200; ++i) big.items << OrganizerList::Item{QUuid::createUuid(), QString(60, u'x'), false};
    EXPECT_FALSE(OrganizerShareLink::listLink(big));
}

// Bad entries fall into two groups. An empty entry or a blank text is dropped and the rest is
// kept, while a wrong type or a missing member makes the reader refuse the whole link.
TEST(ShareLinkReader, ListItemsAreCleanedAndCounted) {
    const QDateTime now = QDateTime(QDate(2024, 5, 8), QTime(10, 0), Qt::UTC);
    const auto share = OrganizerShareLink::parse(
        listLinkOf({{"name", " Groceries\t"},
                    {"icon", "cart"},
                    {"items", QJsonArray{QJsonArray{"Milk"}, QJsonArray{"Eggs", "1"}, QJsonArray{"Bread", "true"},
                                         QJsonArray{}, QJsonArray{"  ", "1"}, QJsonArray{" tab\there\nline ", "1"}}}}),
        now);
    ASSERT_TRUE(share);
    const auto& list = std::get<OrganizerList>(share->value);
    EXPECT_EQ(list.name, QStringLiteral("Groceries"));
    EXPECT_EQ(list.icon, QStringLiteral("cart"));
    EXPECT_EQ(list.updated, now);
    EXPECT_FALSE(list.resetsDaily || list.lastReset || list.resetPeriod);
    // The link has no item ids to compare with, so just the text and the flag are collected.
    QList<std::pair<QString, bool>> items;
    for (const auto& item : list.items) items << std::pair(item.text, item.done);
    // Only "1" means done: "true" and a missing flag both read as open. Tabs and line breaks
    // inside a text become spaces, and those at its ends go away.
    EXPECT_EQ(items, (QList<std::pair<QString, bool>>{
                         {"Milk", false}, {"Eggs", true}, {"Bread", false}, {"tab here line", true}}));
    // Counts the four items that were kept, not the six that were sent.
    EXPECT_EQ(share->id(), QStringLiteral("list|Groceries|4"));

    // A second element that is no string, a missing member, a name of nothing but spaces.
    EXPECT_FALSE(OrganizerShareLink::parse(
        listLinkOf({{"name", "L"}, {"icon", "cart"}, {"items", QJsonArray{QJsonArray{"Milk", true}}}})));
    EXPECT_FALSE(OrganizerShareLink::parse(listLinkOf({{"name", "L"}, {"items", QJsonArray{}}})));
    // The name consists of spaces and control characters, so cleaning leaves nothing of it.
    EXPECT_FALSE(
        OrganizerShareLink::parse(listLinkOf({{"name", " \t\u0001\n "}, {"icon", "cart"}, {"items", QJsonArray{}}})));

    // Only the first 200 entries are looked at.
    QJsonArray many;
    // Every tenth entry is empty. Of the first 200, 20 drop out and 180 remain; if empty entries
    // did not use up the limit, there would be 200.
    for (int i = 0; i < 250; ++i)
        many.append(i % 10 == 0 ? QJsonArray{} : QJsonArray{QStringLiteral("item %1").arg(i)});
    const auto counted = OrganizerShareLink::parse(listLinkOf({{"name", "Many"}, {"icon", "x"}, {"items", many}}));
    ASSERT_TRUE(counted);
    EXPECT_EQ(std::get<OrganizerList>(counted->value).items.size(), 180);
}

QUrl choresLinkOf(const QJsonArray& members, const QJsonArray& chores) {
    return link(QStringLiteral("chores"),
                QJsonDocument(QJsonObject{{"members", members}, {"chores", chores}}).toJson(QJsonDocument::Compact));
}

// Values out of range are pulled into it and unknown names are replaced or dropped, so one odd
// chore does not cost the whole roster.
TEST(ShareLinkReader, ChoresMapFrequenciesPointsAndAssignees) {
    const QJsonArray chores{
        QJsonObject{{"t", "Bins"}, {"f", "weekly"}, {"a", QJsonArray{"Beta", "Gamma", " Alpha "}}, {"p", 0}},
        QJsonObject{{"t", "Dishes"}, {"f", "Fortnightly"}, {"a", QJsonArray{}}, {"p", 9}},
        QJsonObject{{"t", "Laundry"}, {"f", "Every 2 weeks"}, {"a", QJsonArray{}}, {"p", -3}},
        QJsonObject{{"t", " "}, {"f", "Daily"}, {"a", QJsonArray{}}, {"p", 2}},
    };
    const auto share = OrganizerShareLink::parse(choresLinkOf({"Alpha", "", "Beta"}, chores));
    ASSERT_TRUE(share);
    const auto& roster = std::get<SharedImport::Chores>(share->value);
    EXPECT_EQ(roster.members, (QStringList{"Alpha", "Beta"}));
    ASSERT_EQ(roster.chores.size(), 3);
    // Gamma is not among the members and drops out. The others are trimmed before they are
    // matched, and keep the order given in the chore, not that of the members.
    EXPECT_EQ(roster.chores[0].assignees, (QStringList{"Beta", "Alpha"}));
    EXPECT_EQ(roster.chores[0].frequency, ChoreFrequency::weekly);
    // A frequency the reader does not know becomes weekly.
    EXPECT_EQ(roster.chores[1].frequency, ChoreFrequency::weekly);
    EXPECT_EQ(roster.chores[2].frequency, ChoreFrequency::biweekly);
    // Points are held between 1 and 5: 0 and -3 become 1, and 9 becomes 5.
    EXPECT_EQ((QList<int>{roster.chores[0].points, roster.chores[1].points, roster.chores[2].points}),
              (QList<int>{1, 5, 1}));
    EXPECT_EQ(roster.chores[0].rotationIndex, 0);
    EXPECT_TRUE(roster.chores[0].history.isEmpty());

    // The only chore has no title and is dropped, and a roster without chores is refused even
    // though it has a member.
    EXPECT_FALSE(OrganizerShareLink::parse(
        choresLinkOf({"Alpha"}, {QJsonObject{{"t", ""}, {"f", "Daily"}, {"a", QJsonArray{}}, {"p", 1}}})));
    // A fraction is not rounded to a whole number of points.
    EXPECT_FALSE(OrganizerShareLink::parse(
        choresLinkOf({"Alpha"}, {QJsonObject{{"t", "X"}, {"f", "Daily"}, {"a", QJsonArray{}}, {"p", 1.5}}})));

    // The writer sends the first 20 members, cut to 60 characters.
    QStringList members;
    // Each name uses a letter of its own, so the names still differ after being cut.
    for (int i = 0; i < 25; ++i) members << QString(70, QChar(u'a' + i));
    Chore bins;
    bins.title = QStringLiteral("Bins");
    const auto written = OrganizerShareLink::choresLink(members, {bins});
    ASSERT_TRUE(written);
    const auto back = OrganizerShareLink::parse(*written);
    ASSERT_TRUE(back);
    const auto& sent = std::get<SharedImport::Chores>(back->value).members;
    ASSERT_EQ(sent.size(), 20);
    EXPECT_EQ(sent[0], QString(60, u'a'));
}

TEST(ShareLinkRequest, TheLinkSchemeGetsTheShareAndKeepsTheLink) {
    const auto url = OrganizerShareLink::listLink(sampleList());
    ASSERT_TRUE(url);
    ts::app::setSharedLinkParser(&OrganizerShareLink::importRequest);
    const auto request = ts::app::parseSharedLink(*url);
    // The parser is shared by the whole process. It is cleared before the first check on the
    // result, so a failing assert cannot leave it set for other tests.
    ts::app::setSharedLinkParser({});
    ASSERT_TRUE(request);
    // The id, the kind and the full link. The id ends in the number of items.
    EXPECT_EQ(*request, (SharedImportRequest{QStringLiteral("list|Groceries ü|2"), QStringLiteral("list"),
                                             url->toString(QUrl::FullyEncoded)}));
    // A link of the same scheme that is neither a list nor a roster gives no request.
    EXPECT_FALSE(OrganizerShareLink::importRequest(QUrl(QStringLiteral("tessaly://today"))));
}

// Received text is cleaned as a title from outside (the cleaner's own table is in TextTests).
TEST(ShareLinkClean, ReceivedTextIsCleanedAsATitleAndCut) {
    // The tab turns into a space, while the other control character and the direction mark vanish.
    // The escape sequence goes as a whole, with its "[2J", so b, c and d close up.
    EXPECT_EQ(OrganizerShareLink::clean(QString::fromUtf16(u"\u00a0 a\tb\u001fc\u202E\x1b[2Jd\n ")),
              QStringLiteral("a bcd"));
    // The limit is 200 characters as a reader sees them, not UTF-16 units. After 150 letters there
    // is room for 50 thumbs, each with its skin tone worth 4 units, and no thumb is split from its
    // tone.
    EXPECT_EQ(OrganizerShareLink::clean(QString(150, u'x') + QString::fromUtf8("👍🏽").repeated(60)).size(),
              150 + 50 * 4);
}

struct ShareApplyTest : organizer_fixture::OrganizerFixture {};

// Members and chores are matched by name against what is there, but a list is added anew each
// time.
TEST_F(ShareApplyTest, AcceptingAddsWhatTheHouseholdLacks) {
    ListStore lists(&store, false, clockUtc());
    ChoreStore chores(&store);
    Chore bins;
    bins.title = QStringLiteral("Bins");
    chores.update(bins);
    chores.setMembers({QStringLiteral("Alpha")});

    const auto made = [](const QString& title) {
        Chore chore;
        chore.title = title;
        return chore;
    };
    // Matching ignores case. It also sees what the same share has just added: "dishes" is left out
    // because "Dishes" came before it, and "BINS" because the household has "Bins".
    SharedImport roster{SharedImport::Chores{{"alpha", "Gamma"}, {made("Dishes"), made("dishes"), made("BINS")}}};
    roster.apply(lists, chores);
    // The household's own spelling stays.
    EXPECT_EQ(chores.members(), (QStringList{"Alpha", "Gamma"}));
    QStringList titles;
    for (const Chore& chore : chores.chores()) titles << chore.title;
    EXPECT_EQ(titles, (QStringList{"Bins", "Dishes"}));

    const SharedImport list{sampleList()};
    list.apply(lists, chores);
    // Accepted a second time on purpose: the result is two lists with different ids, not one that
    // was replaced or merged.
    list.apply(lists, chores);
    ASSERT_EQ(lists.lists().size(), 2);
    EXPECT_NE(lists.lists()[0].id, lists.lists()[1].id);
    EXPECT_NE(lists.lists()[0].id, sampleList().id);
    EXPECT_EQ(lists.lists()[0].items, std::get<OrganizerList>(list.value).items);
    EXPECT_EQ(lists.lists()[0].name, QStringLiteral("Groceries ü"));
}

}  // namespace share_link_tests
