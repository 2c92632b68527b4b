// Fetched bytes become items by kind; watched pages note their changes; the merge keeps
// read marks.
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Sources/SourcesFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace sources_test;

namespace {

// Parses as a first fetch would, with no earlier page text and the default hosts, and gives the
// message of the ResolveError or "no failure". The parsed items are dropped, so this serves checks
// of the outcome only.
QString failure(const QByteArray& bytes, const DataSource& s) {
    try {
        SourceHub::parse(bytes, s, std::nullopt, t0, SourceHosts());
        return "no failure";
    } catch (const SourceResolver::ResolveError& e) {
        return e.message();
    }
}

// A watched page's refresh: the source carries the digest of the text before.
SourceParseResult watch(const DataSource& page, const std::optional<QString>& before, const QString& html) {
    // Works on a copy, so the caller's page keeps its own hash and can be used for several
    // refreshes. Without an earlier text pageHash is left as it was, which is how a first visit
    // looks; with one, the digest and the text handed to parse belong together.
    DataSource s = page;
    if (before) s.pageHash = SourceHub::pageDigest(*before);
    return SourceHub::parse(html.toUtf8(), s, before, t0, SourceHosts());
}

}  // namespace

// Each kind has its own idea of an empty answer: a feed without entries is a failure, while a
// complete calendar without events is a valid result.
TEST(SourceParsingTest, FeedsCalendarsAndJobBoards) {
    const DataSource feed = source(SourceKind::news, "News");
    EXPECT_EQ(failure("<rss><channel><title>Empty</title></channel></rss>", feed),
              "No feed entries were found at this address.");
    const auto items = SourceHub::parse("<rss><channel><item><title>A</title><guid>g1</guid></item></channel></rss>",
                                        feed, std::nullopt, t0, SourceHosts())
                           .items;
    ASSERT_EQ(items.size(), 1);
    // The guid is prefixed with the source's own id, so two feeds that both use "g1" do not clash
    // when the hub holds the items of both.
    EXPECT_EQ(items[0].id, ts::json::uuidText(feed.id) + "|g1");
    EXPECT_EQ(items[0].firstSeen, t0);
    EXPECT_FALSE(items[0].isRead);

    const DataSource calendar = source(SourceKind::calendar, "Calendar");
    EXPECT_EQ(failure("<html>Not here</html>", calendar), "This address isn't a calendar (.ics) file.");
    // Both the opening and the closing line are present, so this is a whole calendar that happens
    // to have no events. The next check leaves out END:VCALENDAR and must fail.
    EXPECT_EQ(failure("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", calendar), "no failure");
    // A file cut short is no calendar without events: what is stored stays.
    EXPECT_EQ(
        failure("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240501T120000Z\r\nEND:VEVENT\r\n", calendar),
        "This calendar (.ics) file could not be read.");
    // Two daily series of 175: 350 occurrences in the window.
    const QByteArray daily =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:d\r\nDTSTART:20240430T120000Z\r\n"
        "RRULE:FREQ=DAILY;COUNT=175\r\nLOCATION:Hall\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20240430T180000Z\r\n"
        "RRULE:FREQ=DAILY;COUNT=175\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto events = SourceHub::parse(daily, calendar, std::nullopt, t0, SourceHosts()).items;
    ASSERT_EQ(events.size(), 200);
    EXPECT_EQ(events.first().date, QDateTime(QDate(2024, 4, 30), QTime(12, 0), Qt::UTC));
    // The events carry no DTEND; such an event is given an end one hour (3600 seconds) after its
    // start.
    EXPECT_EQ(events.first().endDate, events.first().date->addSecs(3600));
    EXPECT_EQ(events.first().location, "Hall");
    // Two occurrences a day make 200 in 100 days. Day one is 30 April, so day 100 is 7 August, and
    // the later series at 18:00 supplies the last one. Taking the series one after the other would
    // instead keep all 175 of the first and only 25 of the second.
    EXPECT_EQ(events.last().date, QDateTime(QDate(2024, 8, 7), QTime(18, 0), Qt::UTC));  // the 200 earliest

    DataSource board = source(SourceKind::jobBoard, "Board");
    // The part before the colon selects the job board service and so the format the bytes are read
    // in; the part after it names the company's board.
    board.input = "lever:acme";
    const QByteArray postings =
        QJsonDocument(QJsonArray{QJsonObject{{"id", "p"}, {"text", "T"}, {"hostedUrl", "https://x.example/p"}}})
            .toJson();
    const auto jobs = SourceHub::parse(postings, board, std::nullopt, t0, SourceHosts()).items;
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs[0].id, ts::json::uuidText(board.id) + "|lever-p");
    ASSERT_TRUE(jobs[0].job);
    // The posting has no company field, so the name is made from the board's input: "acme" becomes
    // "Acme".
    EXPECT_EQ(jobs[0].job->company, "Acme");
    // The bytes are the same as above, so the failure comes from the input alone: a plain careers
    // page does not say which service's format to read.
    board.input = "https://example.com/careers";
    EXPECT_EQ(failure(postings, board), SourceResolver::careersLinkMessage());
}

