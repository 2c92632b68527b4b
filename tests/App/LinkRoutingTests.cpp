/*
 * Runs link texts through handleOpenURL and checks what comes out at the router, the assistant
 * inbox and a fake root, then tests the host table, the inbox's question handling and the hand-off
 * parser directly. One link can touch several of these targets at once, so the table states the
 * expected value of each of them in every row. The shared-link parser set with setSharedLinkParser
 * outlives a test, so both tests that install one clear it at their end.
 */
#include "Tessaly/App/LinkRouting.h"
#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include "System/Foundation/Text.h"

#include <gtest/gtest.h>

namespace {

// Records what the router code asks of the root. A test can also write the fields directly, which
// sets up a state without it counting as a call.
class FakeRoot : public RootLinkTarget {
public:
    int shareRefreshes = 0;
    std::optional<IncomingHandoff> handoff;
    // Tells a call that cleared the hand-off from no call at all, which the value of handoff alone
    // can't show when it starts out empty.
    bool handoffTouched = false;
    std::optional<SharedImportRequest> sharedImport;
    void refreshShareInbox() override { ++shareRefreshes; }
    void setIncomingHandoff(std::optional<IncomingHandoff> h) override {
        handoffTouched = true;
        handoff = std::move(h);
    }
    void setSharedImport(std::optional<SharedImportRequest> item) override { sharedImport = std::move(item); }
};

// Stands in for the household organizer's reader of list and chore links.
std::optional<SharedImportRequest> readSharedLink(const QUrl& url) {
    const QString host = url.host().toLower();
    if (url.scheme().toLower() != u"tessaly" || (host != u"list" && host != u"chores")) return std::nullopt;
    return SharedImportRequest{QStringLiteral("1"), host, url.toString()};
}

// What became of the hand-off that was pending before the link: the setter was not called, it was
// called with nothing, or it was called with a new one.
enum class Handoff { waiting, cleared, set };

// Base64url text is plain ASCII, so the Latin-1 conversion keeps it exactly.
QString encodedItems(const QByteArray& json) { return QString::fromLatin1(ts::base64UrlEncode(json)); }

}  // namespace

