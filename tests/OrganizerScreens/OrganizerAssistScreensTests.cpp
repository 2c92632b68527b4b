// The don't-forget card, the brain dump, the things registry and the medications screens
// driven through their named controls.
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/DontForget.h"
#include "Tessaly/Organizer/HouseholdRows.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/BrainDumpSheet.h"
#include "Tessaly/Organizer/Screens/DontForgetCard.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Organizer/Screens/ListsViews.h"
#include "Tessaly/Organizer/Screens/MedicationViews.h"
#include "Tessaly/Organizer/Screens/ThingsViews.h"
#include "Tessaly/Organizer/ThingStore.h"
#include "Tessaly/Platform/Screens/SendToCorvaneMenu.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/OrganizerScreens/ScreenTestHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

using organizer_fixture::local;

namespace assist_test {

// Runs the card, the brain dump, the things and the medications screens over one set of stores and
// a clock that the tests can move. A typical test fills the stores, builds a view, presses its
// controls or calls its methods, and then reads the rows through their model roles and the stores
// directly. Views often stay open while a store changes, so the tests also check that rows follow
// the data without a rebuild. The helpers here make records with fixed dates, mostly written in
// local time, while the screens get the clock in UTC.
Medication medication(const QString& name, QList<DoseTime> times) {
    Medication m;
    m.name = name;
    m.times = std::move(times);
    m.start = local(2024, 5, 1, 9);
    return m;
}

// The creation time is set to the due time, which keeps it independent of the real clock. Tasks
// made with the same due time tie on both dates.
SecretaryTask task(const QString& title, const QDateTime& due) {
    SecretaryTask t;
    t.title = title;
    t.dueDate = due;
    t.createdAt = due;
    return t;
}

}  // namespace assist_test

using namespace assist_test;
using namespace organizer_screens_test;

// Shares the stores and the clock among the tests below. The stores are plain members, while the
// secretary is made in SetUp, after the base fixture is ready and the clock has its start time.
// Being declared last, it is also destroyed before the other stores.
struct AssistScreens : organizer_fixture::OrganizerFixture {
    ChoreStore chores{nullptr};
    ListStore lists{nullptr, false, clockUtc()};
    RenewalStore renewals{nullptr, false, clockUtc()};
    MedicationStore meds{false};
    ThingStore things{nullptr};
    std::unique_ptr<SecretaryManager> secretary;

    QDateTime now() const { return clock.toUTC(); }
    // Reads the clock on each call, so a view built earlier sees the time a test moves to later.
    // It captures the fixture, so it must not outlive it.
    std::function<QDateTime()> nowFunction() {
        return [this] { return now(); };
    }
    void SetUp() override {
        OrganizerFixture::SetUp();
        // Set after the base SetUp so that this time stands: Wednesday 8 May 2024, 10:00 in
        // Berlin, which now() hands out as 08:00 UTC. The dose and due times in the tests are
        // chosen around it.
        clock = QDateTime(QDate(2024, 5, 8), QTime(10, 0), secretary_fixture::berlin());
        secretary = std::make_unique<SecretaryManager>(store, clockFunction());
    }
    // Passes pointers to the fixture's own stores, so a card shows later changes to them and has
    // to go before the fixture does.
    DontForgetCard::Stores cardStores() {
        return {secretary.get(), &lists, &chores, &renewals, &meds, &things, nowFunction()};
    }
};

// ---- Don't-forget card ------------------------------------------------------------------------

TEST_F(AssistScreens, CardCapsEachGroupAndSaysWhenNothingIsPressing) {
    // With nothing stored the card shows its empty text, yet the button for finding things is
    // still there.
    DontForgetCard empty(cardStores());
    EXPECT_TRUE(empty.rowTexts().isEmpty());
    EXPECT_TRUE(shown(named<QLabel>(empty, QStringLiteral("dontForgetEmpty"))));
    EXPECT_TRUE(empty.footerTexts().isEmpty());
    EXPECT_TRUE(empty.findChild<QPushButton*>(QStringLiteral("whereIsIt")));

    // More records than the card will show: five overdue, four due later today and two renewals.
    // The caps seen below are 2, 3 and 1.
    for (int i = 0; i < 5; ++i) secretary->addTask(task(QStringLiteral("Late %1").arg(i), local(2024, 5, 6, 12)));
    for (int i = 0; i < 4; ++i) secretary->addTask(task(QStringLiteral("Today %1").arg(i), local(2024, 5, 8, 18)));
    for (const char* name : {"Passport", "Lease"}) {
        RenewalItem item;
        item.name = QString::fromLatin1(name);
        item.expires = local(2024, 5, 12);
        renewals.upsert(item, false);
    }
    // No due date is set, and the chore still gets a row, the last one, with its assignee in
    // brackets.
    Chore bins;
    bins.title = QStringLiteral("Bins");
    bins.assignees = {QStringLiteral("Sam")};
    chores.update(bins);
    DontForgetCard card(cardStores());
    const QStringList rows = card.rowTexts();
    // The first tasks of each group, in the list's order.
    EXPECT_EQ(rows.filter(QStringLiteral("Overdue: ")),
              (QStringList{QStringLiteral("Overdue: Late 0"), QStringLiteral("Overdue: Late 1")}));
    // "Overdue: " is put there by the card, but "Today " is part of the titles made above, so
    // these rows are the bare titles.
    EXPECT_EQ(rows.filter(QStringLiteral("Today ")),
              (QStringList{QStringLiteral("Today 0"), QStringLiteral("Today 1"), QStringLiteral("Today 2")}));
    EXPECT_EQ(rows.filter(QStringLiteral("Renew: ")), QStringList{QStringLiteral("Renew: Passport")});
    EXPECT_EQ(rows.last(), QStringLiteral("Bins (Sam)"));
    // Two overdue symbols followed by a task symbol also prove the order of the groups: overdue
    // comes before today.
    EXPECT_EQ(column(list(card, "dontForgetRows"), HouseholdRowsModel::SymbolRole).mid(0, 3),
              (QStringList{"exclamationmark.circle.fill", "exclamationmark.circle.fill", "checklist"}));
    EXPECT_FALSE(shown(named<QLabel>(card, QStringLiteral("dontForgetEmpty"))));
}

