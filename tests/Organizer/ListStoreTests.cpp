/*
 * Checks the checklist store and the list records it holds. The store tests work through upsert,
 * deletion and the daily reset, moving the fixture's clock and reading the lists back by name or
 * position. The remaining tests need no store: they cover the starter templates, the parsing of
 * pasted text into items, and the text made for sharing. The helper that builds a half-ticked list
 * is used on both sides, so its two items fix many of the expected counts.
 */
#include "Tessaly/Organizer/ListStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace list_tests {

using organizer_fixture::local;

// One item is ticked and one is open, so remaining() is 1 before a reset and 2 after it. That
// difference is how the tests tell whether a reset ran.
OrganizerList daily(QString name, std::optional<QDateTime> lastReset, std::optional<bool> resetsDaily = true) {
    OrganizerList list;
    list.name = std::move(name);
    list.items = {{QUuid::createUuid(), QStringLiteral("Keys"), true},
                  {QUuid::createUuid(), QStringLiteral("Phone"), false}};
    list.resetsDaily = resetsDaily;
    list.lastReset = std::move(lastReset);
    return list;
}

struct ListStoreTest : organizer_fixture::OrganizerFixture {
    std::unique_ptr<ListStore> lists;
    // The base SetUp runs first, as the store is built on what the fixture provides.
    void SetUp() override {
        OrganizerFixture::SetUp();
        lists = std::make_unique<ListStore>(&store, false, clockUtc());
    }
    // Throws when the name is absent, so a lost list fails the test at once instead of being
    // compared as an empty one.
    const OrganizerList& named(const QString& name) {
        for (const OrganizerList& l : lists->lists())
            if (l.name == name) return l;
        throw std::runtime_error("no such list");
    }
};

TEST_F(ListStoreTest, TheDailyResetRunsOnceADayOnDailyListsOnly) {
    clock = local(2024, 5, 6, 7);
    lists->upsert(daily(QStringLiteral("Yesterday"), local(2024, 5, 5)));
    lists->upsert(daily(QStringLiteral("Never"), std::nullopt));
    lists->upsert(daily(QStringLiteral("Off"), local(2024, 5, 1), false));
    // An unset flag counts as not daily, the same as false.
    lists->upsert(daily(QStringLiteral("Absent"), std::nullopt, std::nullopt));
    // The reset runs at 8:15 but records midnight as lastReset, so the stamp names the day, while
    // updated holds the actual moment.
    clock = local(2024, 5, 6, 8, 15);
    lists->applyDailyResets(clock);
    for (const QString& name : {QStringLiteral("Yesterday"), QStringLiteral("Never")}) {
        EXPECT_EQ(named(name).remaining(), 2) << name.toStdString();
        EXPECT_EQ(named(name).lastReset, local(2024, 5, 6)) << name.toStdString();
        EXPECT_EQ(named(name).updated, local(2024, 5, 6, 8, 15)) << name.toStdString();
    }
    EXPECT_EQ(named(QStringLiteral("Off")).remaining(), 1);
    EXPECT_EQ(named(QStringLiteral("Absent")).remaining(), 1);

    // Ticked after the first reset of the day, it stays ticked until tomorrow.
    OrganizerList ticked = named(QStringLiteral("Yesterday"));
    ticked.items[1].done = true;
    lists->upsert(ticked);
    clock = local(2024, 5, 6, 18);
    lists->applyDailyResets(clock);
    EXPECT_EQ(named(QStringLiteral("Yesterday")).remaining(), 1);
    // One minute past midnight is enough: the date decides, not 24 hours since the last reset.
    clock = local(2024, 5, 7, 0, 1);
    lists->applyDailyResets(clock);
    EXPECT_EQ(named(QStringLiteral("Yesterday")).remaining(), 2);
    // Compares the saved lists with those in memory, so a reset that changed only the memory would
    // fail here.
    const auto saved = ts::json::decode<QList<OrganizerList>>(stored(ListStore::key));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, lists->lists());
}

TEST_F(ListStoreTest, NewListsGoFirstAndEditedListsKeepTheirPlace) {
    OrganizerList a = daily("A", std::nullopt), b = daily("B", std::nullopt);
    lists->upsert(a);
    lists->upsert(b);
    // A now sits second, behind the newer B. Saving it again under the same id must replace it
    // there and not move it to the front.
    a.icon = QStringLiteral("cart");
    lists->upsert(a);
    ASSERT_EQ(lists->lists().size(), 2);
    EXPECT_EQ(lists->lists()[0].name, QStringLiteral("B"));
    EXPECT_EQ(lists->lists()[1].icon, QStringLiteral("cart"));
    lists->deleteList(b);
    EXPECT_EQ(lists->lists().size(), 1);
}

