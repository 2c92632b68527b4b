// Hand-off links: the parser's edge cases as one table, the date texts, the menu's link
// writer read back through the parser, and the confirmation sheet that alone adds.
#include "System/Foundation/Text.h"
#include "Tessaly/App/Screens/IncomingHandoffSheet.h"
#include "Tessaly/Navigation/IncomingHandoff.h"
#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Platform/Screens/CompanionLinks.h"
#include "Tessaly/Platform/Screens/ParchlyPDFHandoffCard.h"
#include "Tessaly/Platform/Screens/SendToCorvaneMenu.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace incoming_handoff_tests {

using Item = IncomingHandoff::Item;
using Kind = IncomingHandoff::Kind;

// Gives the base64url text that a link carries in its items parameter. Padding is left off unless
// asked for, so that the table below can send the same JSON in both forms and expect one result.
QString encoded(const QByteArray& json, bool padding = false) {
    return QString::fromLatin1(ts::base64UrlEncode(json, padding));
}

QByteArray titles(int count) {
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) json += (i ? ",{\"title\":\"T" : "{\"title\":\"T") + QByteArray::number(i) + "\"}";
    return json + "]";
}

TEST(IncomingHandoff, parserEdgeCases) {
    QByteArray blanksThenValid = "[";
    // The first 50 elements are blank and the last five, 50 to 54, have a title. The link is
    // expected to be rejected, so the parser must cut the list to 50 before it drops blank titles;
    // the other order would let the five late ones through.
    for (int i = 0; i < 55; ++i)
        blanksThenValid += QByteArray(i ? "," : "") + (i < 50 ? R"({"title":" "})" : R"({"title":"late"})");
    blanksThenValid += "]";
    const QString tasksLink = QStringLiteral("tessaly://tasks?items=");
    const QByteArray pair = R"([{"title":"a b","due":"2026-01-02"},{"title":"c"}])";

    struct Case {
        QString link;
        std::optional<Kind> kind;  // nothing: rejected
        // Left empty, the list of an accepted link is not compared. The link with 60 elements uses
        // this, and its size is checked after the table instead.
        QList<Item> items = {};
        // Compared for every accepted link, so a case that leaves it out demands that the hand-off
        // has no source.
        std::optional<QString> source = std::nullopt;
    };
    const Case cases[] = {
        // scheme and host fold case; a percent-encoded space arrives as a space; "+" stays
        {QStringLiteral("TESSALY://Task?title=Call%20bank+now"),
         Kind::tasks,
         {{QStringLiteral("Call bank+now"), {}, {}}}},
        {QStringLiteral("Tessaly://REMINDER?title=Dentist&date=2026-03-01&notes=x"),
         Kind::reminder,
         {{QStringLiteral("Dentist"), QStringLiteral("2026-03-01"), {}}}},
        // blank title, a title without "=", the first of two titles
        {QStringLiteral("tessaly://task?title=%20%20"), {}},
        {QStringLiteral("tessaly://task?title"), {}},
        {QStringLiteral("tessaly://task?title=first&title=second"), Kind::tasks, {{QStringLiteral("first"), {}, {}}}},
        // limits: 301 → 300 title, 2,500 → 2,000 notes, 70 → 60 source
        {QStringLiteral("tessaly://task?title=") + QString(301, u't') + QStringLiteral("&notes=") +
             QString(2500, u'n') + QStringLiteral("&source=") + QString(70, u's'),
         Kind::tasks,
         {{QString(300, u't'), {}, QString(2000, u'n')}},
         QString(60, u's')},
        // 60 valid elements → 50; 50 blanks then valid ones → rejected
        {tasksLink + encoded(titles(60)), Kind::tasks, {}},
        {tasksLink + encoded(blanksThenValid), {}},
        // one bad element rejects all
        {tasksLink + encoded(R"([{"title":"a"},{"due":"x"}])"), {}},
        {tasksLink + encoded(R"([{"title":"a"},{"title":"b","notes":5}])"), {}},
        {tasksLink + encoded(R"({"title":"a"})"), {}},
        // padding or none decodes the same; a line break or a space is rejected
        {tasksLink + encoded(pair, true),
         Kind::tasks,
         {{QStringLiteral("a b"), QStringLiteral("2026-01-02"), {}}, {QStringLiteral("c"), {}, {}}}},
        {tasksLink + encoded(pair, false),
         Kind::tasks,
         {{QStringLiteral("a b"), QStringLiteral("2026-01-02"), {}}, {QStringLiteral("c"), {}, {}}}},
        {tasksLink + encoded(pair).insert(8, QStringLiteral("%0A")), {}},
        {tasksLink + encoded(pair) + QStringLiteral("%20"), {}},
        {QStringLiteral("tessaly://tasks"), {}},
        {QStringLiteral("other://task?title=x"), {}},
        {QStringLiteral("tessaly://note?title=x"), {}},
    };
    for (const Case& c : cases) {
        // The link names the failing case in the test's output. It is cut to 120 characters
        // because the one for the limits runs to more than 2,900.
        SCOPED_TRACE(c.link.left(120).toStdString());
        const auto parsed = IncomingHandoff::fromUrl(QUrl(c.link));
        // A mismatch ends the whole test here, later cases included. It has to, since the lines
        // below read c.kind, which is empty for a link that should have been rejected.
        ASSERT_EQ(parsed.has_value(), c.kind.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->kind, *c.kind);
        if (!c.items.isEmpty()) {
            EXPECT_EQ(parsed->items, c.items);
        }
        EXPECT_EQ(parsed->source, c.source);
    }
    EXPECT_EQ(IncomingHandoff::fromUrl(QUrl(tasksLink + encoded(titles(60))))->items.size(), 50);
    // The same link twice gives two hand-offs.
    EXPECT_NE(IncomingHandoff::fromUrl(QUrl(QStringLiteral("tessaly://task?title=x")))->id,
              IncomingHandoff::fromUrl(QUrl(QStringLiteral("tessaly://task?title=x")))->id);
}