TEST_F(AssistScreens, CardDoseRowsFollowTheDoseRule) {
    // Gives the dose rows for one medicine with these times and logs. The medicine is made anew on
    // each call, so callers leave the log's medicine id empty and it is filled in here. In a log
    // the second value is the dose time that gets matched, the third is when it was taken, if it
    // was, and the fourth marks a skip.
    const auto rowsFor = [&](QList<DoseTime> times, QList<DoseLog> logs = {}) {
        Medication m = medication(QStringLiteral("Aspirin"), std::move(times));
        meds.setMeds({m});
        for (DoseLog& log : logs) log.medID = m.id;
        meds.setLogs(logs);
        DontForgetCard card(cardStores());
        return card.rowTexts().filter(QStringLiteral("Medication "));
    };
    const QDateTime ten = local(2024, 5, 8, 10);
    // The clock stands at 10:00 and the card looks one hour ahead: 10:59 is shown, 11:01 is not
    // yet.
    EXPECT_EQ(rowsFor({{10, 59}}).size(), 1);
    EXPECT_TRUE(rowsFor({{11, 1}}).isEmpty());
    EXPECT_EQ(rowsFor({{8, 0}}).size(), 1);  // two hours past: missed looks like due
    // A log matches a dose less than a minute away: 30 seconds off settles it and removes the row,
    // 90 seconds off leaves it standing.
    EXPECT_TRUE(rowsFor({{10, 0}}, {DoseLog{{}, ten.addSecs(30), ten, false}}).isEmpty());
    EXPECT_EQ(rowsFor({{10, 0}}, {DoseLog{{}, ten.addSecs(90), ten, false}}).size(), 1);
    // The first log of the dose decides; a later one is not read.
    EXPECT_EQ(rowsFor({{10, 0}}, {DoseLog{{}, ten, std::nullopt, false}, DoseLog{{}, ten, ten, false}}).size(), 1);
    // All three doses lie within half an hour of now, so it is the cap of two that drops 10:30.
    // The rows run in time order.
    const QStringList three = rowsFor({{9, 30}, {10, 0}, {10, 30}});
    ASSERT_EQ(three.size(), 2);
    EXPECT_TRUE(three[0].startsWith(QStringLiteral("Medication 9:30")));
    EXPECT_TRUE(three[0].endsWith(QStringLiteral(": Aspirin")));
}

TEST_F(AssistScreens, CardFooterLinksTheFirstTwoDailyLists) {
    // Makes a daily list with its first `done` items ticked. The last reset is dated today, so the
    // ticks survive until the clock moves to another day.
    const auto daily = [](const QString& name, int items, int done) {
        OrganizerList list;
        list.name = name;
        list.icon = QStringLiteral("sunrise");
        list.resetsDaily = true;
        list.lastReset = local(2024, 5, 8);
        for (int i = 0; i < items; ++i) list.items.append({QUuid::createUuid(), QString::number(i), i < done});
        return list;
    };
    OrganizerList weekly = daily(QStringLiteral("Groceries"), 4, 1);
    // Without the daily flag the list never reaches the footer, though it is stored last and has
    // items.
    weekly.resetsDaily.reset();
    lists.upsert(daily(QStringLiteral("Bedtime"), 0, 0));
    lists.upsert(daily(QStringLiteral("Morning"), 5, 2));
    lists.upsert(weekly);
    DontForgetCard card(cardStores());
    // The text is ticked items over all items. The list stored later comes first, and an empty
    // list still appears, as 0/0.
    EXPECT_EQ(card.footerTexts(), (QStringList{"Morning 2/5", "Bedtime 0/0"}));
    // The open card picks up the new list by itself. It goes to the front, and with room for two,
    // Bedtime drops out.
    lists.upsert(daily(QStringLiteral("Leaving"), 1, 0));
    EXPECT_EQ(card.footerTexts(), (QStringList{"Leaving 0/1", "Morning 2/5"}));
    // A link opens that list; showing the card applies the day's reset first.
    auto* link = named<QPushButton>(card, QStringLiteral("dailyList.1"));
    // The number in "dailyList.1" counts from zero, so this is the second link, Morning.
    link->click();
    auto* detail = card.findChild<ListDetailView*>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->list()->name, QStringLiteral("Morning"));
    detail->window()->close();
    // The last reset was on 8 May and it is now 9 May, so showing the card clears Morning's two
    // ticks: 2/5 becomes 0/5.
    clock = clock.addDays(1);
    card.resize(520, 360);
    card.show();
    EXPECT_EQ(card.footerTexts(), (QStringList{"Leaving 0/1", "Morning 0/5"}));
    snap(card, QStringLiteral("dont-forget-card"));
}

