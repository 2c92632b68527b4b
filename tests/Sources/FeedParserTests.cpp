// The feed parser over RSS 2.0, RSS 1.0 and Atom files, beside python3-feedparser where
// the two agree, and on its own where the reading rules decide otherwise.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Sources/FeedParser.h"
#include "tests/Sources/SourcesFixture.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using sources_test::may1;

namespace {

// A file that cannot be opened reads as empty bytes, not as an error. Empty bytes parse to no
// entries, so a missing fixture shows up as a failed size assertion in the calling test. The name
// is joined to the TESSALY_TEST_DATA literal, and the slash is added here.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(TESSALY_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Passes no feed address, so a relative link comes back just as the XML wrote it. Tests about
// resolving call FeedParser::parse directly with a QUrl.
QList<FeedParser::Entry> parseText(const QString& xml) { return FeedParser::parse(xml.toUtf8()); }

// The channel carries its own title, link and description on purpose: an item lacking one of these
// must come out without it rather than inherit the channel's. The items go in unescaped, so
// callers write markup and entities exactly as the parser should meet them.
QString rss(const QString& items) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Channel</title>"
               "<link>https://example.com/</link><description>About</description>") +
           items + QStringLiteral("</channel></rss>");
}

// The entry has the title T but no id, so a test that adds neither id nor link gets T as the
// identifier.
QString atomEntry(const QString& inner) {
    return QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>T</title>") + inner +
           QStringLiteral("</entry></feed>");
}

// Gives "none" both for an entry without a link and for a list that does not hold exactly one
// entry. The size is tested first, so entries[0] is not touched on an empty list.
QString linkOf(const QList<FeedParser::Entry>& entries) {
    return entries.size() == 1 && entries[0].link ? entries[0].link->toString() : QStringLiteral("none");
}

}  // namespace

