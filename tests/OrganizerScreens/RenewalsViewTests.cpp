// The renewals register and the renewal editor, driven through their named controls.
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/RenewalsModel.h"
#include "Tessaly/Organizer/Screens/RenewalsView.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace renewals_view_tests {

using organizer_fixture::local;

// Checks the renewals register and its editor against a store of renewals and the reminders that
// store schedules. Tests put items in through a fixture helper, act on a view or editor by its
// named controls, then read back the store, the rows of the list model and the pending
// notification requests. Dates are counted from the fixture's clock, so badges such as "20d" stay
// fixed. The view follows the store by itself, while an editor works on its own copy of an item
// until it is saved.
template <typename W>
W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// The renewal store is built on the base fixture's store and clock, so it is created after the
// base SetUp. Views and editors take it by reference and must not outlive it.
struct RenewalsViewTest : organizer_fixture::OrganizerFixture {
    std::unique_ptr<RenewalStore> renewals;
    void SetUp() override {
        OrganizerFixture::SetUp();
        renewals = std::make_unique<RenewalStore>(&store, false, clockUtc());
    }
    // Saves an item that expires the given number of days from the fixture's today, negative for
    // the past. The returned copy serves mainly for its id; later changes in the store don't show
    // in it.
    RenewalItem stored(const QString& name, int daysFromToday, QList<int> leadDays = {30, 7}, bool renewed = false,
                       QString owner = QStringLiteral("Sam"), RenewalKind kind = RenewalKind::insurance) {
        RenewalItem r;
        r.name = name;
        r.kind = kind;
        r.owner = std::move(owner);
        // A fixed hour makes the expiry depend on the number of days alone, not on the time the
        // fixture's clock shows.
        r.expires = ts::Calendar::setTime(ts::Calendar::addDays(clock.toUTC(), daysFromToday), 12, 0);
        r.leadDays = std::move(leadDays);
        r.renewed = renewed;
        renewals->upsert(r, true);
        return r;
    }
    // Each row: header title, or "name|detail|badge|colour".
    static QStringList rows(const RenewalsModel& model) {
        // Groups and items end up in one flat list, so a single comparison covers the titles, the
        // order and which group an item falls in.
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i) {
            const QModelIndex index = model.index(i);
            if (index.data(RenewalsModel::HeaderRole).toBool())
                out << QStringLiteral("# ") + index.data().toString();
            else
                out << QStringList{index.data().toString(), index.data(RenewalsModel::DetailRole).toString(),
                                   index.data(RenewalsModel::BadgeRole).toString(),
                                   index.data(RenewalsModel::ColorRole).toString()}
                           .join(u'|');
        }
        return out;
    }
    // One item can have several reminders, one request each; they share the prefix made from its
    // id, and each match adds 1 to the count.
    int pendingFor(const RenewalItem& r) {
        int n = 0;
        for (const auto& request : center->pendingNotificationRequests())
            n += request.identifier.startsWith(RenewalItem::reminderIdentifierPrefix(r.id));
        return n;
    }
};

TEST_F(RenewalsViewTest, AnEmptyRegisterShowsOnlyTheIntroductionUntilTheFirstSave) {
    RenewalsView view(*renewals);
    view.show();
    EXPECT_TRUE(child<QLabel>(view, "renewalsIntro")->isVisible());
    EXPECT_EQ(child<QLabel>(view, "renewalsIntro")->text(), renewals::introText);
    EXPECT_FALSE(child<QListView>(view, "renewalsList")->isVisible());
    // Saved while the view is already open: the introduction must give way to the list without any
    // call to the view.
    stored(QStringLiteral("Car insurance"), 100);
    EXPECT_FALSE(child<QLabel>(view, "renewalsIntro")->isVisible());
    EXPECT_TRUE(child<QListView>(view, "renewalsList")->isVisible());
}