// ---- Brain dump -------------------------------------------------------------------------------

TEST_F(AssistScreens, BrainDumpKeepsAddsAndCounts) {
    BrainDumpSheet sheet(secretary.get(), nowFunction());
    auto* text = named<QPlainTextEdit>(sheet, QStringLiteral("dumpText"));
    auto* addAll = named<QPushButton>(sheet, QStringLiteral("addAll"));
    auto* header = named<QLabel>(sheet, QStringLiteral("toAddHeader"));
    // With no text there is nothing to add: the button is off and the list of entries is hidden.
    EXPECT_FALSE(addAll->isEnabled());
    EXPECT_FALSE(shown(list(sheet, "dumpEntries")));

    // Setting the text is enough to parse it; each of the three lines becomes one entry, kept at
    // first.
    text->setPlainText(QStringLiteral("call mum tomorrow\nbins every thursday\ndentist friday 3pm"));
    EXPECT_EQ(header->text(), QStringLiteral("3 to add"));
    // Flips whether the entry at that position is kept. A dropped entry stays in the list with an
    // empty circle, so it can be taken back.
    sheet.toggle(1);
    EXPECT_EQ(header->text(), QStringLiteral("2 to add"));
    EXPECT_EQ(column(list(sheet, "dumpEntries"), HouseholdRowsModel::SymbolRole),
              (QStringList{"checkmark.circle.fill", "circle", "checkmark.circle.fill"}));
    sheet.toggle(0);
    sheet.toggle(2);
    EXPECT_EQ(header->text(), QStringLiteral("0 to add"));
    EXPECT_FALSE(addAll->isEnabled());
    // Positions stay off while the text changes: deleting the third line leaves one kept.
    sheet.toggle(0);
    // Position 0 is on again while 1 and 2 are off. Of the two lines that remain the first is
    // kept, hence "1 to add".
    text->setPlainText(QStringLiteral("call mum tomorrow\nbins every thursday"));
    EXPECT_EQ(header->text(), QStringLiteral("1 to add"));
    sheet.toggle(1);
    EXPECT_EQ(header->text(), QStringLiteral("2 to add"));
    EXPECT_TRUE(addAll->isEnabled());
    // Drops the second line again, so that adding stores one task and not two.
    sheet.toggle(1);
    addAll->click();
    EXPECT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("addedCount"))->text(), QStringLiteral("Added 1 item"));
    EXPECT_TRUE(text->toPlainText().isEmpty());

    text->setPlainText(QStringLiteral("one\ntwo"));
    // Typing new text leaves the last message standing; it changes at the next add.
    EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("addedCount"))->text(), QStringLiteral("Added 1 item"));
    // Both lines are added although position 1 was off before the previous add. Adding therefore
    // clears the dropped positions; had they stayed, "two" would be missing here.
    addAll->click();
    EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("addedCount"))->text(), QStringLiteral("Added 2 items"));
    EXPECT_EQ(secretary->tasks().size(), 3);
    // The three entries added so far became tasks, and none of them left a reminder.
    EXPECT_TRUE(secretary->reminders().isEmpty());

    // 120 lines against a limit of 100. The entries and the list's model must both stop there, or
    // positions in one would not fit the other.
    QStringList many;
    for (int i = 0; i < 120; ++i) many << QStringLiteral("thing %1").arg(i);
    text->setPlainText(many.join(u'\n'));
    EXPECT_EQ(sheet.entries().size(), 100);
    EXPECT_EQ(list(sheet, "dumpEntries")->model()->rowCount(), 100);
    text->setPlainText(QStringLiteral("dentist friday 3pm #health\nbins every thursday\ncall the bank"));
    sheet.resize(520, 640);
    sheet.show();
    snap(sheet, QStringLiteral("brain-dump"));
}

