/*
 * Drives the quick capture screens with clicks and key presses and checks what they show against
 * what the service, the secretary's lists and the log then hold. Text in the field goes through
 * parse into a pending history entry and a request to a fake provider server, whose reply opens a
 * result sheet to create from or discard. Replies are queued before the click that needs them.
 * They arrive through the event loop, so the busy state is checked right after a click and the
 * outcome after a wait.
 */
#include "Tessaly/Capture/QuickCaptureModels.h"
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "tests/Capture/CaptureFixture.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace capture_fixture;

namespace quick_capture_views_tests {

// The view is built on the raw pointer of the fixture's service, so the base set-up has to run
// before it is made. It is shown at once because isVisible() on a child is false while its window
// is hidden.
struct QuickCaptureViewTest : CaptureFixture {
    std::unique_ptr<QuickCaptureView> view;
    void SetUp() override {
        CaptureFixture::SetUp();
        view = std::make_unique<QuickCaptureView>(service.get());
        view->show();
    }
    // The reverse of the set-up: the view goes while the service it points to is still there.
    void TearDown() override {
        view.reset();
        CaptureFixture::TearDown();
    }
    // Replaces the field's text by real key presses, so the field reacts as it does to a user; the
    // cursor ends after the last character, where further keyClicks go on.
    void type(const QString& text) {
        view->field()->clear();
        QTest::keyClicks(view->field(), text);
    }
    // Waits for the end of processing, not for a sheet: the result is null after a failed reading,
    // and a caller that needs the sheet waits for it and fetches it again. The wait uses EXPECT
    // because ASSERT can't be used in a function that returns a value.
    ParsedResultView* parseAndWait() {
        view->parseButton()->click();
        EXPECT_TRUE(ts::test::waitUntil([&] { return !service->isProcessing(); }, 10000));
        return view->resultSheet();
    }
    QString rowSecondLine(int row) {
        return view->recentDelegate()->secondLine(view->recentList()->model()->index(row, 0));
    }
};

}  // namespace quick_capture_views_tests
using namespace quick_capture_views_tests;

TEST_F(QuickCaptureViewTest, ParseOpensTheReadingAndCreateMakesTheItemAndMarksTheRow) {
    EXPECT_FALSE(view->recentCard()->isVisible());
    EXPECT_FALSE(view->busyRow()->isVisible());
    EXPECT_EQ(view->field()->placeholderText(), QuickCaptureView::placeholder);
    type(QStringLiteral("remind me to call the bank tomorrow at 3pm"));
    groq.enqueue(FakeProviderServer::ok(
        QStringLiteral("TYPE: reminder\nTITLE: Call the bank\nDATE: tomorrow\nTIME: 15:00\nPEOPLE: NONE")));
    // Clicked directly and not through parseAndWait(), which would return only after the busy row
    // and the disabled button had gone.
    view->parseButton()->click();
    EXPECT_TRUE(view->busyRow()->isVisible());
    EXPECT_FALSE(view->parseButton()->isEnabled());
    ASSERT_TRUE(view->recentCard()->isVisible());  // the pending entry is listed at once
    EXPECT_EQ(view->recentList()->model()->index(0, 0).data(CaptureHistoryModel::symbolRole), QStringLiteral("clock"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() != nullptr; }, 10000));
    EXPECT_FALSE(view->busyRow()->isVisible());

    ParsedResultView* sheet = view->resultSheet();
    QStringList labels, values;
    for (DetailRow* row : sheet->rows()) labels << row->label(), values << row->value();
    // Four rows: "PEOPLE: NONE" gives no People row, and details the reply leaves out give no
    // Details row.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Title"), QStringLiteral("Date"), QStringLiteral("Priority"),
                                   QStringLiteral("Category")}));
    EXPECT_EQ(values[0], QStringLiteral("Call the bank"));
    // The row style of dates.
    EXPECT_EQ(values[1], QStringLiteral("May 7, 2024, 3:00\u202FPM"));
    // The reply names no priority, so this is the default.
    EXPECT_EQ(values[2], QStringLiteral("Medium"));
    EXPECT_EQ(sheet->createButton()->text(), QStringLiteral("Create Reminder"));
    ts::test::saveScreenshot(*sheet, QStringLiteral("quick-capture-parsed-result"));

    sheet->createButton()->click();
    EXPECT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() == nullptr; }));
    ASSERT_EQ(secretary->reminders().size(), 1);
    EXPECT_EQ(secretary->reminders()[0].title, QStringLiteral("Call the bank"));
    // "tomorrow" counts from the fixture's clock, not the machine's: its day is 6 May 2024, and
    // TIME 15:00 makes it 7 May at 15:00.
    EXPECT_EQ(secretary->reminders()[0].reminderDate, local(2024, 5, 7, 15));
    // Row 0 had the clock symbol while its entry was pending. Its second line is now the kind
    // created followed by the age, which is "now" as the fixture's clock gives it.
    const QModelIndex first = view->recentList()->model()->index(0, 0);
    EXPECT_EQ(first.data(CaptureHistoryModel::symbolRole), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(rowSecondLine(0), QStringLiteral("Created: Reminder now"));
    // The field keeps its text, and the same text can be read again.
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("remind me to call the bank tomorrow at 3pm"));
    EXPECT_TRUE(view->parseButton()->isEnabled());
}