// Titles, summaries and locations from outside go through the one cleaner; an item whose
// title is empty once cleaned is refused.
TEST(SourceParsingTest, OutsideTextIsCleanedAndABlankTitleRefused) {
    // XML carries no C0 controls: C1 ones, DEL and format characters are what a feed brings.
    const QByteArray rss = QString::fromUtf16(
                               u"<rss><channel>"
                               u"<item><guid>a</guid><title>Invoice\u202Efdp.exe \u009B2J\u009B31mnow\u2066</title>"
                               u"<description>Zero\u200Bwidth\uFEFF \u00ADsoft\u007F \U0001F469\u200D\U0001F4BB"
                               u"</description></item>"
                               u"<item><guid>b</guid><title>\u200B\u202E \u2066</title>"
                               u"<link>https://news.example/b</link></item>"
                               u"<item><guid>c</guid><title>\u200B\u061C\u180E</title></item>"
                               u"</channel></rss>")
                               .toUtf8();
    // Three entries go in and two come out. The titles of b and c both clean to nothing, but b has
    // a link whose host can stand in, while c has neither and is dropped without failing the feed.
    const auto items = SourceHub::parse(rss, source(SourceKind::feed, "Feed"), std::nullopt, t0, SourceHosts()).items;
    ASSERT_EQ(items.size(), 2);
    // U+009B opens a terminal control sequence, and its parameters go with it: removing the one
    // character alone would leave "2J" and "31m" in the title. The direction override U+202E is
    // removed too, so the name reads in its true order.
    EXPECT_EQ(items[0].title, QStringLiteral("Invoicefdp.exe now"));
    // The zero-width joiner is a format character as well, but it stays between two emoji because
    // it makes them one picture. The zero-width space, soft hyphen and DEL around the words are
    // removed.
    EXPECT_EQ(items[0].summary, QString::fromUtf16(u"Zerowidth soft \U0001F469\u200D\U0001F4BB"));
    // A title that is empty once cleaned is read as an empty one: the link's host names it.
    EXPECT_EQ(items[1].title, QStringLiteral("news.example"));

    // Calendars also bring ESC and BEL; an escape goes with its whole sequence.
    const QByteArray start = t0.addDays(1).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
    // The LOCATION literal is split before the "4" on purpose: a hex escape in C++ takes every hex
    // digit that follows, so joined up the digit would become part of the escape. Keep the split
    // when editing this text.
    const QByteArray ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VEVENT\r\nUID:x\r\nDTSTART:" +
        start +
        "\r\nSUMMARY:Stand\x1b[2J\x1b[31mup\x07 call\r\nLOCATION:Room \xe2\x81\xa7"
        "4\xe2\x80\x8f\r\n"
        "DESCRIPTION:One\x1b]0;owned\x07\\nTwo\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:y\r\nDTSTART:" +
        start + "\r\nSUMMARY:\x1b[0m\xe2\x80\x8b \x07\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto events =
        SourceHub::parse(ics, source(SourceKind::calendar, "Calendar"), std::nullopt, t0, SourceHosts()).items;
    // Event y has a summary of nothing but an escape sequence, an invisible character and a BEL,
    // and no link to take a name from, so it is refused while x is kept.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].title, QStringLiteral("Standup call"));
    EXPECT_EQ(events[0].location, QStringLiteral("Room 4"));
    // The calendar's escaped \n becomes a real line break and survives the cleaning, while the
    // escape sequence before it goes from its ESC up to and including the BEL that ends it,
    // "owned" with it.
    EXPECT_EQ(events[0].summary, QStringLiteral("One\nTwo"));
}