TEST(OrganizerListTemplates, StarterTemplatesByExactName) {
    ASSERT_EQ(OrganizerList::templates().size(), 10);
    const auto morning = OrganizerList::fromTemplate(QStringLiteral("Morning"));
    ASSERT_TRUE(morning);
    EXPECT_EQ(morning->icon, QStringLiteral("sunrise"));
    EXPECT_EQ(morning->items.size(), 5);
    EXPECT_EQ(morning->remaining(), 5);
    EXPECT_EQ(morning->resetsDaily, true);
    // lastReset is unset, so a list fresh from a template counts as not yet reset.
    EXPECT_FALSE(morning->lastReset);
    const auto groceries = OrganizerList::fromTemplate(QStringLiteral("Groceries"));
    ASSERT_TRUE(groceries);
    EXPECT_EQ(groceries->items.size(), 8);
    EXPECT_EQ(groceries->items[5].text, QStringLiteral("Rice or pasta"));
    // The flag is an optional, so this passes only when it is unset. A stored false would fail
    // here.
    EXPECT_FALSE(groceries->resetsDaily);
    // Items get ids of their own, so two rows of one list can be told apart.
    EXPECT_NE(groceries->items[0].id, groceries->items[1].id);
    // Names match by case, and an unknown name yields no list.
    EXPECT_FALSE(OrganizerList::fromTemplate(QStringLiteral("morning")));
    EXPECT_EQ(OrganizerList::fromTemplate(QStringLiteral("Bedtime"))->resetsDaily, true);
    EXPECT_FALSE(OrganizerList::fromTemplate(QStringLiteral("Emergency kit"))->resetsDaily);
}

TEST(OrganizerListText, PastedLinesBecomeItems) {
    // Lines as a user may paste them. A marker with nothing after it, such as "3." or "- ", gives
    // no item, while text without a marker is taken whole as an open item.
    const struct {
        QString line;
        std::optional<QString> text;
        bool done;
    } cases[] = {
        {"☑ Milk", "Milk", true},
        {"[X] Eggs", "Eggs", true},
        {"[ ] Bread", "Bread", false},
        {"• Fruit", "Fruit", false},
        {"12) Tea", "Tea", false},
        {"3. Jam", "Jam", false},
        {"– Salt", "Salt", false},
        {"- [x] Rice", "[x] Rice", false},  // one marker only
        {"\u00a0 * Oats \t", "Oats", false},
        {"  ", std::nullopt, false},
        {"- ", std::nullopt, false},
        {"3.", std::nullopt, false},
        {"Plain", "Plain", false},
    };
    for (const auto& c : cases) {
        const auto item = OrganizerList::itemFromLine(c.line);
        ASSERT_EQ(item.has_value(), c.text.has_value()) << c.line.toStdString();
        // A line that gives no item has nothing more to compare, and reading the empty optional
        // would be undefined.
        if (!item) continue;
        EXPECT_EQ(item->text, *c.text) << c.line.toStdString();
        EXPECT_EQ(item->done, c.done) << c.line.toStdString();
    }
}

TEST(OrganizerListText, EveryKindOfLineBreakSplitsAndBlankLinesGo) {
    // Mixes CRLF, a lone CR, U+2028, U+0085 and LF. A CRLF must count as one break, and a line of
    // spaces is dropped like an empty one.
    const QString text = QStringLiteral("- Milk\r\n\r\n[x] Eggs\r\n  \r\nBread\u2028Jam\rTea\u0085Salt\n");
    QStringList texts;
    // The sign after the text carries the ticked state, so one list comparison covers order, text
    // and state.
    for (const auto& item : OrganizerList::itemsFromText(text)) texts << item.text + (item.done ? u'+' : u'-');
    EXPECT_EQ(texts, (QStringList{"Milk-", "Eggs+", "Bread-", "Jam-", "Tea-", "Salt-"}));
}

TEST(OrganizerListText, ShareTextListsTheItemsUnderTheName) {
    OrganizerList list = daily(QStringLiteral("Leaving"), std::nullopt);
    EXPECT_EQ(list.shareText(), QStringLiteral("Leaving\n☑ Keys\n☐ Phone"));
    // Without items there is no line break after the name.
    list.items.clear();
    EXPECT_EQ(list.shareText(), QStringLiteral("Leaving"));
}

}  // namespace list_tests