TEST_F(QuickCaptureViewTest, DiscardChangesNothingAndAFailedReadingShowsItsMessage) {
    type(QStringLiteral("Buy milk"));
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("TYPE: task\nTITLE: Buy milk")));
    ParsedResultView* sheet = parseAndWait();
    // The sheet can open a little after processing ends, so the pointer from parseAndWait() may be
    // null and is read again after this wait.
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() != nullptr; }));
    sheet = view->resultSheet();
    // Title, Priority and Category; without a date in the reply there is no Date row.
    EXPECT_EQ(sheet->rows().size(), 3);
    sheet->discardButton()->click();
    EXPECT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() == nullptr; }));
    EXPECT_TRUE(secretary->tasks().isEmpty());
    // Discarding drops the reading but not the history entry, which stays pending and so shows
    // only its age.
    EXPECT_EQ(service->recentCaptures()[0].status, CaptureStatus::pending);
    EXPECT_EQ(rowSecondLine(0), QStringLiteral("now"));
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Buy milk"));

    // The field still holds "Buy milk" after the discard, so this second reading needs no typing.
    groq.setDefaultReply(FakeProviderServer::status(401));
    parseAndWait();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->errorLabel()->isVisible(); }));
    EXPECT_FALSE(view->errorLabel()->text().isEmpty());
    EXPECT_EQ(view->resultSheet(), nullptr);
    // The failed attempt is listed too, as an entry of its own although its text equals the first
    // one's; the newest comes first.
    EXPECT_EQ(service->recentCaptures().size(), 2);
    EXPECT_EQ(service->recentCaptures()[0].status, CaptureStatus::pending);
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("[ai] Quick capture failed: ")));
    // The log line is the prefix followed by the very message the label shows, so the two texts
    // have to change together.
    EXPECT_TRUE(logLines.last().endsWith(view->errorLabel()->text()));
    ts::test::saveScreenshot(*view, QStringLiteral("quick-capture-error"));

    // The next attempt clears the message.
    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("TYPE: task")));
    // The message has to go when the attempt starts, before any reply, so it is checked straight
    // after the click. A reply with a type and no title is still enough to open the sheet.
    view->parseButton()->click();
    EXPECT_FALSE(view->errorLabel()->isVisible());
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() != nullptr; }, 10000));
}

TEST_F(QuickCaptureViewTest, ParseNeedsMoreThanBlanksAndCtrlReturnStartsIt) {
    type(QStringLiteral("  \t "));
    EXPECT_FALSE(view->parseButton()->isEnabled());
    // Called directly, past the disabled button: parse() itself has to turn blanks away, since the
    // keyboard can start it too.
    view->parse();
    EXPECT_TRUE(groq.requests().isEmpty());
    // Return adds a line; a line break alone enables "Parse", and the text goes as typed.
    view->field()->clear();
    QTest::keyClick(view->field(), Qt::Key_Return);
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(view->parseButton()->isEnabled());
    type(QStringLiteral(" Call Anna "));
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("TYPE: task")));
    QTest::keyClick(view->field(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->resultSheet() != nullptr; }, 10000));
    // Blanks matter only in deciding whether to parse; the stored entry and the prompt both keep
    // the outer spaces.
    EXPECT_EQ(service->recentCaptures()[0].rawText, QStringLiteral(" Call Anna "));
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("INPUT: \" Call Anna \"")));
}