// The first visit gives the text that every later case is compared with. Each case starts from
// that same text, so the cases do not depend on their order.
TEST(SourceParsingTest, WatchedPages) {
    DataSource page = source(SourceKind::webPage, "Prices");
    page.input = "example.com/prices";
    const QString base = "<p>Product one costs ten</p><p>Count: 41</p><div>Product two costs twelve</div>";

    const SourceParseResult first = watch(page, std::nullopt, base);
    ASSERT_EQ(first.items.size(), 1);
    EXPECT_EQ(first.items[0].title, "Watching Prices");
    // The first visit has nothing to compare with, so its note only says that watching has begun.
    // It arrives already read and does not count as news.
    EXPECT_TRUE(first.items[0].isRead);
    // The note's id is built from the digest of the page text, so the same text seen again later
    // gives the same id. The merge relies on this to recognise a note it already holds.
    EXPECT_EQ(first.items[0].id, ts::json::uuidText(page.id) + "|" + *first.pageHash);
    // The input was typed without a scheme; the link gets https.
    EXPECT_EQ(first.items[0].link, QUrl("https://example.com/prices"));
    EXPECT_EQ(first.pageHash->size(), 64);
    const QString text = *first.pageText;

    struct Case {
        const char* what;
        QString html;
        std::optional<QString> summary;  // none: no note
    };
    // A line counts from 12 characters up: "Count: 4123" has 11 and is passed over, "Count: 41234"
    // has 12 and is reported. Moving or removing long lines brings no new line to quote, so the
    // note falls back to a general sentence.
    const Case cases[] = {
        {"a line of 11 characters changed", QString(base).replace("Count: 41", "Count: 4123"), std::nullopt},
        {"a line of 12 characters appeared", QString(base).replace("Count: 41", "Count: 41234"),
         QString("New: Count: 41234")},
        {"spaces around lines", QString(base).replace("<p>Product one", "<p>   Product one"), std::nullopt},
        {"three long lines added",
         base + "<p>Product three costs more</p><p>Product four costs less</p>"
                "<li>Product five is free</li>",
         QString("New: Product three costs more \u00B7 Product four costs less \u00B7 Product five is free")},
        {"long lines reordered", "<p>Product two costs twelve</p><p>Product one costs ten</p>",
         QString("The page's text changed.")},
        {"a long line removed", "<p>Product one costs ten</p>", QString("The page's text changed.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SourceParseResult r = watch(page, text, c.html);
        if (!c.summary) {
            EXPECT_TRUE(r.items.isEmpty());
            // This holds for the 11-character change too: a change that is too small to report
            // also leaves the digest at that of the earlier text.
            EXPECT_EQ(r.pageHash, SourceHub::pageDigest(text));
            continue;
        }
        ASSERT_EQ(r.items.size(), 1);
        EXPECT_EQ(r.items[0].title, "Prices changed");
        EXPECT_EQ(r.items[0].summary, *c.summary);
        EXPECT_FALSE(r.items[0].isRead);
        // A reported change must move the digest on, or the next refresh would compare with the
        // old text and report it again.
        EXPECT_NE(r.pageHash, SourceHub::pageDigest(text));
    }

    // The page text is kept at 40,000 characters.
    const QString huge = QString("A line that is long enough to count\n").repeated(2778);  // 100,008 characters
    EXPECT_EQ(watch(page, text, huge).pageText->size(), 40000);
    // A line found in the old text is left out even though its position changed, and a new line
    // that occurs twice is listed twice.
    EXPECT_EQ(SourceHub::newLines("old line of text\nsame line of text",
                                  "same line of text\nnew line of text\n"
                                  "new line of text",
                                  5),
              (QStringList{"new line of text", "new line of text"}));
}

// The page goes from a to b, back to a, and to b once more. The third change repeats the first
// note's id, so the hub must update that note and not add another.
TEST(SourceParsingTest, AReturnToAnEarlierTextKeepsTheOldNotesReadMark) {
    DataSource page = source(SourceKind::webPage, "Page");
    const QString a = "<p>The first version of the page</p>";
    const QString b = "<p>The second version of the page</p>";
    SourceHub hub(false);
    hub.setSources({page});
    const SourceParseResult toB = watch(page, a, b);
    hub.merge(toB.items, page.id, false, 200);
    const SourceParseResult toA = watch(page, b, a);
    hub.merge(toA.items, page.id, false, 200);
    hub.markRead(toA.items[0].id);
    const QDateTime firstSeen = hub.items(page.id)[0].firstSeen;

    const SourceParseResult again = watch(page, a, b);  // back to b: the same note id
    ASSERT_EQ(again.items[0].id, toB.items[0].id);
    SourceItem later = again.items[0];
    // The repeated note is given a first-seen time three days on, so that the merge has a wrong
    // value to reject: the hub must keep the t0 it stored first.
    later.firstSeen = t0.addDays(3);
    hub.merge({later}, page.id, false, 200);
    ASSERT_EQ(hub.items(page.id).size(), 2);
    // The notes are found by id, so these checks do not depend on how the hub orders them.
    for (const SourceItem& item : hub.items(page.id))
        if (item.id == toA.items[0].id) {
            EXPECT_TRUE(item.isRead);
        }
    for (const SourceItem& item : hub.items(page.id))
        if (item.id == toB.items[0].id) {
            EXPECT_EQ(item.firstSeen, t0);
        }
    Q_UNUSED(firstSeen);
}

TEST(SourceMergeTest, KeepsReadMarksFirstSeenAndTheNewestItems) {
    const DataSource feed = source(SourceKind::feed, "Feed");
    const DataSource other = source(SourceKind::feed, "Other");
    SourceItem read = item(feed, "read", t0);
    read.isRead = true;
    SourceHub hub(false);
    hub.setSources({feed, other});
    // One item was read, one belongs to another source and one is missing from the fresh list
    // below; the merge has to treat each of them differently.
    hub.setItems({read, item(other, "other"), item(feed, "dropped by the feed", t0.addSecs(-60))});

    SourceItem changed = item(feed, "read", t0);
    changed.title = "new title";
    // The fresh copy is unread and claims a later first-seen time. Title and other content should
    // come from it, but the read mark and the first-seen time from the stored item.
    changed.firstSeen = t0.addDays(1);
    QList<SourceItem> fresh{changed, item(feed, "dup", t0.addSecs(5)), item(feed, "dup", t0.addSecs(9))};
    hub.merge(fresh, feed.id, false, 200);
    // The newest date comes first: dup at t0+5 s, the changed item at t0, the dropped one at t0-60
    // s. The dropped item stays because the third argument, replace, is false, and the other
    // source's item is untouched.
    EXPECT_EQ(titles(hub.items()), (QStringList{"other", "dup", "new title", "dropped by the feed"}));
    EXPECT_TRUE(hub.items()[2].isRead);
    EXPECT_EQ(hub.items()[2].firstSeen, t0);
    EXPECT_EQ(hub.items()[1].date, t0.addSecs(5));  // the first of two equal ids wins

    // Replacing drops what the source no longer has; the limit keeps the newest.
    hub.merge({item(feed, "only", t0)}, feed.id, true, 200);
    EXPECT_EQ(titles(hub.items(feed.id)), QStringList{"only"});
    QList<SourceItem> many;
    // The dates rise with the number, so the newest 200 of these are 249 down to 50. The item
    // "only" is still stored, but at t0 it is as old as number 0 and falls out with it.
    for (int i = 0; i < 250; ++i) many << item(feed, QString::number(i), t0.addSecs(i));
    hub.merge(many, feed.id, false, 200);
    const QList<SourceItem> kept = hub.items(feed.id);
    ASSERT_EQ(kept.size(), 200);
    EXPECT_EQ(kept.first().title, "249");
    EXPECT_EQ(kept.last().title, "50");
}