TEST(IncomingHandoff, dueDateTexts) {
    // With a fixed zone a date alone has one right answer: midnight of March 5, 2026 in New York,
    // still on winter time, is 05:00 UTC. Texts that carry a zone of their own do not depend on
    // this setting, as 14:30 at +02:00 gives 12:30 UTC.
    ts::Calendar::setDefaultTimeZone(QTimeZone("America/New_York"));
    const struct {
        std::optional<QString> text;
        std::optional<QDateTime> date;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("2026-03-05"), QDateTime(QDate(2026, 3, 5), QTime(5, 0), Qt::UTC)},
        {QStringLiteral("2026-03-05T14:30:00Z"), QDateTime(QDate(2026, 3, 5), QTime(14, 30), Qt::UTC)},
        {QStringLiteral("2026-03-05T14:30:00+02:00"), QDateTime(QDate(2026, 3, 5), QTime(12, 30), Qt::UTC)},
        {QStringLiteral("2026-03-05T14:30:00"), std::nullopt},  // no zone designator
        {QStringLiteral("2026-3-5"), std::nullopt},
        {QStringLiteral("2026-02-30"), std::nullopt},
        {QStringLiteral("tomorrow"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncomingHandoff::dueDate(c.text), c.date) << c.text.value_or("-").toStdString();
    // The default zone belongs to the whole process, so it is handed back for later tests. The
    // checks above are EXPECTs, so this line is reached even when one fails.
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST(CorvaneLink, theMenusLinkReadsBackThroughTheParser) {
    EXPECT_EQ(CorvaneLink::targets(),
              (QList<CorvaneLink::Target>{{QStringLiteral("Ordwell"), QStringLiteral("ordwell")},
                                          {QStringLiteral("Quillmere"), QStringLiteral("quillmere")}}));
    EXPECT_FALSE(CorvaneLink::handoffURL({}, QStringLiteral("ordwell"), QStringLiteral("Tessaly")));

    QList<Item> items;
    // The notes are 1,200 characters long and come back as 1,000. The parser itself lets 2,000
    // through, so that cut is the link writer's.
    items.append({QStringLiteral("Pay rent ✓"), QStringLiteral("2026-04-01"), QString(1200, u'n')});
    items.append({QStringLiteral("No due"), std::nullopt, QStringLiteral("a/b+c=d?")});
    // Two items and these 49 make 51, one more than a link takes. Item 47 stands at index 49 and
    // is the last to come back; Item 48 is dropped.
    for (int i = 0; i < 49; ++i) items.append({QStringLiteral("Item %1").arg(i), std::nullopt, std::nullopt});
    // The ampersand in the source would end the parameter early if it were not percent-encoded.
    const auto link = CorvaneLink::handoffURL(items, QStringLiteral("ordwell"), QStringLiteral("Tessaly & Co"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->scheme(), QStringLiteral("ordwell"));
    EXPECT_EQ(link->host(), QStringLiteral("tasks"));
    const QString list = QUrlQuery(*link).queryItemValue(QStringLiteral("items"));
    // The URL form of base64 uses - and _ in place of + and /, and the padding is left off, so the
    // list needs no further escaping in the query.
    EXPECT_FALSE(list.contains(u'+') || list.contains(u'/') || list.contains(u'='));
    const QByteArray json = QByteArray::fromBase64(list.toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_FALSE(json.contains("\"due\":null")) << "an absent due is left out";

    // This application's parser reads what the menu wrote (on its own scheme).
    QUrl own(*link);
    // Only the scheme changes, because the parser rejects a foreign one; host and query stay as
    // the menu wrote them.
    own.setScheme(QStringLiteral("tessaly"));
    const auto back = IncomingHandoff::fromUrl(own);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->source, QStringLiteral("Tessaly & Co"));
    ASSERT_EQ(back->items.size(), 50) << "the first 50 of 51";
    EXPECT_EQ(back->items[0], (Item{QStringLiteral("Pay rent ✓"), QStringLiteral("2026-04-01"), QString(1000, u'n')}));
    EXPECT_EQ(back->items[1], items[1]);
    EXPECT_EQ(back->items[49], items[49]);

    // Titles the menu sends as they are come back trimmed, blank ones dropped.
    const auto padded =
        CorvaneLink::handoffURL({{QStringLiteral("  spaced  "), {}, {}}, {QStringLiteral("   "), {}, {}}},
                                QStringLiteral("tessaly"), QStringLiteral("Tessaly"));
    EXPECT_EQ(IncomingHandoff::fromUrl(*padded)->items, (QList<Item>{{QStringLiteral("spaced"), {}, {}}}));
}

TEST(SendToCorvaneMenu, offersTheCompanionsAndFallsBackToTheWebSite) {
    QList<QUrl> opened;
    bool accepts = true;
    // Takes the place of the real opener: it notes each URL asked for and answers whether an
    // application took it. While accepts is false only https addresses are taken, as on a machine
    // that has a browser but no companion.
    companion::setOpenerForTesting([&](const QUrl& url) {
        opened.append(url);
        return accepts || url.scheme() == u"https";
    });
    SendToCorvaneMenu menu({}, QStringLiteral("Send to…"));
    EXPECT_FALSE(menu.isEnabled());
    menu.setTasks({{QStringLiteral("Call bank"), {}, {}}});
    EXPECT_TRUE(menu.isEnabled());
    const auto actions = menu.menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Ordwell"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Quillmere"));

    actions[1]->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("quillmere"));
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("source")), QStringLiteral("Tessaly"));
    accepts = false;
    // Two requests come from this one click: the ordwell link, which is refused, and then the web
    // site. With the earlier one that makes three, and the site is at index 2.
    actions[0]->trigger();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], corvane::websiteURL());
    // The opener holds references to opened and accepts, which end with this test, so it must not
    // stay installed.
    companion::setOpenerForTesting({});
}