// A chip starts the request and keeps what was typed after its words; another chip takes
// the place of the first one's words; typing goes on at the end.
TEST_F(QuickCaptureViewTest, ChipsStartTheTextAndSuggestionsReplaceIt) {
    const QList<QuickChip*> chips = view->chips();
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips[0]->objectName(), QStringLiteral("chipNewTask"));
    chips[1]->click();
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Remind me to "));
    QTest::keyClicks(view->field(), QStringLiteral("call Sam"));
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Remind me to call Sam"));
    type(QStringLiteral("buy milk tomorrow"));
    chips[1]->click();
    // The second click finds the chip's own words at the start and puts them back once, so "Remind
    // me to " isn't doubled.
    chips[1]->click();
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Remind me to buy milk tomorrow"));
    EXPECT_EQ(view->focusWidget(), view->field());  // the chip hands the keys back to the field
    // Typed without placing the cursor, so this also checks that the chip left it at the end of
    // the text.
    QTest::keyClicks(view->field(), QStringLiteral(" at 5"));
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Remind me to buy milk tomorrow at 5"));
    view->findChild<QuickChip*>(QStringLiteral("chipNote"))->click();
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Note: buy milk tomorrow at 5"));
    QTest::keyClick(view->field(), Qt::Key_Z, Qt::ControlModifier);  // the chip's change is one step
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Remind me to buy milk tomorrow at 5"));
    // Words that only begin like a chip's stay as typed.
    type(QStringLiteral("Remind me tomorrow"));
    // "Remind me tomorrow" shares even the letters "Remind me to" with the chip. Only the space
    // after "to" tells them apart; a match without it would cut the text to "morrow".
    chips[0]->click();
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Create a task to Remind me tomorrow"));
    QStringList texts;
    for (QuickChip* chip : chips) texts << chip->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("New task"), QStringLiteral("Remind me"), QStringLiteral("Schedule"),
                                  QStringLiteral("Note"), QStringLiteral("Email")}));

    // The two lines are numbered in different styles, "1." and "2)"; both marks have to be
    // stripped, as the second row gives plain "Call mom".
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("1. Plan the week\n2) Call mom")));
    view->suggestionsButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->suggestionsSheet() != nullptr; }, 10000));
    SuggestionsSheet* sheet = view->suggestionsSheet();
    ASSERT_EQ(sheet->list()->model()->rowCount(), 2);
    ts::test::saveScreenshot(*sheet, QStringLiteral("quick-capture-suggestions"));
    // The signal is emitted by hand because whether one click or two activates a row depends on
    // the platform's style. The suggestion replaces the whole field, chip words included.
    Q_EMIT sheet->list()->activated(sheet->list()->model()->index(1, 0));
    EXPECT_EQ(view->field()->toPlainText(), QStringLiteral("Call mom"));
    EXPECT_TRUE(ts::test::waitUntil([&] { return view->suggestionsSheet() == nullptr; }));

    // An empty list shows the title, "Cancel" and no rows; a failed request opens no sheet.
    SuggestionsSheet empty({}, [](const QString&) {});
    EXPECT_EQ(empty.list()->model()->rowCount(), 0);
    EXPECT_NE(empty.findChild<QPushButton*>(QStringLiteral("cancel")), nullptr);
    groq.setDefaultReply(FakeProviderServer::status(500));
    view->suggestionsButton()->click();
    // No sheet is open right after the click whatever the reply, so the check for none comes after
    // the request has ended.
    EXPECT_TRUE(ts::test::waitUntil([&] { return !service->isProcessing(); }, 10000));
    EXPECT_EQ(view->suggestionsSheet(), nullptr);
}