TEST_F(AssistScreens, BrainDumpHandsOffTheLocalDayInDigits) {
    // Both default locales become Egyptian Arabic, so a date formatted with a default locale could
    // come out in other digits than the ones the receiver has to read.
    ts::Calendar::setDefaultLocale(QStringLiteral("ar_EG"));
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    // Late on Wednesday 15 January 2025, half an hour before the local day ends. "friday" means
    // the 17th.
    clock = QDateTime(QDate(2025, 1, 15), QTime(23, 30), secretary_fixture::berlin());
    BrainDumpSheet sheet(secretary.get(), nowFunction());
    named<QPlainTextEdit>(sheet, QStringLiteral("dumpText"))
        ->setPlainText(QStringLiteral("dentist friday 3pm\nturned off friday\nread a book"));
    // Drops the second line, which must then be missing from the link as well.
    sheet.toggle(1);
    auto* menu = named<SendToCorvaneMenu>(sheet, QStringLiteral("sendToCorvane"));
    // Checked first because first() must not be called on an empty list.
    ASSERT_FALSE(CorvaneLink::targets().isEmpty());
    const std::optional<QUrl> link = menu->handoffURL(CorvaneLink::targets().first().scheme);
    // The default locale is shared by the whole process. It is put back before the next check,
    // which can leave the test early.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(link);
    QProcess python;
    // Another language's standard library reads the link, so the format is checked apart from the
    // code that wrote it. The payload is URL-safe base64 without padding, and the script adds what
    // is missing: a length of 10 needs two "=" signs. An item without a due date prints as null.
    python.start(ts::test::systemPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, base64, json, urllib.parse\n"
                                 "q = urllib.parse.parse_qs(urllib.parse.urlsplit(sys.argv[1]).query)\n"
                                 "raw = q['items'][0]\n"
                                 "items = json.loads(base64.urlsafe_b64decode(raw + '=' * (-len(raw) % 4)))\n"
                                 "print(json.dumps([[i['title'], i.get('due')] for i in items]))\n"),
                  link->toString(QUrl::FullyEncoded)});
    // Waits for the script to end, since the exit code and the output are complete just then.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral(R"([["dentist", "2025-01-17"], ["read a book", null]])"));
}

// ---- Things -----------------------------------------------------------------------------------