// Gives each test a manager on the fixture's store and clock, so that a test can read what was
// saved and move the time.
struct HandoffSheet : secretary_fixture::SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};

    // Opens a sheet for the link as it would arrive. The link must be one that the parser accepts,
    // because the hand-off is read right after the check.
    std::unique_ptr<IncomingHandoffSheet> sheet(const QString& link) {
        const auto handoff = IncomingHandoff::fromUrl(QUrl(link));
        EXPECT_TRUE(handoff);
        auto made = std::make_unique<IncomingHandoffSheet>(*handoff, &secretary);
        // The unique_ptr owns the sheet. If the widget deleted itself on closing, the tests could
        // not look at it after a click on Add, and it would be deleted twice.
        made->setAttribute(Qt::WA_DeleteOnClose, false);
        made->show();
        return made;
    }
};

TEST_F(HandoffSheet, showsWhatArrivedAndAddsOnlyOnAdd) {
    const QString items = encoded(R"([{"title":"Pay rent","due":"2024-05-31","notes":"  by transfer "},)"
                                  R"({"title":"Call bank"}])");
    auto tasks = sheet(QStringLiteral("tessaly://tasks?source=Ordwell&items=") + items);
    EXPECT_EQ(tasks->windowTitle(), QStringLiteral("Add 2 Tasks"));
    EXPECT_EQ(tasks->findChild<QLabel*>(QStringLiteral("handoffSource"))->text(), QStringLiteral("From Ordwell"));
    EXPECT_EQ(tasks->findChild<QLabel*>(QStringLiteral("handoffFooter"))->text(),
              QStringLiteral("Nothing is added until you confirm."));
    auto* model = tasks->model();
    EXPECT_EQ(model->index(0).data(IncomingHandoffModel::DateTextRole).toString(), QStringLiteral("May 31, 2024"));
    EXPECT_TRUE(model->index(1).data(IncomingHandoffModel::DateTextRole).toString().isEmpty());

    tasks->cancelButton()->click();
    EXPECT_TRUE(secretary.tasks().isEmpty()) << "Cancel adds nothing";

    tasks = sheet(QStringLiteral("tessaly://tasks?source=Ordwell&items=") + items);
    tasks->addButton()->click();
    EXPECT_FALSE(tasks->isVisible());
    ASSERT_EQ(secretary.tasks().size(), 2);
    const SecretaryTask& rent = secretary.tasks()[0];
    EXPECT_EQ(rent.title, QStringLiteral("Pay rent"));
    // The description is the trimmed notes, then the source on a line of its own. A task without
    // notes gets the source line alone, and one with neither gets no description.
    EXPECT_EQ(rent.description, QStringLiteral("by transfer\nFrom Ordwell"));
    EXPECT_EQ(rent.dueDate, at(31, 0, 0));
    EXPECT_EQ(rent.priority, TaskPriority::medium);
    EXPECT_EQ(rent.category, TaskCategory::work);
    EXPECT_EQ(secretary.tasks()[1].description, QStringLiteral("From Ordwell"));
    EXPECT_FALSE(stored(SecretaryManager::tasksKey).isEmpty()) << "saved at once";

    auto single = sheet(QStringLiteral("tessaly://task?title=Alone"));
    EXPECT_EQ(single->windowTitle(), QStringLiteral("Add 1 Task"));
    EXPECT_EQ(single->findChild<QLabel*>(QStringLiteral("handoffSource"))->text(), QStringLiteral("From another app"));
    single->addButton()->click();
    EXPECT_FALSE(secretary.tasks().last().description) << "neither notes nor source";
}