// Runs the peer script once per fixture and compares its output with the parser's entries,
// position by position. The script prints one JSON object per line, and each object stands for one
// entry.
TEST(FeedParserPeerTest, AgreesWithFeedparserOnTitlesLinksIdsAndDates) {
    // HTML entities (with and without a DOCTYPE), an aggregated feed's sources and
    // authors, edit links, xml:base, xhtml text, and the date forms feeds use.
    const char* files[] = {"rss2.xml",
                           "rss1.rdf",
                           "latin1.rdf",
                           "atom.xml",
                           "cut.xml",
                           "entities.xml",
                           "dates.xml",
                           "links.xml",
                           "entities_doctype.xml",
                           "aggregated.xml",
                           "publisher_atom.xml",
                           "publisher_rss.xml"};
    // Files whose summaries are compared too (elsewhere the reading rules pick another one).
    const QList<QByteArray> summariesCompared{"entities.xml", "links.xml", "aggregated.xml", "publisher_atom.xml",
                                              "publisher_rss.xml"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        QProcess peer;
        peer.start(ts::test::systemPython(), {QStringLiteral(TESSALY_TEST_DATA "/feed_peer.py"),
                                              QStringLiteral(TESSALY_TEST_DATA "/") + QString::fromLatin1(file)});
        // The exit code means something only after a normal exit, so the exit status is checked
        // before it. A timeout of 20 seconds, a crash and a nonzero code all take the same branch,
        // with the script's error output as the reason.
        if (!peer.waitForFinished(20000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
            TS_PEER_MISSING("python3-feedparser: " + peer.readAllStandardError().toStdString());
        QList<QJsonObject> theirs;
        // Output ending in a newline splits into a last empty piece, which would otherwise become
        // an empty object and raise the count by one.
        for (const QByteArray& line : peer.readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) theirs << QJsonDocument::fromJson(line).object();

        const QList<FeedParser::Entry> ours = FeedParser::parse(fixture(file));
        // The peer also reads the item a cut-off file ends in; the parser stops before it.
        const qsizetype expected = QByteArray(file) == "cut.xml" ? 2 : theirs.size();
        // Both size checks are ASSERTs because the loop below indexes both lists up to expected.
        // For cut.xml the parser must give exactly 2 entries and the peer at least 2; for the
        // other files the two counts must be equal.
        ASSERT_EQ(ours.size(), expected);
        ASSERT_GE(theirs.size(), expected);
        for (qsizetype i = 0; i < expected; ++i) {
            const QJsonObject& peerEntry = theirs[i];
            const FeedParser::Entry& entry = ours[i];
            // The peer keeps markup and no-break spaces in titles; here they are plain text.
            EXPECT_EQ(entry.title, ts::stripHTMLToText(peerEntry["title"].toString()));
            // The file name is converted to a QByteArray for this lookup, so the text is compared
            // and not the pointer.
            if (summariesCompared.contains(file)) {
                // A copy that is not const, since replace() edits in place. The parser's summaries
                // are a single line, so the peer's line breaks become spaces before comparing.
                QString summary = ts::stripHTMLToText(peerEntry["summary"].toString());
                EXPECT_EQ(entry.summary, summary.replace(u'\n', u' '));
            }
            // An absent link counts as an empty string on both sides, so an entry for which
            // neither reader finds a link still matches.
            EXPECT_EQ(entry.link ? entry.link->toString() : QString(), peerEntry["link"].toString());
            // The peer gives no id to an item without guid; here the link stands in.
            if (!peerEntry["id"].isNull()) {
                // isNull() holds for a JSON null but not for a missing key, which reads as
                // undefined. The script therefore has to print null explicitly for an entry
                // without an id, and the same goes for the date below.
                EXPECT_EQ(entry.id, peerEntry["id"].toString());
            }
            ASSERT_EQ(entry.date.has_value(), !peerEntry["date"].isNull()) << i;
            if (entry.date) {
                // Compared as whole seconds since the epoch, the form in which the peer gives
                // dates, so the zone a date was written in plays no part.
                EXPECT_EQ(entry.date->toSecsSinceEpoch(), peerEntry["date"].toInteger()) << i;
            }
        }
    }
}

// Pins the summaries of rss2.xml and atom.xml, which the peer comparison leaves out because the
// two readers may choose different elements there.
TEST(FeedParserTest, FixtureFieldsWhereTheRulesDecide) {
    const QList<FeedParser::Entry> items = FeedParser::parse(fixture("rss2.xml"));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].summary, "Hello world");
    EXPECT_EQ(items[1].id, "https://example.com/posts/2");  // no guid: the link text
    EXPECT_EQ(items[1].summary, "Some rich text over lines");
    EXPECT_EQ(items[2].summary, "second body");  // the last content:encoded

    const QList<FeedParser::Entry> atom = FeedParser::parse(fixture("atom.xml"));
    ASSERT_EQ(atom.size(), 3);
    EXPECT_EQ(atom[0].title, "Bold news");
    EXPECT_EQ(atom[0].summary, "Summary one");
    EXPECT_EQ(atom[1].summary, "Content two");
}