TEST_F(QuickCaptureViewTest, TheResultSheetShowsTheKindAndTheRecognisedFields) {
    ParsedCapture email;
    email.rawText = QStringLiteral("mail Ana and Ben");
    email.type = CaptureType::email;
    email.title = QStringLiteral("Offsite");
    email.priority = QStringLiteral("high");
    email.category = QStringLiteral("WORK");
    // Set but empty, which differs from unset: it gives a "Details=" row, while the date, never
    // set here, gives none.
    email.details = QString();
    email.people = {QStringLiteral("Ana"), QStringLiteral("Ben")};
    ParsedResultView sheet(email, service.get());
    QStringList rows;
    for (DetailRow* row : sheet.rows()) rows << row->label() + u'=' + row->value();
    // Priority and category are shown capitalised whatever their case in the reading: "high"
    // becomes "High" and "WORK" becomes "Work".
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Title=Offsite"), QStringLiteral("Priority=High"),
                                 QStringLiteral("Category=Work"), QStringLiteral("Details="),
                                 QStringLiteral("People=Ana, Ben")}));
    EXPECT_EQ(sheet.createButton()->text(), QStringLiteral("Create Email"));
    EXPECT_EQ(sheet.findChild<ts::design::SymbolLabel*>(QStringLiteral("kindSymbol"))->symbol(),
              QStringLiteral("envelope.fill"));
    EXPECT_EQ(capture::colorName(CaptureType::email), QStringLiteral("indigo"));

    // Create goes on the window's undo stack: undo takes the draft back.
    QWidget window;
    QUndoStack* stack = ts::design::makeUndoStack(&window);
    // The sheet has to be inside the window for its create button to reach that window's undo
    // stack. The flags are passed along because setParent() with the parent alone would reset
    // them.
    sheet.setParent(&window, sheet.windowFlags());
    sheet.createButton()->click();
    ASSERT_EQ(secretary->emailDrafts().size(), 1);
    EXPECT_EQ(secretary->emailDrafts()[0].to, email.people);
    stack->undo();
    EXPECT_TRUE(secretary->emailDrafts().isEmpty());
    stack->redo();
    EXPECT_EQ(secretary->emailDrafts().size(), 1);
    // The window is declared after the sheet and so is destroyed first, and a QWidget deletes its
    // children. Were the sheet still its child, an object on the stack would be deleted.
    sheet.setParent(nullptr);

    // Every symbol the sheets draw has an icon.
    QStringList symbols{QStringLiteral("mic.circle.fill"), QStringLiteral("sparkles"), QStringLiteral("lightbulb.fill"),
                        QStringLiteral("clock")};
    // Goes through every case of the enum, and the next line through every chip, so that a type or
    // chip added later is checked without a change here.
    for (CaptureType type : ts::allCases<CaptureType>()) symbols << ts::symbolName(type);
    for (const capture::StarterChip& chip : capture::starterChips()) symbols << chip.symbol;
    for (const QString& symbol : symbols) EXPECT_TRUE(ts::design::hasMaterialIcon(symbol)) << symbol.toStdString();
}

TEST_F(QuickCaptureViewTest, TheRecentCardShowsTheNewestTenOverASeededHistory) {
    QList<CaptureEntry> entries;
    const QStringList texts{
        QStringLiteral("Remind me to call the bank tomorrow at 3pm"), QStringLiteral("Lunch with clients, 42.50"),
        QStringLiteral("Meeting with Maren next Monday 10am"), QStringLiteral("Note: the wifi password changed")};
    // Even entries are executed and odd ones pending. Of the even ones 0, 4 and 8 made a Reminder
    // and 2, 6 and 10 an Expense.
    for (int i = 0; i < 12; ++i) {
        CaptureEntry e;
        e.rawText = texts[i % texts.size()];
        e.status = i % 2 ? CaptureStatus::pending : CaptureStatus::executed;
        if (i % 2 == 0) e.createdType = i % 4 ? QStringLiteral("Expense") : QStringLiteral("Reminder");
        // Ten minutes apart, newest first: entry 0 is 10 minutes old, entry 1 is 20 and entry 11
        // is 120.
        e.timestamp = clock.addSecs(-600 * (i + 1));
        entries << e;
    }
    ASSERT_TRUE(saveStoredValue(entries, QuickCaptureService::capturesKey, store));
    // The entries were written straight to the store, past the service, so the reloaders have to
    // run before the card can show them.
    store.runReloaders();
    ASSERT_TRUE(view->recentCard()->isVisible());
    // Of the twelve, the two oldest, 110 and 120 minutes old, are left out.
    EXPECT_EQ(view->recentList()->model()->rowCount(), 10);
    EXPECT_EQ(rowSecondLine(0), QStringLiteral("Created: Reminder 10 minutes ago"));
    EXPECT_EQ(rowSecondLine(1), QStringLiteral("20 minutes ago"));
    view->resize(520, 900);
    ts::test::saveScreenshot(*view, QStringLiteral("quick-capture"));
}

TEST_F(QuickCaptureViewTest, TheLinkOpensTheSheetOverTheWindow) {
    QWidget root;
    root.show();
    registerQuickCaptureLink(&root);
    EXPECT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://quick-capture"))));
    ASSERT_TRUE(ts::test::waitUntil([&] { return root.findChild<QuickCaptureView*>() != nullptr; }));
    auto* opened = root.findChild<QuickCaptureView*>();
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("Quick Capture"));
    // Escape closes it.
    QTest::keyClick(opened, Qt::Key_Escape);
    // Finding no child means the sheet has left the root window altogether, not just been hidden.
    EXPECT_TRUE(ts::test::waitUntil([&] { return root.findChild<QuickCaptureView*>() == nullptr; }));
    // The root window lives only as long as this test, while links are registered through free
    // functions outside it, so an empty handler is registered for this host before the window
    // goes.
    ts::app::registerScreenLink(QString::fromLatin1(QuickCaptureView::kLinkHost), {});
}