TEST_F(HandoffSheet, aReminderWithoutADateIsDueAnHourAfterAdd) {
    auto dated = sheet(QStringLiteral("tessaly://reminder?title=Dentist&date=2024-05-07T08:15:00Z"));
    EXPECT_EQ(dated->windowTitle(), QStringLiteral("Add Reminder"));
    const QString when = dated->model()->index(0).data(IncomingHandoffModel::DateTextRole).toString();
    // 08:15 UTC reads as 10:15 because the fixture's zone is two hours ahead in May. Only the date
    // and the time are looked for, so the text between and after them is free to change.
    EXPECT_TRUE(when.startsWith(QStringLiteral("May 7, 2024")) && when.contains(QStringLiteral("10:15")))
        << "a reminder shows its time: " << when.toStdString();
    auto undated = sheet(QStringLiteral("tessaly://reminder?title=Stretch"));
    EXPECT_TRUE(undated->model()->index(0).data(IncomingHandoffModel::DateTextRole).toString().isEmpty());
    clock = clock.addSecs(600);  // the tap comes later than the link
    undated->addButton()->click();
    ASSERT_EQ(secretary.reminders().size(), 1);
    // If the sheet was opened at T, the clock is now at T + 600 s and the reminder is due at T +
    // 4,200 s. An hour counted from the opening would give T + 3,600 s and fail here.
    EXPECT_EQ(secretary.reminders()[0].reminderDate, clock.addSecs(3600).toUTC());
    EXPECT_EQ(secretary.reminders()[0].repeatInterval, RepeatInterval::none);
    EXPECT_FALSE(stored(SecretaryManager::remindersKey).isEmpty());
}

}  // namespace incoming_handoff_tests

namespace incoming_handoff_tests {

TEST(ParchlyPDFHandoffCard, opensTheApplicationWhenInstalledElseTheWebSite) {
    QList<QUrl> asked;
    bool installed = false;
    // Only https is taken at first, which is how a machine without the application answers. The
    // lambda reads installed by reference, so setting it later changes the answer for the same
    // card.
    companion::setOpenerForTesting([&](const QUrl& url) {
        asked.append(url);
        return url.scheme() == u"https" || installed;
    });
    ParchlyPDFHandoffCard card(QStringLiteral("Sign and fill forms."));
    EXPECT_EQ(card.button()->text(), QStringLiteral("Get ParchlyPDF"));
    card.button()->click();
    EXPECT_TRUE(asked.contains(corvane::websiteURL()));
    installed = true;
    // Cleared so that the check for the absent web site speaks of the second click alone.
    asked.clear();
    card.button()->click();
    EXPECT_TRUE(asked.contains(QUrl(QStringLiteral("parchlypdf://library"))));
    EXPECT_FALSE(asked.contains(corvane::websiteURL()));
    EXPECT_EQ(card.button()->text(), QStringLiteral("Open ParchlyPDF"));
    companion::setOpenerForTesting({});
}

}  // namespace incoming_handoff_tests