// As publishers write them: html titles and content with entities (escaped or in CDATA),
// a date without a time. The peer keeps the markup; the text is what a reader shows.
TEST(FeedParserTest, HtmlContentIsTextAndADayIsThatDay) {
    const QList<FeedParser::Entry> atom = FeedParser::parse(fixture("publisher_atom.xml"));
    ASSERT_EQ(atom.size(), 2);
    EXPECT_EQ(atom[0].title, QStringLiteral("Café & crème — notre carte"));
    EXPECT_EQ(atom[0].summary, QStringLiteral("Le menu d’hiver est là : crêpes & chocolat chaud…"));
    EXPECT_EQ(atom[1].summary, QStringLiteral("Ouvert tous les jours été comme hiver – 8 h à 19 h."));
    const QList<FeedParser::Entry> rss = FeedParser::parse(fixture("publisher_rss.xml"));
    ASSERT_EQ(rss.size(), 2);
    EXPECT_EQ(rss[0].title, QStringLiteral("Weihnachtsmarkt – Öffnungszeiten"));
    EXPECT_EQ(rss[0].summary, QStringLiteral("Glühwein & Lebkuchen am Rathausplatz…"));
    // An optional without a value is unequal to any date, so this line checks both that the day
    // was read and that it starts at midnight UTC.
    EXPECT_EQ(rss[0].date, QDateTime(QDate(2026, 12, 11), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(rss[1].summary, QStringLiteral("Die Abfuhr am 24. Dezember entfällt."));
}

TEST(FeedParserTest, AtomLinkChoice) {
    struct Case {
        QString links;
        QString expected;
    };
    // The rows together show the order of choice. A link marked alternate, or without a rel, beats
    // self, edit and enclosure wherever it stands, and the first such link wins over later ones.
    // An enclosure is taken when nothing better exists. Attribute names are case-sensitive here:
    // HREF is not read as href, which leaves the entry with no link.
    const Case cases[] = {
        {"<link rel=\"self\" href=\"A\"/><link rel=\"alternate\" href=\"https://b.example/\"/>", "https://b.example/"},
        {"<link rel=\"alternate\" href=\"https://b.example/\"/><link rel=\"enclosure\" href=\"C\"/>",
         "https://b.example/"},
        {"<link rel=\"enclosure\" href=\"https://c.example/\"/>", "https://c.example/"},
        {"<link rel=\"self\" href=\"https://a.example/\"/><link href=\"https://b.example/\"/>", "https://b.example/"},
        {"<link rel=\"edit\" href=\"https://e.example/\"/><link href=\"https://b.example/\"/>"
         "<link rel=\"alternate\" href=\"https://c.example/\"/>",
         "https://b.example/"},
        {"<link HREF=\"https://a.example/\"/>", "none"},
        {"<link href=\"https://a.example/\"/><link rel=\"Alternate\" href=\"https://b.example/\"/>",
         "https://a.example/"},
    };
    for (const Case& c : cases) EXPECT_EQ(linkOf(parseText(atomEntry(c.links))), c.expected) << c.links.toStdString();
    // An RSS link element's text wins over an href.
    EXPECT_EQ(linkOf(parseText(rss("<item><title>T</title><link href=\"https://h.example/\"/>"
                                   "<link>https://text.example/</link></item>"))),
              "https://text.example/");
}

TEST(FeedParserTest, IdentityTitleAndSummaryRules) {
    const QList<FeedParser::Entry> entries = parseText(
        rss("<item><title>Only link</title><link>https://example.com/x</link></item>"
            "<item><title>Only title</title></item>"
            "<item><title> </title><link>https://host.example.com/path</link></item>"
            "<item><title></title><link>/relative/path</link></item>"
            "<item><title></title><description>no link</description></item>"
            "<item><title>&lt;b&gt;Bold&lt;/b&gt;</title><description>first</description>"
            "<description>second</description></item>"
            "<ITEM><Title>Upper</Title><GUID>g</GUID><PubDate>Wed, 01 May 2024 10:00:00 +0000</PubDate></ITEM>"
            "<item><title><![CDATA[<i>Cdata</i> title]]></title><link>not a url with spaces</link></item>"
            "<item><title>Bad date</title><pubDate>someday</pubDate><updated>2024-05-01T10:00:00Z</updated></item>"));
    struct Expect {
        QString id, title, link, summary;
    };
    // Nine items go in and eight rows come out, because the item with neither title, link nor guid
    // is dropped. The identifier is the guid, else the link text, else the title. A blank title
    // becomes the link's host, or "Untitled" where the link has none, as with /relative/path. Text
    // that is no valid URL still serves as identifier while the link stays unset.
    const QList<Expect> expected{
        {"https://example.com/x", "Only link", "https://example.com/x", ""},
        {"Only title", "Only title", "", ""},
        {"https://host.example.com/path", "host.example.com", "https://host.example.com/path", ""},
        {"/relative/path", "Untitled", "/relative/path", ""},
        {"Bold", "Bold", "", "first"},  // the id falls back to the plain title
        {"g", "Upper", "", ""},
        {"not a url with spaces", "Cdata title", "", ""},
        {"Bad date", "Bad date", "", ""},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].id, expected[i].id);
        EXPECT_EQ(entries[i].title, expected[i].title);
        EXPECT_EQ(entries[i].link ? entries[i].link->toString() : QString(), expected[i].link);
        EXPECT_EQ(entries[i].summary, expected[i].summary);
    }
    // The dropped item shifts the positions: the upper-case ITEM is seventh in the XML but sits at
    // index 5. Its date shows that RSS element names match in any letter case.
    EXPECT_EQ(entries[5].date, may1);
    EXPECT_FALSE(entries[7].date);  // only the first date element present is read

    // 13 characters 77 times make 1,001, and "end" brings it to 1,004, well past the 400 where a
    // summary is cut. The first 400 characters of the raw text hold 30 line breaks, so the check
    // for newlines has something to find.
    const QString long1000 = QString("line of text\n").repeated(77) + "end";  // 1,004 characters
    const auto summarised = parseText(rss("<item><title>L</title><description>" + long1000 + "</description></item>"));
    ASSERT_EQ(summarised.size(), 1);
    EXPECT_EQ(summarised[0].summary.size(), 400);
    EXPECT_FALSE(summarised[0].summary.contains(u'\n'));
}