// Each row gives a link and the complete state expected after it, so a side effect on a target
// that the link should leave alone fails as well.
TEST(LinkRouting, RoutingTable) {
    ts::app::setSharedLinkParser(readSharedLink);
    const QString items = encodedItems(R"([{"title":"Pay rent"},{"title":"Call bank","due":"2026-01-02"}])");
    const struct {
        QString link;
        TessalyTab tab;
        RootSection section;
        int shareRefreshes;
        // Only the share and assistant rows leave a pending hand-off alone. The others replace or
        // clear it, even for an unknown host or an empty link.
        Handoff handoff;
        bool sharedImport;
        // The first q counts, percent-decoded and trimmed, so "%20%20hi%20there%0A" becomes "hi
        // there" and "second" is ignored. A plus sign stays a plus: "a+b" is not turned into "a
        // b".
        std::optional<QString> prompt;
    } cases[] = {
        // The router starts at tab work, section money; a hand-off waits for confirmation.
        {"tessaly://share", TessalyTab::work, RootSection::money, 1, Handoff::waiting, false, {}},
        {"https://share", TessalyTab::work, RootSection::money, 1, Handoff::waiting, false, {}},
        {"tessaly://Share", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
        {"TESSALY://HOME", TessalyTab::today, RootSection::today, 0, Handoff::cleared, false, {}},
        {"tessaly://today", TessalyTab::today, RootSection::today, 0, Handoff::cleared, false, {}},
        {"tessaly://assistant", TessalyTab::assistant, RootSection::assistant, 0, Handoff::waiting, false, {}},
        {"tessaly://assistant?q=%20%20hi%20there%0A&q=second", TessalyTab::assistant, RootSection::assistant, 0,
         Handoff::waiting, false, QStringLiteral("hi there")},
        {"tessaly://AI?q=a+b", TessalyTab::assistant, RootSection::assistant, 0, Handoff::waiting, false,
         QStringLiteral("a+b")},
        {"other://assistant?q=hi", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
        {"tessaly://workflows", TessalyTab::assistant, RootSection::assistant, 0, Handoff::cleared, false, {}},
        {"tessaly://documents", TessalyTab::work, RootSection::tasks, 0, Handoff::cleared, false, {}},
        {"tessaly://capture", TessalyTab::work, RootSection::tasks, 0, Handoff::cleared, false, {}},
        {"tessaly://contracts", TessalyTab::work, RootSection::tasks, 0, Handoff::cleared, false, {}},
        {"tessaly://career", TessalyTab::career, RootSection::money, 0, Handoff::cleared, false, {}},
        {"tessaly://life", TessalyTab::life, RootSection::life, 0, Handoff::cleared, false, {}},
        {"tessaly://tasks?items=" + items, TessalyTab::today, RootSection::today, 0, Handoff::set, false, {}},
        {"tessaly://task?title=Call%20the%20bank", TessalyTab::today, RootSection::today, 0, Handoff::set, false, {}},
        {"tessaly://tasks", TessalyTab::today, RootSection::today, 0, Handoff::cleared, false, {}},
        {"tessaly://list?d=abc", TessalyTab::work, RootSection::life, 0, Handoff::cleared, true, {}},
        {"tessaly://chores?d=abc", TessalyTab::work, RootSection::life, 0, Handoff::cleared, true, {}},
        {"tessaly://elsewhere", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
        {"tessaly:today", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
        {"//today", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
        {"", TessalyTab::work, RootSection::money, 0, Handoff::cleared, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        AppRouter router;
        router.setSelectedTab(TessalyTab::work);
        router.setSection(RootSection::money);
        AssistantInbox inbox;
        FakeRoot root;
        // Written straight into the field, so handoffTouched is still false when the link is
        // opened. It is a reminder, so that a tasks hand-off found afterwards must be a new one.
        root.handoff = IncomingHandoff::fromUrl(QUrl(QStringLiteral("tessaly://reminder?title=Waiting")));
        ASSERT_TRUE(root.handoff);

        ts::app::handleOpenURL(c.link, router, inbox, root);

        EXPECT_EQ(router.selectedTab(), c.tab);
        EXPECT_EQ(router.section(), c.section);
        EXPECT_EQ(root.shareRefreshes, c.shareRefreshes);
        // The flag decides between waiting and cleared. A set row checks the kind too, since the
        // seeded reminder would otherwise pass as a result.
        switch (c.handoff) {
        case Handoff::waiting: EXPECT_FALSE(root.handoffTouched); break;
        case Handoff::cleared:
            EXPECT_TRUE(root.handoffTouched);
            EXPECT_FALSE(root.handoff);
            break;
        case Handoff::set:
            ASSERT_TRUE(root.handoff);
            EXPECT_EQ(root.handoff->kind, IncomingHandoff::Kind::tasks);
            break;
        }
        EXPECT_EQ(root.sharedImport.has_value(), c.sharedImport);
        EXPECT_EQ(inbox.pendingPrompt(), c.prompt);
        EXPECT_EQ(inbox.openRequested(), c.section == RootSection::assistant && c.handoff == Handoff::waiting);
    }
    ts::app::setSharedLinkParser({});
}

// With the organizer's reader, the root keeps a share only for a link that reads.
TEST(LinkRouting, TheOrganizersReaderDecidesWhichLinksAreShares) {
    ts::app::setSharedLinkParser(&OrganizerShareLink::importRequest);
    OrganizerList list;
    list.name = QStringLiteral("Packing");
    list.items = {{QUuid::createUuid(), QStringLiteral("Socks"), false}};
    const auto link = OrganizerShareLink::listLink(list);
    ASSERT_TRUE(link);
    // The generated link carries one item in a list named Packing, hence the id "list|Packing|1".
    // The second link has the right host but a payload that doesn't read, so no share may reach
    // the root.
    for (const auto& [text, id] : {std::pair(link->toString(), QStringLiteral("list|Packing|1")),
                                   std::pair(QStringLiteral("tessaly://list?d=abc"), QString())}) {
        AppRouter router;
        AssistantInbox inbox;
        FakeRoot root;
        ts::app::handleOpenURL(text, router, inbox, root);
        EXPECT_EQ(root.sharedImport ? root.sharedImport->id : QString(), id) << text.toStdString();
    }
    ts::app::setSharedLinkParser({});
}

// appRoute ignores the case of scheme and host and disregards path and query, but insists on the
// tessaly scheme. hostAsWritten works on the text because QUrl lower-cases hosts; it drops user
// and port, so "user@Share:80" gives "Share", and finds no host without the two slashes.
TEST(LinkRouting, HostTableAndHostAsWritten) {
    EXPECT_EQ(ts::app::appRoute(QUrl(QStringLiteral("Tessaly://Documents/x?y=1"))), TessalyTab::work);
    EXPECT_EQ(ts::app::appRoute(QUrl(QStringLiteral("tessaly://nowhere"))), std::nullopt);
    EXPECT_EQ(ts::app::appRoute(QUrl(QStringLiteral("https://today"))), std::nullopt);
    EXPECT_EQ(ts::app::hostAsWritten(QStringLiteral("tessaly://user@Share:80/x")), QStringLiteral("Share"));
    EXPECT_EQ(ts::app::hostAsWritten(QStringLiteral("x://share?q")), QStringLiteral("share"));
    EXPECT_EQ(ts::app::hostAsWritten(QStringLiteral("tessaly:share")), QString());
}

TEST(LinkRouting, AssistantQuestionIsCutToOneThousandCharacters) {
    AssistantInbox inbox;
    const QString longQuestion(1200, u'a');
    EXPECT_TRUE(inbox.handle(QUrl(QStringLiteral("tessaly://assistant?q=") + longQuestion)));
    EXPECT_EQ(inbox.pendingPrompt().value_or(QString()).size(), 1000);
    AssistantInbox empty;
    // A question of spaces only still opens the assistant, but leaves no prompt behind.
    EXPECT_TRUE(empty.handle(QUrl(QStringLiteral("tessaly://ai?q=%20%20"))));
    EXPECT_FALSE(empty.pendingPrompt());
    EXPECT_TRUE(empty.openRequested());
}

TEST(IncomingHandoff, ParsesTheLinkFormat) {
    const auto parse = [](const QString& link) { return IncomingHandoff::fromUrl(QUrl(link)); };

    // The empty first title is passed over and the second one trimmed to "Call bank". Notes of
    // spaces only become absent, and the source of 70 characters is cut to 60.
    auto task =
        parse(QStringLiteral("tessaly://task?title=&title=%20Call%20bank%20&due=tomorrow&notes=%20%20&source=") +
              QString(70, u's'));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->kind, IncomingHandoff::Kind::tasks);
    EXPECT_EQ(task->items,
              (QList<IncomingHandoff::Item>{{QStringLiteral("Call bank"), QStringLiteral("tomorrow"), {}}}));
    EXPECT_EQ(task->source, QString(60, u's'));
    // The id belongs to the parse, not to the content: the same link read twice gives two
    // hand-offs that can be told apart.
    EXPECT_NE(parse(QStringLiteral("tessaly://task?title=x"))->id, parse(QStringLiteral("tessaly://task?title=x"))->id);

    // A reminder takes its due text from date, where a task uses due, and drops notes even when
    // the link has them.
    auto reminder = parse(QStringLiteral("tessaly://Reminder?title=Dentist&date=2026-03-01&notes=ignored"));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->kind, IncomingHandoff::Kind::reminder);
    EXPECT_EQ(reminder->items.first().due, QStringLiteral("2026-03-01"));
    EXPECT_FALSE(reminder->items.first().notes);

    EXPECT_EQ(parse(QStringLiteral("tessaly://task?title=") + QString(400, u't'))->items.first().title.size(), 300);

    // Builds 60 valid items, T0 to T59, to show that a list over the limit is shortened to 50 and
    // not refused.
    QByteArray many = "[";
    for (int i = 0; i < 60; ++i) many += (i ? "," : "") + QByteArray(R"({"title":"T)") + QByteArray::number(i) + "\"}";
    many += "]";
    auto list = parse(QStringLiteral("tessaly://tasks?items=") + encodedItems(many));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items.size(), 50);

    // An item with a blank title is dropped without harming its neighbours, and an unknown key
    // such as extra is ignored.
    auto dropped = parse(QStringLiteral("tessaly://tasks?items=") +
                         encodedItems(R"([{"title":"  "},{"title":" A ","notes":"  n  ","extra":1}])"));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->items, (QList<IncomingHandoff::Item>{{QStringLiteral("A"), {}, QStringLiteral("n")}}));

    // Links that give no hand-off at all. A title of the wrong type refuses the whole list, even
    // beside a good item, unlike a blank title, which costs only its own item. A list left with no
    // items, an object in place of the array and a trailing encoded space are refused as well.
    const QString rejected[] = {
        QStringLiteral("tessaly://task?title=%20%20"),
        QStringLiteral("tessaly://task"),
        QStringLiteral("other://task?title=x"),
        QStringLiteral("tessaly://note?title=x"),
        QStringLiteral("tessaly://tasks?items=") + encodedItems(R"([{"title":" "}])"),
        QStringLiteral("tessaly://tasks?items=") + encodedItems(R"([{"title":"a"},{"title":3}])"),
        QStringLiteral("tessaly://tasks?items=") + encodedItems(R"({"title":"a"})"),
        QStringLiteral("tessaly://tasks?items=W3sidGl0bGUiOiJhIn1d%20"),
    };
    for (const QString& link : rejected) EXPECT_FALSE(parse(link)) << link.toStdString();
}