// In their windows, as the links open them: the brain dump opens on its text box, and
// Return in the empty search of "Where Is It?" opens no suggestion's editor.
TEST_F(AssistScreens, TheBrainDumpAndWhereIsItTakeTheKeysWhereTheUserTypes) {
    // Installed on the application before the windows open, so the keys below pass through the
    // same handling as in normal use.
    ts::design::installDialogKeys(qApp);
    auto* dump = new BrainDumpSheet(secretary.get(), nowFunction());
    dump->show();
    // Asks the window which of its children holds the focus, which works even if the platform has
    // not made the window active.
    EXPECT_EQ(dump->focusWidget(), named<QPlainTextEdit>(*dump, QStringLiteral("dumpText")));
    dump->close();

    QWidget root;
    QDialog* window =
        household_ui::openScreenWindow(&root, QStringLiteral("thingsWindow"), QStringLiteral("Where Is It?"),
                                       [&] { return new ThingsView(&things, nowFunction()); });
    auto* search = named<QLineEdit>(*window, QStringLiteral("thingSearch"));
    EXPECT_EQ(window->focusWidget(), search);
    // In a dialog Return normally presses the default button, so an editor could open though
    // nothing was typed. The window has to stay open as well.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(window->findChild<ThingEditor*>()) << "no Passport editor";
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST_F(AssistScreens, ThingsSuggestSearchAndEdit) {
    ThingsView view(&things, nowFunction());
    auto* search = named<QLineEdit>(view, QStringLiteral("thingSearch"));
    auto* suggestions = named<QWidget>(view, QStringLiteral("thingSuggestions"));
    // Nothing is stored yet, so the suggestions show even while there is search text. They go once
    // the first thing is saved.
    search->setText(QStringLiteral("bike lock"));
    EXPECT_TRUE(shown(suggestions));
    // The search text becomes the name of the new thing and the editor's title; an empty search
    // gives "New Item" further down.
    ThingEditor* editor = view.newThing(search->text());
    EXPECT_EQ(named<QLabel>(*editor, QStringLiteral("editorTitle"))->text(), QStringLiteral("bike lock"));
    EXPECT_EQ(named<QLineEdit>(*editor, QStringLiteral("thingName"))->text(), QStringLiteral("bike lock"));
    // Rejecting stores nothing: the count of 1 checked after the later save includes no bike lock.
    editor->reject();
    search->clear();
    ThingEditor* blank = view.newThing(search->text());
    EXPECT_EQ(named<QLabel>(*blank, QStringLiteral("editorTitle"))->text(), QStringLiteral("New Item"));
    auto* save = named<QPushButton>(*blank, QStringLiteral("save"));
    EXPECT_FALSE(save->isEnabled());
    // A name of spaces alone counts as empty, so Save stays off.
    named<QLineEdit>(*blank, QStringLiteral("thingName"))->setText(QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    named<QLineEdit>(*blank, QStringLiteral("thingName"))->setText(QStringLiteral("Passport"));
    save->click();
    ASSERT_EQ(things.things().size(), 1);
    EXPECT_FALSE(shown(suggestions));
    EXPECT_EQ(column(list(view, "thingsList"), HouseholdRowsModel::DetailRole), QStringList{"Not set"});
    // A first place records the empty one it had.
    const QDateTime created = things.things()[0].updated;
    // An hour passes so that the time of this edit differs from the creation time.
    clock = clock.addSecs(3600);
    ThingEditor* first = view.editThing(things.things()[0]);
    named<QLineEdit>(*first, QStringLiteral("thingPlace"))->setText(QStringLiteral("desk drawer"));
    named<QPushButton>(*first, QStringLiteral("save"))->click();
    // A history entry pairs the old place with the time the thing was last updated there, not with
    // the time of the move.
    EXPECT_EQ(things.things()[0].history, (QList<Thing::Move>{{QString(), created}}));

    // The same place with spaces around it keeps the history; the name still changes.
    const Thing placed = things.things()[0];
    ThingEditor* same = view.editThing(placed);
    named<QLineEdit>(*same, QStringLiteral("thingPlace"))->setText(QStringLiteral("  desk drawer\t"));
    named<QLineEdit>(*same, QStringLiteral("thingName"))->setText(QStringLiteral("Passports"));
    named<QPushButton>(*same, QStringLiteral("save"))->click();
    EXPECT_EQ(things.things()[0].name, QStringLiteral("Passports"));
    EXPECT_EQ(things.things()[0].history, placed.history);
    // The name changed and the time did not: `updated` belongs to the place. The next move writes
    // this time into the history, so a rename that touched it would give the old place a wrong
    // date.
    EXPECT_EQ(things.things()[0].updated, placed.updated);

    // A move adds one entry at the front.
    clock = clock.addSecs(7200);
    ThingEditor* move = view.editThing(things.things()[0]);
    named<QLineEdit>(*move, QStringLiteral("thingPlace"))->setText(QStringLiteral("blue folder"));
    named<QPushButton>(*move, QStringLiteral("save"))->click();
    // The empty place from the first edit is still there, now behind "desk drawer".
    EXPECT_EQ(things.things()[0].history.size(), 2);
    EXPECT_EQ(things.things()[0].history[0], (Thing::Move{QStringLiteral("desk drawer"), placed.updated}));
    // The row names just the latest earlier place after its date.
    EXPECT_TRUE(column(list(view, "thingsList"), HouseholdRowsModel::SubdetailRole)[0].endsWith(
        QStringLiteral(" · before: desk drawer")));

    Thing moved = things.things()[0];
    // Each result feeds the next call, which makes twelve moves, "place 0" to "place 11". All
    // happen at the same instant, so the order comes from adding at the front and not from the
    // times.
    for (int i = 0; i < 12; ++i) moved = ThingEditor::saved(moved, QStringLiteral("place %1").arg(i), now());
    things.upsert(moved);
    ThingEditor* history = view.editThing(moved);
    // Twelve moves on top of the earlier ones, but the editor lists 10. The thing now lies at
    // "place 11", so the first history row is "place 10".
    EXPECT_EQ(list(*history, "thingHistory")->model()->rowCount(), 10);
    EXPECT_TRUE(column(list(*history, "thingHistory"))[0].startsWith(QStringLiteral("place 10 · ")));
    history->reject();
    view.resize(480, 560);
    view.show();
    snap(view, QStringLiteral("things"));
    // The key acts on the current row, so one has to be chosen before Delete is pressed.
    list(view, "thingsList")->setCurrentIndex(list(view, "thingsList")->model()->index(0, 0));
    press(list(view, "thingsList"), Qt::Key_Delete);
    EXPECT_TRUE(things.things().isEmpty());
}

// ---- Medications ------------------------------------------------------------------------------

TEST_F(AssistScreens, MedicationStatesMarksAndSupply) {
    // The times sit on both sides of the limits at 10:00. 11:01 is 61 minutes ahead and upcoming,
    // 11:00 is exactly an hour ahead and already due, and 8:59 is 61 minutes past and counts as
    // not marked.
    Medication early = medication(QStringLiteral("Early"), {{11, 1}});
    Medication soon = medication(QStringLiteral("Soon"), {{11, 0}});
    Medication late = medication(QStringLiteral("Late"), {{8, 59}});
    Medication logged = medication(QStringLiteral("Logged"), {{9, 30}});
    logged.supply = 10;
    logged.refillDays = 30;
    // The medicines go in by time of day, so a row in today's list and an index into the store
    // mean the same medicine below.
    meds.setMeds({late, logged, soon, early});
    const QDateTime half = local(2024, 5, 8, 9, 30);
    // This log lies a full 60 seconds from the 9:30 dose, so it does not settle it and the row
    // still says "Due now".
    meds.setLogs({DoseLog{logged.id, half.addSecs(60), half, false}});
    MedicationsView view(&meds, &preferences, nowFunction());
    QListView* today = list(view, "todayDoses");
    const QStringList details = column(today, HouseholdRowsModel::DetailRole);
    EXPECT_EQ(details, (QStringList{"Not marked yet", "Due now", "Due now", "Upcoming"}));
    EXPECT_EQ(column(today, HouseholdRowsModel::DetailColorRole)[0], QStringLiteral("orange"));
    // A log 59 seconds away settles the dose.
    meds.setLogs({DoseLog{logged.id, half.addSecs(59), half, false}});
    EXPECT_TRUE(column(today, HouseholdRowsModel::DetailRole)[1].startsWith(QStringLiteral("Taken at ")));
    // A settled dose offers Undo in place of Taken and Skip.
    EXPECT_EQ(today->model()->index(1, 0).data(HouseholdRowsModel::ButtonsRole).toStringList(), QStringList{"Undo"});
    // Makes the 9:30 dose open again for the clicks that follow. Logs set directly leave the
    // supply alone, so it is still 10.
    meds.setLogs({});

    // Taken lowers the supply, Undo gives it back, a skip leaves it.
    QListView* refill = list(view, "refillList");
    // Ten doses at one a day last 10 days, less than the 30 asked for, so the medicine is on the
    // refill list. The part after the dot is cut off before comparing.
    EXPECT_EQ(column(refill)[0].section(u'·', 0, 0).trimmed(), QStringLiteral("Logged: 10 doses left"));
    view.show();
    // Lets the pending show and layout events run, so that the row's rectangle below is the real
    // one.
    QApplication::processEvents();
    const QRect row = today->visualRect(today->model()->index(1, 0));
    // The row buttons are drawn by the delegate and are no widgets, so the click goes to the
    // viewport at a computed spot. The labels must be those the row shows, as they decide where
    // button 0, "Taken", lies.
    QTest::mouseClick(today->viewport(), Qt::LeftButton, {},
                      HouseholdRowDelegate::buttonRect(row, {"Taken", "Skip"}, 0).center());
    EXPECT_EQ(meds.meds()[1].supply, 9);
    EXPECT_TRUE(column(today, HouseholdRowsModel::DetailRole)[1].startsWith(QStringLiteral("Taken at ")));
    EXPECT_EQ(column(today, HouseholdRowsModel::DetailColorRole)[1], QStringLiteral("green"));
    // Does the same as a click on the button with this label in row 1, without needing its
    // position.
    view.pressDose(1, QStringLiteral("Undo"));
    EXPECT_EQ(meds.meds()[1].supply, 10);
    EXPECT_EQ(column(today, HouseholdRowsModel::DetailRole)[1], QStringLiteral("Due now"));
    view.pressDose(1, QStringLiteral("Skip"));
    EXPECT_EQ(column(today, HouseholdRowsModel::DetailRole)[1], QStringLiteral("Skipped"));
    view.pressDose(1, QStringLiteral("Undo"));
    // A skip took nothing from the supply, so undoing it must not add a dose: 10, not 11.
    EXPECT_EQ(meds.meds()[1].supply, 10);
}

TEST_F(AssistScreens, MedicationAdherenceRefillsAndRows) {
    Medication daily = medication(QStringLiteral("Daily"), {{8, 0}, {9, 30}});
    daily.start = local(2024, 5, 7, 7);  // expected: May 7 twice and May 8 at 8:00 (9:30 is too recent)
    meds.setMeds({daily});
    // The first and the last log settle two of the three expected doses: 2 / 3 is 67%. The 9:30
    // log is for a dose not expected yet; counting it on both sides would give 3 of 4, 75%.
    meds.setLogs({DoseLog{daily.id, local(2024, 5, 7, 8), local(2024, 5, 7, 8), false},
                  DoseLog{daily.id, local(2024, 5, 8, 9, 30), local(2024, 5, 8, 9, 30), false},
                  DoseLog{daily.id, local(2024, 5, 8, 8), local(2024, 5, 8, 8), false}});
    MedicationsView view(&meds, &preferences, nowFunction());
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("adherence"))->text(),
              QStringLiteral("Last 7 days: 67% of doses taken."));
    // Without logs the three doses are still expected, so the line stays and says 0%.
    meds.setLogs({});
    EXPECT_EQ(named<QLabel>(view, QStringLiteral("adherence"))->text(),
              QStringLiteral("Last 7 days: 0% of doses taken."));

    // No refill limit is set here, yet an empty supply puts the medicine on the refill list.
    Medication empty = medication(QStringLiteral("Empty"), {{21, 0}});
    empty.supply = 0;
    Medication weekdays = medication(QStringLiteral("Three days"), {{8, 0}, {20, 0}});
    // Days are numbered from Sunday as 1, so these are Monday, Wednesday and Friday. Two doses on
    // three days use 6 a week, so a supply of 6 lasts 7 days.
    weekdays.weekdays = {2, 4, 6};
    weekdays.supply = 6;
    weekdays.refillDays = 7;
    Medication inactive = medication(QStringLiteral("Old"), {{9, 0}});
    // An inactive medicine stays off the refill list even with nothing left.
    inactive.active = false;
    inactive.supply = 0;
    Medication needed = medication(QStringLiteral("Ibuprofen"), {});
    needed.dose = QStringLiteral("200 mg");
    needed.asNeeded = true;
    meds.setMeds({empty, weekdays, inactive, needed});
    QStringList refill = column(list(view, "refillList"));
    EXPECT_EQ(refill.size(), 2);
    EXPECT_TRUE(refill[0].startsWith(QStringLiteral("Empty: 0 doses left")));
    // Seven days of supply met the limit of 7 and the medicine was listed; with a limit of 6 it
    // drops out and just "Empty" remains.
    weekdays.refillDays = 6;
    meds.upsert(weekdays, false);
    EXPECT_EQ(column(list(view, "refillList")).size(), 1);
    EXPECT_FALSE(column(list(view, "todayDoses")).join(u'|').contains(QStringLiteral("Old")));
    // The rows keep the store's order, so the third, dimmed one is the inactive medicine. It is
    // missing from today's doses but still listed here.
    EXPECT_EQ(column(list(view, "medList"), HouseholdRowsModel::DimmedRole),
              (QStringList{"false", "false", "true", "false"}));
    const QString schedule = column(list(view, "medList"), HouseholdRowsModel::DetailRole)[1];
    EXPECT_TRUE(schedule.startsWith(QStringLiteral("8:00"))) << schedule.toStdString();
    EXPECT_TRUE(schedule.endsWith(QStringLiteral(" · Mon Wed Fri"))) << schedule.toStdString();
    // With no weekdays chosen, the schedule reads "every day".
    EXPECT_TRUE(column(list(view, "medList"), HouseholdRowsModel::DetailRole)[0].endsWith(QStringLiteral("every day")));
    // A medicine taken only when needed has no schedule: it is listed "as needed", with its person.
    EXPECT_EQ(column(list(view, "medList"), HouseholdRowsModel::DetailRole)[3], QStringLiteral("as needed"));
    needed.person = QStringLiteral("Sam");
    needed.withFood = true;
    meds.upsert(needed, false);
    EXPECT_EQ(column(list(view, "medList"), HouseholdRowsModel::DetailRole)[3],
              QStringLiteral("Sam · as needed · with food"));
    EXPECT_EQ(column(list(view, "asNeededList")), QStringList{"Ibuprofen · 200 mg"});
    EXPECT_EQ(column(list(view, "asNeededList"), HouseholdRowsModel::DetailRole), QStringList{"Not taken yet"});
    // Logs a dose for the first row of the as-needed list, which has no scheduled time to match.
    view.logDose(0);
    EXPECT_TRUE(column(list(view, "asNeededList"), HouseholdRowsModel::DetailRole)[0].startsWith(
        QStringLiteral("Last taken ")));
    view.resize(560, 900);
    view.show();
    snap(view, QStringLiteral("medications"));
}