TEST(FeedParserTest, DocumentsThatYieldLittleOrNothing) {
    // Prefixed Atom names keep their prefixes and open no entry.
    EXPECT_TRUE(parseText("<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:entry><a:title>T</a:title>"
                          "<a:id>1</a:id></a:entry></a:feed>")
                    .isEmpty());
    // Channel-level elements never reach an entry; an entity HTML does not know either
    // stops the parse, and the document is reported as broken off.
    const FeedParser::Result stopped =
        FeedParser::read(rss("<item><title>Kept</title></item><item><title>Lost&bogus;</title></item>").toUtf8());
    // The entry being read when the parse stops is discarded, while those already closed are kept.
    // The empty summary below shows that the channel's "About" did not leak into the item.
    ASSERT_EQ(stopped.entries.size(), 1);
    EXPECT_EQ(stopped.entries[0].title, "Kept");
    EXPECT_EQ(stopped.entries[0].summary, "");
    EXPECT_FALSE(stopped.complete);
    EXPECT_FALSE(FeedParser::read(fixture("cut.xml")).complete);
    EXPECT_TRUE(FeedParser::read(fixture("entities.xml")).complete);
    const FeedParser::Result trailing = FeedParser::read(rss("<item><title>A</title></item>").toUtf8() + "<p>junk");
    EXPECT_EQ(trailing.entries.size(), 1);
    // Completeness is about the feed itself: junk after the closing rss tag does not clear the
    // flag.
    EXPECT_TRUE(trailing.complete);
    // With a DOCTYPE an unknown entity is kept as written rather than dropped.
    const auto kept = parseText(
        "<!DOCTYPE rss SYSTEM \"http://example.com/rss.dtd\"><rss><channel>"
        "<item><title>A &bogus; B &eacute;</title></item></channel></rss>");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].title, "A &bogus; B \u00e9");
    EXPECT_TRUE(FeedParser::parse("<html><body><p>Not a feed</p></body></html>").isEmpty());
    EXPECT_TRUE(FeedParser::parse("{\"items\": []}").isEmpty());
    EXPECT_TRUE(FeedParser::parse(QByteArray()).isEmpty());

    // External entities are never loaded; nested entities stop at the expansion limit.
    const auto external = FeedParser::parse(
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
        "<rss><channel><item><title>T&x;</title></item></channel></rss>");
    // Accepts an empty list as well as a title of "T". Either way, no text from the named file has
    // reached an entry.
    for (const auto& e : external) EXPECT_EQ(e.title, "T");
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a0 \"lol\">";
    // Each entity is ten references to the one before, so a1 is ten times "lol" and a11 would
    // expand to 3 x 10^11 characters. The second arg() fills all ten %2 places at once.
    for (int i = 1; i < 12; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                      .arg(i)
                      .arg(i - 1)
                      .toUtf8();
    laughs += "]><rss><channel><item><title>&a11;</title></item></channel></rss>";
    EXPECT_TRUE(FeedParser::parse(laughs).isEmpty());
}