TEST_F(RenewalsViewTest, GroupsKeepTheirOrderWithBadgesAndColoursOfToday) {
    // The items are stored in the reverse of the order expected below, so the order of saving
    // can't produce the right result. The gym is 200 days off like the lease, yet being renewed
    // puts it in the last group with "Done" in place of the days.
    stored(QStringLiteral("Gym"), 200, {30, 7}, true);
    // Without an owner the detail line starts at "Expires", with no separator before it.
    stored(QStringLiteral("Lease"), 200, {60, 30}, false, {});
    stored(QStringLiteral("Warranty"), 20);
    stored(QStringLiteral("Car insurance"), 0);
    // An empty name is replaced in the list by the title of the kind, "Vehicle registration".
    stored(QString(), -1, {30, 7}, false, QStringLiteral("Alex"), RenewalKind::vehicle);
    RenewalsView view(*renewals);
    QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The return type is spelled out because adding strings can yield a Qt string builder, which
    // must become a QString before its temporaries are gone.
    const auto expiry = [&](int days) -> QString {
        return QStringLiteral("Expires ") +
               ts::Formatters::date(ts::Calendar::addDays(clock.toUTC(), days), ts::DateStyle::Abbreviated);
    };
    EXPECT_EQ(
        rows(view.model()),
        (QStringList{QStringLiteral("# Expired"),
                     QStringLiteral("Vehicle registration|Alex · ") + expiry(-1) + QStringLiteral("|1d ago|red"),
                     QStringLiteral("# Due soon"),
                     QStringLiteral("Car insurance|Sam · ") + expiry(0) + QStringLiteral("|Today|orange"),
                     QStringLiteral("# Coming up"),
                     QStringLiteral("Warranty|Sam · ") + expiry(20) + QStringLiteral("|20d|yellow"),
                     QStringLiteral("# Later"), QStringLiteral("Lease|") + expiry(200) + QStringLiteral("|200d|green"),
                     QStringLiteral("# Renewed"),
                     QStringLiteral("Gym|Sam · ") + expiry(200) + QStringLiteral("|Done|secondary")}));
    view.resize(420, 600);
    ts::test::saveScreenshot(view, QStringLiteral("renewals"));
}