TEST_F(AssistScreens, MedicationNamesSwitchReschedulesOnlyWhenChanged) {
    // These preferences are shared by the whole process, so the key is removed before the test and
    // again at its end.
    ts::Preferences::standard().remove(MedicationStore::showNamesKey);
    // Uses a store of its own, given the fixture's store, because this test needs notifications to
    // be scheduled.
    MedicationStore persisting(true, &store);
    persisting.upsert(medication(QStringLiteral("Aspirin"), {{9, 0}}), true);
    // The requests appear some time after the call, so the test waits for them. Without this wait,
    // late ones could arrive after the clearing below and look like a rescheduling.
    ASSERT_TRUE(
        ts::test::waitUntil([&] { return !pendingIdentifiers().filter(QStringLiteral("tessaly.med.")).isEmpty(); }));
    // With the list emptied, a request that turns up later can come just from a new scheduling.
    center->removeAllPendingNotificationRequests();
    MedicationsView view(&persisting, nullptr, nowFunction());
    view.show();
    QApplication::processEvents();
    // Setting the switch to its stored value while the view opens is no change, so nothing is
    // scheduled.
    EXPECT_TRUE(pendingIdentifiers().filter(QStringLiteral("tessaly.med.")).isEmpty());
    named<QCheckBox>(view, QStringLiteral("showNames"))->setChecked(true);
    // The fallback is the opposite of the expected value, so this passes just when the value was
    // really stored. The check after switching off does the same with true.
    EXPECT_TRUE(ts::Preferences::standard().boolValue(MedicationStore::showNamesKey, false));
    const auto rescheduled = [&] {
        return ts::test::waitUntil(
            [&] { return !pendingIdentifiers().filter(QStringLiteral("tessaly.med.")).isEmpty(); });
    };
    EXPECT_TRUE(rescheduled());
    // Off again: a second rescheduling.
    center->removeAllPendingNotificationRequests();
    named<QCheckBox>(view, QStringLiteral("showNames"))->setChecked(false);
    EXPECT_FALSE(ts::Preferences::standard().boolValue(MedicationStore::showNamesKey, true));
    EXPECT_TRUE(rescheduled());
    ts::Preferences::standard().remove(MedicationStore::showNamesKey);
}