TEST(FeedParserTest, LinksResolveAgainstTheFeedsAddressAndItsBases) {
    const QByteArray atom =
        "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>A</title><id>a</id>"
        "<link rel=\"edit\" href=\"edit/1\"/><link href=\"posts/1\"/></entry>"
        "<entry xml:base=\"/archive/\"><title>B</title><id>b</id><link href=\"2.html\"/></entry>"
        "<entry><title>C</title><link href=\"posts/3\"/></entry></feed>";
    const auto entries = FeedParser::parse(atom, QUrl("https://site.example/feeds/main.xml"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].link, QUrl("https://site.example/feeds/posts/1"));
    EXPECT_EQ(entries[1].link, QUrl("https://site.example/archive/2.html"));
    EXPECT_EQ(entries[2].link, QUrl("https://site.example/feeds/posts/3"));
    EXPECT_EQ(entries[2].id, "posts/3");
    // An RSS link's text too; the identifier keeps the link as written.
    const auto item = FeedParser::parse(rss("<item><title>R</title><link>/r/1</link></item>").toUtf8(),
                                        QUrl("https://site.example/feed"));
    ASSERT_EQ(item.size(), 1);
    EXPECT_EQ(item[0].link, QUrl("https://site.example/r/1"));
    EXPECT_EQ(item[0].id, "/r/1");
    // Inside an entry's source and author nothing is the entry's, links included.
    const auto aggregated = parseText(atomEntry(
        "<source><link href=\"https://origin.example/\"/><id>origin</id><updated>2020-01-01T00:00:00Z</updated>"
        "</source><author><uri>https://author.example/</uri><name>N</name></author>"));
    ASSERT_EQ(aggregated.size(), 1);
    // With the source's id and link ignored, the entry has neither of its own, and the title T
    // stands in.
    EXPECT_EQ(aggregated[0].id, "T");
    EXPECT_FALSE(aggregated[0].link);
    EXPECT_FALSE(aggregated[0].date);
}

TEST(FeedParserTest, FeedDates) {
    // A zone away from UTC makes a date wrongly read as local time visible: New York is four hours
    // behind on this day, so midnight there would be 04:00 UTC.
    ts::Calendar::setDefaultTimeZone(QTimeZone("America/New_York"));
    // A day without a time is that day from its midnight UTC, in any device zone.
    const QDateTime dayUTC = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);
    struct Case {
        QString text;
        std::optional<QDateTime> expected;
    };
    // Offsets and zone names are applied, not just accepted: 06:00 EDT, 05:00 EST and 15:30 +05:30
    // are all 10:00 UTC. Two-digit years fall in either century, 24 in 2024 and 99 in 1999. A time
    // without a zone, an unknown zone or weekday name, and impossible values such as 31 Feb or an
    // offset of 75 minutes give no date instead of a guessed or rolled-over one.
    const Case cases[] = {
        {"2024-05-01T10:00:00Z", may1},
        {"2024-05-01T10:00:00.000Z", may1},
        {"2024-05-01T12:00:00+02:00", may1},
        {"Wed, 01 May 2024 10:00:00 +0000", may1},
        {"Wed, 01 May 2024 10:00:00 GMT", may1},
        {"Wed, 01 May 2024 06:00:00 EDT", may1},
        {"01 May 2024 10:00:00 +0000", may1},
        {"Wed, 01 May 2024 10:00 +0000", may1},
        {"Wed, 1 May 2024 10:00:00 +0000", may1},
        {"2024-05-01T10:00:00+0000", may1},
        {"2024-05-01", dayUTC},
        {"  2024-05-01\n", dayUTC},
        {"Wed, 01 May 2024 10:00:00 Z", may1},
        {"Wed, 01 May 2024 05:00:00 EST", may1},
        {"Wed, 01 May 2024 15:30:00 +05:30", may1},
        {"Wednesday, 01 May 2024 10:00:00 GMT", may1},
        {"Wed, 01 May 24 10:00:00 +0000", may1},
        {"Wed, 01 May 99 10:00:00 +0000", QDateTime(QDate(1999, 5, 1), QTime(10, 0), Qt::UTC)},
        {"01 May 2024 10:00 +0000", may1},
        {"01 May 2024 10:00:00 GMT", may1},
        {"2024-05-01T12:00+02:00", may1},
        {"2024-05-01 10:00:00Z", may1},
        {"2024-05-01 10:00:00 +00:00", may1},
        {"May 1, 2024", std::nullopt},
        {"2024-05-01T10:00:00", std::nullopt},
        {"Wed, 01 May 2024 10:00:00", std::nullopt},
        {"Wed, 01 May 2024 10:00:00 XYZ", std::nullopt},
        {"Xyz, 01 May 2024 10:00:00 +0000", std::nullopt},
        {"Wed, 01 May 2024 10:00:00 +05:75", std::nullopt},
        {"Wed, 31 Feb 2024 10:00:00 +0000", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedParser::date(c.text), c.expected) << c.text.toStdString();
    // Replaces the New York zone for the tests that follow. The loop uses EXPECT_EQ, which carries
    // on after a mismatch, so this line is reached even when a case fails; an ASSERT there would
    // return before it.
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}