TEST_F(RenewalsViewTest, RenewedDeleteKeyAndCancelledAddGoThroughTheStore) {
    const RenewalItem car = stored(QStringLiteral("Car insurance"), 10);
    const RenewalItem gym = stored(QStringLiteral("Gym"), 20);
    // Makes sure there are reminders to cancel; otherwise the zero further down would prove
    // nothing.
    ASSERT_GT(pendingFor(car), 0);
    RenewalsView view(*renewals);
    view.show();

    view.markRenewed(car.id);
    EXPECT_TRUE(std::any_of(renewals->items().begin(), renewals->items().end(),
                            [&](const RenewalItem& r) { return r.id == car.id && r.renewed; }));
    // A renewed item needs no more reminders, so marking it withdraws the pending ones.
    EXPECT_EQ(pendingFor(car), 0);
    // The row is looked up again by id, because marking an item renewed moves it to another group.
    EXPECT_EQ(view.model().index(view.model().rowOf(car.id)).data(RenewalsModel::BadgeRole), QStringLiteral("Done"));

    auto* list = child<QListView>(view, "renewalsList");
    QApplication::setActiveWindow(&view);  // the list's keys are shortcuts of an active window
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    list->setFocus();
    // Delete acts on the current row, so the gym is made current first; the car must survive.
    list->setCurrentIndex(view.model().index(view.model().rowOf(gym.id)));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(renewals->items().size(), 1);
    EXPECT_EQ(renewals->items()[0].id, car.id);
    // Deleting an item must take its reminders along, or they would still fire for something no
    // longer in the register.
    EXPECT_EQ(pendingFor(gym), 0);

    // The whole list is compared afterwards, so a cancelled addition may neither add an item nor
    // alter the one that is there.
    const QList<RenewalItem> before = renewals->items();
    QTest::mouseClick(child<QToolButton>(view, "addRenewalButton"), Qt::LeftButton);
    ASSERT_TRUE(view.editor());
    child<QLineEdit>(*view.editor(), "renewalName")->setText(QStringLiteral("Passport"));
    QTest::mouseClick(child<QPushButton>(*view.editor(), "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(renewals->items(), before);
}

TEST_F(RenewalsViewTest, TheEditorShowsRenewedOnlyOnceStoredAndItsTitleFollowsTheName) {
    const RenewalItem fresh = renewals::newRenewal(clock.toUTC());
    EXPECT_EQ(fresh.kind, RenewalKind::passport);
    EXPECT_EQ(fresh.leadDays, (QList<int>{180, 90, 30}));
    // 31,536,000 seconds are 365 days of 86,400 seconds.
    EXPECT_EQ(fresh.expires, clock.toUTC().addSecs(31'536'000));
    {
        RenewalEditor editor(fresh, *renewals);
        editor.show();
        // A new item is not in the store yet, so there is nothing that could be marked as renewed.
        EXPECT_FALSE(child<QGroupBox>(editor, "renewedSection")->isVisible());
        // Adding a bool counts the visible boxes. The renewed section exists but is hidden, which
        // leaves three here and makes four for the stored item below.
        int sections = 0;
        for (QGroupBox* box : editor.findChildren<QGroupBox*>()) sections += box->isVisible();
        EXPECT_EQ(sections, 3);
        EXPECT_EQ(child<QLabel>(editor, "renewalEditorTitle")->text(), QStringLiteral("Renewal"));
        child<QLineEdit>(editor, "renewalName")->setText(QStringLiteral("Sam's passport"));
        EXPECT_EQ(child<QLabel>(editor, "renewalEditorTitle")->text(), QStringLiteral("Sam's passport"));
        child<QLineEdit>(editor, "renewalReference")->setText(QStringLiteral("AB123456789"));
        auto* kind = child<QComboBox>(editor, "renewalKind");
        // Chosen by the stored kind value, so the order of entries in the box doesn't matter.
        kind->setCurrentIndex(kind->findData(int(RenewalKind::warranty)));
        // Changing the kind swaps the passport lead days 180, 90 and 30 for those of a warranty.
        EXPECT_EQ(editor.item().leadDays, (QList<int>{30, 7}));
        EXPECT_EQ(child<QLabel>(editor, "leadDayLine")->text(), QStringLiteral("30 days · 7 days before"));
        QTest::mouseClick(child<QPushButton>(editor, "saveButton"), Qt::LeftButton);
    }
    ASSERT_EQ(renewals->items().size(), 1);
    EXPECT_EQ(renewals->items()[0].reference, QStringLiteral("AB123456789"));
    // This item is stored but not renewed, so it is being stored that brings up the fourth
    // section.
    RenewalEditor again(renewals->items()[0], *renewals);
    again.show();
    int sections = 0;
    for (QGroupBox* box : again.findChildren<QGroupBox*>()) sections += box->isVisible();
    EXPECT_EQ(sections, 4);
    again.resize(480, 640);
    ts::test::saveScreenshot(again, QStringLiteral("renewal-editor"));
}

TEST_F(RenewalsViewTest, TheEarliestReminderStepperRewritesTheLeadDays) {
    // A step is 7 days and the value stays within 7 to 365. The new list is the stepped value
    // followed by the old lead days smaller than it. From 180, 90, 30 one step up gives 187 and
    // keeps all three; 13 steps down give 180 - 91 = 89, so 180 and 90 drop out. From 14, five
    // steps down would be -21 and stop at 7; from 350, five up would be 385 and stop at 365. An
    // empty list shows 30 without storing it, so a step up leaves just 37.
    const struct {
        QList<int> start;
        QList<int> steps;
        int shown;
        QList<int> leadDays;
    } cases[] = {
        {{180, 90, 30}, {1}, 187, {187, 180, 90, 30}},
        {{180, 90, 30}, {-1}, 173, {173, 90, 30}},
        {{180, 90, 30}, {-1, 1}, 180, {180, 173, 90, 30}},
        {{180, 90, 30}, {-13}, 89, {89, 30}},
        {{14, 7}, {-5}, 7, {7}},
        {{350}, {5}, 365, {365, 350}},
        {{}, {}, 30, {}},
        {{}, {1}, 37, {37}},
    };
    for (const auto& c : cases) {
        RenewalItem item = renewals::newRenewal(clock.toUTC());
        item.leadDays = c.start;
        RenewalEditor editor(item, *renewals);
        auto* stepper = child<QSpinBox>(editor, "earliestReminder");
        // An entry such as -13 is a single jump, while {-1, 1} makes two changes: 173 first
        // replaces 180, then 180 comes back in front of it.
        for (int step : c.steps) stepper->stepBy(step);
        EXPECT_EQ(stepper->value(), c.shown);
        // Read from the open editor; nothing is saved in this test.
        EXPECT_EQ(editor.item().leadDays, c.leadDays);
    }
}

TEST_F(RenewalsViewTest, SaveNewExpiryReArmsARenewedItemWithTheOtherEdits) {
    const RenewalItem gym = stored(QStringLiteral("Gym"), 5, {30, 7}, true);
    // Starts without reminders because it is stored as renewed, so those counted at the end come
    // from the new expiry.
    ASSERT_EQ(pendingFor(gym), 0);
    RenewalEditor editor(gym, *renewals);
    editor.show();
    child<QLineEdit>(editor, "renewalOwner")->setText(QStringLiteral("Robin"));
    const QDate next = QDate(2025, 5, 20);
    child<QDateEdit>(editor, "newExpiry")->setDate(next);
    QTest::mouseClick(child<QPushButton>(editor, "saveNewExpiryButton"), Qt::LeftButton);
    ASSERT_EQ(renewals->items().size(), 1);
    const RenewalItem saved = renewals->items()[0];
    EXPECT_FALSE(saved.renewed);
    // The button saves the whole form, not just the date, so an owner typed beforehand is kept.
    EXPECT_EQ(saved.owner, QStringLiteral("Robin"));
    // The stored expiry is a moment in time, and its calendar day depends on the zone; it is
    // compared in Berlin time.
    EXPECT_EQ(saved.expires.toTimeZone(secretary_fixture::berlin()).date(), next);
    // One reminder for each lead day, 30 and 7: 20 April and 13 May for an expiry on 20 May.
    EXPECT_EQ(pendingFor(saved), 2);
}

}  // namespace renewals_view_tests

namespace renewals_view_tests {

TEST_F(RenewalsViewTest, DeleteAndRenewedGoOnTheWindowsUndoStack) {
    const RenewalItem car = stored(QStringLiteral("Car insurance"), 10);
    QWidget window;
    // Created on the window before the view, which joins as the window's child and puts its
    // commands on this stack.
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* view = new RenewalsView(*renewals, &window);
    view->markRenewed(car.id);
    view->deleteRenewal(car.id);
    EXPECT_TRUE(renewals->items().isEmpty());
    // The deletion was the last command, so it is undone first, and the item returns still marked
    // as renewed.
    undo->undo();
    ASSERT_EQ(renewals->items().size(), 1);
    EXPECT_TRUE(renewals->items()[0].renewed);
    undo->undo();
    EXPECT_FALSE(renewals->items()[0].renewed);
    // Undoing the mark must also schedule the reminders again, not just reset the flag.
    EXPECT_GT(pendingFor(car), 0);
    // Repeats the marking alone; the deletion is the next command on the stack and stays undone.
    undo->redo();
    EXPECT_TRUE(renewals->items()[0].renewed);
    EXPECT_EQ(pendingFor(car), 0);
}

}  // namespace renewals_view_tests

namespace renewals_view_tests {

// Return in a field saves, as the default button says; Escape and Ctrl+W close unsaved once
// the typed name may be thrown away. The editor opens on its first text field, the name.
TEST_F(RenewalsViewTest, ReturnSavesTheEditorAndEscapeOrCtrlWCancelsIt) {
    // Installed on the application object, so the keys work in any dialog and not just in this
    // editor.
    ts::design::installDialogKeys(qApp);
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    const struct {
        QKeySequence keys;
        bool saved;
    } cases[] = {{QKeySequence(Qt::Key_Return), true},
                 {QKeySequence(Qt::Key_Enter), true},
                 {QKeySequence(Qt::Key_Escape), false},
                 {QKeySequence(Qt::CTRL | Qt::Key_W), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.toString().toStdString());
        // Removes what an earlier case saved, so that the count at the end speaks for this case
        // alone.
        for (const RenewalItem& item : renewals->items()) renewals->deleteRenewal(item.id);
        RenewalEditor editor(renewals::newRenewal(clock.toUTC()), *renewals);
        // The editor lives on the stack and its result is read after closing, so Qt must not
        // delete it on close.
        editor.setAttribute(Qt::WA_DeleteOnClose, false);
        editor.show();
        auto* name = child<QLineEdit>(editor, "renewalName");
        EXPECT_EQ(editor.focusWidget(), name) << "the first text field, not the Type box above it";
        // Sent as key presses, so the name counts as typed text that closing would lose.
        QTest::keyClicks(name, QStringLiteral("Passport"));
        QTest::keySequence(name, c.keys);
        if (!c.saved) {
            // The question is a child of the editor and doesn't block the test, which can find it
            // and press its button while the editor stays open behind it.
            auto* question = editor.findChild<QMessageBox*>(QStringLiteral("discardTypedText"));
            ASSERT_NE(question, nullptr) << "typed text is not thrown away unasked";
            EXPECT_TRUE(editor.isVisible());
            question->findChild<QPushButton*>(QStringLiteral("discard"))->click();
        }
        EXPECT_EQ(renewals->items().size(), c.saved ? 1 : 0);
        EXPECT_EQ(editor.result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(editor.isVisible());
    }
}

}  // namespace renewals_view_tests