TEST_F(AssistScreens, MedicationEditorRules) {
    MedicationsView view(&meds, &preferences, nowFunction());
    MedicationEditor* editor = view.addManually();
    auto* save = named<QPushButton>(*editor, QStringLiteral("save"));
    auto* name = named<QLineEdit>(*editor, QStringLiteral("medName"));
    EXPECT_EQ(named<QLabel>(*editor, QStringLiteral("editorTitle"))->text(), QStringLiteral("Medication"));
    name->setText(QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    name->setText(QStringLiteral(" Aspirin "));
    // Spaces around a name are accepted, and a new editor already holds one time, so a name is all
    // that Save was waiting for.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(editor->trackSupply());
    EXPECT_FALSE(shown(named<QSpinBox>(*editor, QStringLiteral("supply"))));
    // Turning tracking on shows the supply box, which starts at 30.
    named<QCheckBox>(*editor, QStringLiteral("trackSupply"))->setChecked(true);
    EXPECT_EQ(named<QSpinBox>(*editor, QStringLiteral("supply"))->value(), 30);

    // Times: a duplicate is ignored, the list is stored as added and shown sorted.
    auto* newTime = named<QTimeEdit>(*editor, QStringLiteral("newTime"));
    EXPECT_EQ(newTime->time(), QTime(20, 0));
    newTime->setTime(QTime(8, 0));
    // The new editor already has 8:00, so adding it again leaves one entry.
    editor->addTime();
    EXPECT_EQ(editor->medication().times, (QList<DoseTime>{{8, 0}}));
    newTime->setTime(QTime(21, 0));
    editor->addTime();
    newTime->setTime(QTime(7, 30));
    editor->addTime();
    EXPECT_EQ(editor->medication().times, (QList<DoseTime>{{8, 0}, {21, 0}, {7, 30}}));
    QListView* rows = list(*editor, "doseTimes");
    EXPECT_EQ(column(rows).size(), 3);
    EXPECT_TRUE(column(rows)[0].startsWith(QStringLiteral("7:30")));
    // Row 0 shows 7:30, which is the last of the stored times. Deleting has to go from the sorted
    // row back to the right entry; by plain index it would remove 8:00.
    rows->setCurrentIndex(rows->model()->index(0, 0));
    press(rows, Qt::Key_Delete);
    EXPECT_EQ(editor->medication().times, (QList<DoseTime>{{8, 0}, {21, 0}}));
    // The rows move up after a deletion, so deleting row 0 twice removes both remaining times.
    // Save then goes off although the name is still valid.
    editor->deleteTimeRow(0);
    editor->deleteTimeRow(0);
    EXPECT_FALSE(save->isEnabled());

    // As needed: on enables Save and empties the times; off again needs a time.
    auto* asNeeded = named<QCheckBox>(*editor, QStringLiteral("asNeeded"));
    asNeeded->setChecked(true);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(shown(named<QWidget>(*editor, QStringLiteral("doseTimes"))));
    asNeeded->setChecked(false);
    // Switching it off clears the value instead of storing false, so the record looks as if it had
    // never been set.
    EXPECT_FALSE(editor->medication().asNeeded.has_value());
    EXPECT_FALSE(save->isEnabled());
    // The time box still holds 7:30 from before, and that is the time added.
    editor->addTime();
    EXPECT_TRUE(save->isEnabled());

    // Days: on and off again leaves every day.
    named<QCheckBox>(*editor, QStringLiteral("weekday.2"))->setChecked(true);
    named<QCheckBox>(*editor, QStringLiteral("weekday.2"))->setChecked(false);
    // An empty list stands for every day, so clearing the last chosen day must not leave some
    // other value behind.
    EXPECT_TRUE(editor->medication().weekdays.isEmpty());
    EXPECT_EQ(named<QCheckBox>(*editor, QStringLiteral("weekday.1"))->text(), QStringLiteral("Sunday"));
    // An end seven days from now.
    named<QCheckBox>(*editor, QStringLiteral("hasEnd"))->setChecked(true);
    // 604800 is seven days of 86400 seconds. The clock stands still in this test, so the two times
    // can be compared exactly.
    EXPECT_EQ(editor->medication().end, now().addSecs(604800));
    named<QCheckBox>(*editor, QStringLiteral("hasEnd"))->setChecked(false);
    editor->resize(460, 760);
    editor->show();
    snap(*editor, QStringLiteral("medication-editor"));
    save->click();
    ASSERT_EQ(meds.meds().size(), 1);
    // The name is stored as typed, spaces included; trimming only decides whether Save is on.
    EXPECT_EQ(meds.meds()[0].name, QStringLiteral(" Aspirin "));
    EXPECT_EQ(meds.meds()[0].supply, 30);
    // The end date was switched off again before saving, so none is stored.
    EXPECT_FALSE(meds.meds()[0].end);

    // An existing supply of 12 shows tracking on; turning it off removes it.
    Medication stocked = meds.meds()[0];
    stocked.supply = 12;
    PrescriptionInfo label;
    label.refills = 0;
    label.rxNumber = QStringLiteral("6012345");
    stocked.prescription = label;
    meds.upsert(stocked, false);
    MedicationEditor* existing = view.editMedication(stocked);
    EXPECT_TRUE(existing->trackSupply());
    EXPECT_EQ(named<QSpinBox>(*existing, QStringLiteral("supply"))->value(), 12);
    // Zero refills is a known value and reads "None"; it differs from a label that does not give
    // the number.
    EXPECT_EQ(named<QLabel>(*existing, QStringLiteral("labelRefills"))->text(), QStringLiteral("None"));
    named<QCheckBox>(*existing, QStringLiteral("trackSupply"))->setChecked(false);
    named<QPushButton>(*existing, QStringLiteral("save"))->click();
    // The supply is removed and not set to zero. A zero would put the medicine on the refill list
    // as having no doses left.
    EXPECT_FALSE(meds.meds()[0].supply);

    // Cancel leaves the record as it was; no label details, no label section.
    const Medication before = meds.meds()[0];
    MedicationEditor* cancelled = view.editMedication(before);
    named<QLineEdit>(*cancelled, QStringLiteral("medName"))->setText(QStringLiteral("Changed"));
    named<QPushButton>(*cancelled, QStringLiteral("cancel"))->click();
    // Compares the whole record, so a change to another field on Cancel would show as well.
    EXPECT_EQ(meds.meds()[0], before);
    Medication plain = before;
    // Clears the label on a copy that goes straight to the editor, without being stored first.
    plain.prescription.reset();
    MedicationEditor* noLabel = view.editMedication(plain);
    EXPECT_FALSE(noLabel->findChild<QWidget*>(QStringLiteral("fromLabel")));
}
