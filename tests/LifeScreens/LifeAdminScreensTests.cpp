#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Life/LifeAdminDisplay.h"
#include "Tessaly/Life/Screens/LifeAdminViews.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "tests/LifeScreens/LifeScreensFixture.h"
#include "tests/Support/PictureContrast.h"
#include "tests/Support/TestSupport.h"
#include <QProgressBar>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace life_screens_test;
using life_test::at;
namespace ad = LifeAdminDisplay;

namespace {

QDateTime days(const Fixture& f, int n) { return ts::Calendar::addDays(f.now, n); }

Bill bill(const QString& name, double amount, const QDateTime& due, bool recurring = false) {
    Bill b;
    b.name = name;
    b.amount = amount;
    b.dueDate = due;
    b.isRecurring = recurring;
    return b;
}

Subscription subscription(const QString& name, double amount, SubscriptionStatus status) {
    Subscription s;
    s.name = name;
    s.amount = amount;
    s.status = status;
    return s;
}

}  // namespace

// The amount reads only as C-locale digits that fill the field; Save waits for a readable one.
TEST(LifeAdminForms, AmountsAndSaveRules) {
    Fixture f;
    const struct {
        const char* text;
        bool readable;
        double value;
    } amounts[] = {{"12.5", true, 12.5}, {"-3", true, -3},  {"12,50", false, 0}, {" 12", false, 0},
                   {"12 ", false, 0},    {"abc", false, 0}, {"1e400", false, 0}, {"1e2", true, 100}};
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.text);
        const auto read = ad::readAmount(QString::fromUtf8(c.text));
        EXPECT_EQ(read.has_value(), c.readable);
        if (read) {
            EXPECT_EQ(*read, c.value);
        }
        AddBillForm form(f.admin);
        form.nameField()->setText(QStringLiteral("Water"));
        form.amountField()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(form.saveButton()->isEnabled(), c.readable);
        EXPECT_EQ(form.hint()->isVisibleTo(&form), !c.readable);
    }

    AddBillForm bill(f.admin);
    EXPECT_FALSE(bill.saveButton()->isEnabled());
    bill.nameField()->setText(QStringLiteral("Water"));
    EXPECT_FALSE(bill.saveButton()->isEnabled());  // a name alone
    bill.amountField()->setText(QStringLiteral("-3"));
    bill.saveButton()->click();  // the store refuses a negative amount and says so
    EXPECT_TRUE(f.admin.bills().isEmpty());
    EXPECT_TRUE(bill.hint()->isVisibleTo(&bill));
    EXPECT_EQ(bill.hint()->text(), *LifeAdminAgent::amountError(-3));

    AddSubscriptionForm sub(f.admin);
    sub.nameField()->setText(QStringLiteral("  "));
    EXPECT_FALSE(sub.saveButton()->isEnabled());
    sub.amountField()->setText(QStringLiteral("4"));
    EXPECT_TRUE(sub.saveButton()->isEnabled());
    AddWarrantyForm warranty(f.admin);
    EXPECT_FALSE(warranty.saveButton()->isEnabled());
    warranty.productField()->setText(QStringLiteral(" "));
    EXPECT_TRUE(warranty.saveButton()->isEnabled());
    AddImportantDateForm date(f.admin);
    EXPECT_FALSE(date.saveButton()->isEnabled());
    date.reminderStepper()->setValue(0);
    EXPECT_EQ(date.reminderStepper()->value(), 1);
    EXPECT_EQ(date.reminderLabel()->text(), QStringLiteral("Remind 1 days before"));
    date.reminderStepper()->setValue(31);
    EXPECT_EQ(date.reminderStepper()->value(), 30);
}

// Each form stores the record its fields make, at the front of its list.
TEST(LifeAdminForms, EachFormStoresItsRecordFirst) {
    Fixture f;
    f.admin.setBills({bill(QStringLiteral("Old"), 1, days(f, 3))});
    {
        AddBillForm form(f.admin);
        form.nameField()->setText(QStringLiteral("Gas"));
        form.amountField()->setText(QStringLiteral("12.5"));
        form.recurringSwitch()->click();  // off: the frequency is kept
        EXPECT_FALSE(form.frequencyPicker()->isVisibleTo(&form));
        form.show();
        ts::test::saveScreenshot(form, QStringLiteral("add-bill"));
        QTest::keyClick(form.amountField(), Qt::Key_Return);
    }
    ASSERT_EQ(f.admin.bills().size(), 2);
    const Bill gas = f.admin.bills().first();
    EXPECT_EQ(gas.name, QStringLiteral("Gas"));
    EXPECT_EQ(gas.amount, 12.5);
    // The day entered (today, the form's default) falls due at its end: not overdue later today.
    EXPECT_EQ(gas.dueDate, ts::Calendar::dateAt(QDate(2026, 3, 10), 23, 59, 59));
    EXPECT_FALSE(LifeAdminAgent::isOverdue(gas, f.now.addSecs(8 * 3600)));
    EXPECT_EQ(gas.frequency, BillFrequency::monthly);
    EXPECT_FALSE(gas.isRecurring);
    EXPECT_EQ(gas.category, BillCategory::utility);
    EXPECT_FALSE(gas.autoPay);
    EXPECT_FALSE(gas.lastPaidDate);
    EXPECT_EQ(gas.paidCount, 0);

    {
        AddSubscriptionForm form(f.admin);
        form.nameField()->setText(QStringLiteral("Films"));
        form.amountField()->setText(QStringLiteral("9.99"));
        form.saveButton()->click();
    }
    const Subscription films = f.admin.subscriptions().first();
    EXPECT_EQ(films.status, SubscriptionStatus::active);
    EXPECT_EQ(films.startDate, f.now);
    EXPECT_FALSE(films.nextBillingDate);
    EXPECT_FALSE(films.trialEndDate);
    EXPECT_EQ(films.billingCycle, SubscriptionCycle::monthly);
    EXPECT_EQ(films.category, SubscriptionCategory::productivity);

    {
        AddWarrantyForm form(f.admin);
        form.productField()->setText(QStringLiteral("Kettle"));
        form.saveButton()->click();
    }
    const Warranty kettle = f.admin.warranties().first();
    EXPECT_EQ(kettle.purchaseDate, f.now);
    ASSERT_TRUE(kettle.expiryDate);
    EXPECT_EQ(kettle.purchaseDate.secsTo(*kettle.expiryDate), 31536000);
    EXPECT_EQ(kettle.warrantyType, WarrantyType::manufacturer);

    {
        AddImportantDateForm form(f.admin);
        form.titleField()->setText(QStringLiteral("Ana's birthday"));
        form.categoryPicker()->setCurrentIndex(form.categoryPicker()->findData(int(DateCategory::birthday)));
        form.reminderStepper()->setValue(3);
        form.saveButton()->click();
    }
    const ImportantDate birthday = f.admin.importantDates().first();
    EXPECT_EQ(birthday.category, DateCategory::birthday);
    EXPECT_FALSE(birthday.isRecurring);
    EXPECT_EQ(birthday.reminderDaysBefore, 3);
}

// The rows' right-hand texts and colours, the Pay button and auto-pay.
TEST(LifeAdminRows, CountsColoursAndPay) {
    Fixture f;
    const struct {
        int days;
        const char* text;
        const char* color;
    } warranties[] = {
        {31, "31d left", "green"}, {30, "30d left", "orange"}, {1, "1d left", "orange"}, {0, "Expired", "red"}};
    for (const auto& c : warranties) {
        Warranty w;
        w.expiryDate = days(f, c.days).addSecs(60);
        const auto row = ad::warrantyRow(w, f.now);
        EXPECT_EQ(row.trailing, QString::fromUtf8(c.text)) << c.days;
        EXPECT_EQ(row.trailingColor, QString::fromUtf8(c.color)) << c.days;
        EXPECT_EQ(row.symbol, QStringLiteral("shield.fill"));
    }
    // Calendar days, whatever the time of day: an expiry at 00:30 twenty days on (the clock
    // reads 09:00) is 20 days away, not 19.
    Warranty early;
    early.expiryDate = ts::Calendar::dateAt(QDate(2026, 3, 30), 0, 30);
    EXPECT_EQ(ad::warrantyRow(early, f.now).trailing, QStringLiteral("20d left"));
    Warranty none;
    EXPECT_TRUE(ad::warrantyRow(none, f.now).trailing.isEmpty());
    Warranty past;
    past.expiryDate = f.now.addSecs(-3600);
    EXPECT_EQ(ad::warrantyRow(past, f.now).symbol, QStringLiteral("shield.slash"));

    const struct {
        int days;
        const char* text;
        const char* color;
    } dates[] = {{8, "8d", "secondary"}, {4, "4d", "orange"}, {3, "3d", "red"},
                 {1, "Tomorrow", "red"}, {0, "Today", "red"}, {-2, "-2d", "red"}};
    for (const auto& c : dates) {
        ImportantDate d;
        d.date = f.now.addSecs(qint64(c.days) * 86400 + (c.days < 0 ? -60 : 60));
        const auto row = ad::dateRow(d, f.now);
        EXPECT_EQ(row.trailing, QString::fromUtf8(c.text)) << c.days;
        EXPECT_EQ(row.trailingColor, QString::fromUtf8(c.color)) << c.days;
    }

    // A date two calendar days on but earlier in the day than the clock is two days away.
    const struct {
        QDateTime date;
        const char* text;
    } calendarDays[] = {{ts::Calendar::dateAt(QDate(2026, 3, 12), 8, 0), "2d"},
                        {ts::Calendar::dateAt(QDate(2026, 3, 11), 0, 5), "Tomorrow"},
                        {ts::Calendar::dateAt(QDate(2026, 3, 10), 23, 55), "Today"},
                        {ts::Calendar::dateAt(QDate(2026, 3, 9), 23, 55), "-1d"}};
    for (const auto& c : calendarDays) {
        ImportantDate d;
        d.date = c.date;
        EXPECT_EQ(ad::dateRow(d, f.now).trailing, QString::fromUtf8(c.text))
            << c.date.toString(Qt::ISODate).toStdString();
    }

    Bill autoPay = bill(QStringLiteral("Rent"), 900, days(f, 5), true);
    autoPay.autoPay = true;
    EXPECT_FALSE(ad::billRow(autoPay, false).canPay);
    EXPECT_EQ(ad::billRow(autoPay, false).badge, QStringLiteral("Auto-pay"));
    EXPECT_EQ(ad::billRow(autoPay, false).subtitle.endsWith(QLatin1String(" (Monthly)")), true);
    // The one money formatter, in the locale's currency (en_US here).
    EXPECT_EQ(ad::money(1234.5), QStringLiteral("$1,234.50"));
    EXPECT_EQ(ad::money(-3), QStringLiteral("-$3.00"));
    EXPECT_EQ(ad::money(12), QStringLiteral("$12.00"));

    // Pay on a monthly bill moves its date a month on; the row follows.
    Bill phone = bill(QStringLiteral("Phone"), 30, at(2026, 3, 12, 12), true);
    f.admin.setBills({phone});
    LifeAdminHubView hub(f.admin, [&f] { return f.now; });
    hub.resize(700, 900);
    hub.show();
    QListView* all = hub.blockList(QStringLiteral("All Bills"));
    ASSERT_TRUE(all);
    const QRect row = all->visualRect(all->model()->index(0, 0));
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 30, row.top() + 36));
    EXPECT_EQ(f.admin.bills().first().paidCount, 1);
    EXPECT_EQ(f.admin.bills().first().dueDate, at(2026, 4, 12, 12));
    // Its row's date in the one row style, the year with it.
    EXPECT_EQ(hub.block(QStringLiteral("All Bills"))->row(0).subtitle, QStringLiteral("Apr 12, 2026 (Monthly)"));
}

// Pay moves a monthly bill's due date a month on; Edit › Undo puts back its date, its last
// payment and its count, saved, after the screen has closed; Redo pays it again.
TEST(LifeAdminUndo, PayIsUndoneAfterTheScreenCloses) {
    Fixture f;
    Bill phone = bill(QStringLiteral("Phone"), 30, at(2026, 3, 12, 12), true);
    phone.lastPaidDate = at(2026, 2, 11, 8);
    phone.paidCount = 4;
    f.admin.setBills({bill(QStringLiteral("Gym"), 20, at(2026, 3, 20, 12), true), phone});
    UndoWindow window;
    window.open<LifeAdminHubView>(f.admin, [&f] { return f.now; });
    auto* block = window.screen->findChild<QWidget*>(QStringLiteral("block.All Bills"));
    ASSERT_TRUE(block);
    auto* list = block->findChild<QListView*>();
    ASSERT_TRUE(list);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(f.admin.bills().at(1).dueDate, at(2026, 4, 12, 12));
    window.closeScreen();

    EXPECT_EQ(window.undoText(), QStringLiteral("Undo Pay Bill"));
    window.stack->undo();
    const auto expectUnpaid = [&](const LifeAdminAgent& admin) {
        ASSERT_EQ(admin.bills().size(), 2);
        const Bill& back = admin.bills().at(1);
        EXPECT_EQ(back.id, phone.id);
        EXPECT_EQ(back.dueDate, at(2026, 3, 12, 12));
        EXPECT_EQ(back.lastPaidDate, phone.lastPaidDate);
        EXPECT_EQ(back.paidCount, 4);
        EXPECT_EQ(admin.bills().at(0).dueDate, at(2026, 3, 20, 12));
    };
    expectUnpaid(f.admin);
    expectUnpaid(LifeAdminAgent(
        f.s.store, [&f] { return f.now; }, f.engine.ask(), [] { return QString(); }));

    window.stack->redo();
    EXPECT_EQ(f.admin.bills().at(1).dueDate, at(2026, 4, 12, 12));
    EXPECT_EQ(f.admin.bills().at(1).paidCount, 5);
    EXPECT_EQ(f.admin.bills().at(1).lastPaidDate, f.now);
}

// The hub's overview and blocks follow the store.
TEST(LifeAdminHub, OverviewAndBlocks) {
    Fixture f;
    LifeAdminHubView hub(f.admin, [&f] { return f.now; });
    EXPECT_EQ(hub.fixedCosts()->text(), QStringLiteral("Fixed costs: $0.00/mo"));
    EXPECT_EQ(hub.stat(0)->value(), QStringLiteral("$0.00"));
    EXPECT_EQ(hub.stat(1)->value(), QStringLiteral("$0.00"));
    EXPECT_EQ(hub.stat(2)->value(), QStringLiteral("0"));
    EXPECT_EQ(hub.stat(3)->value(), QStringLiteral("0"));
    EXPECT_FALSE(hub.overdueBadge()->isVisibleTo(&hub));
    ASSERT_TRUE(hub.emptyState());
    EXPECT_EQ(hub.emptyState()->description()->text(), QStringLiteral("No bills tracked yet"));

    // 12.4 a month of bills and 3.3 of subscriptions; only a trial among the subscriptions.
    f.admin.setBills({bill(QStringLiteral("Water"), 12.4, days(f, 20), true)});
    f.admin.setSubscriptions({subscription(QStringLiteral("Cloud"), 3.3, SubscriptionStatus::active)});
    EXPECT_EQ(hub.fixedCosts()->text(), QStringLiteral("Fixed costs: $15.70/mo"));
    // The figures are written as the fixed costs beside them are: "$12.40", not "$12".
    EXPECT_EQ(hub.stat(0)->value(), QStringLiteral("$12.40"));
    EXPECT_EQ(hub.stat(1)->value(), QStringLiteral("$3.30"));
    f.admin.setSubscriptions({subscription(QStringLiteral("Trial"), 5, SubscriptionStatus::trial)});
    hub.show();
    QApplication::setActiveWindow(&hub);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&hub));
    QTest::keyClick(&hub, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(hub.section(), LifeAdminSection::subscriptions);
    EXPECT_TRUE(hub.blockTitles().isEmpty());
    EXPECT_FALSE(hub.emptyState());

    // A recurring bill paid before and due again yesterday is overdue everywhere.
    Bill rent = bill(QStringLiteral("Rent"), 900, days(f, -1), true);
    rent.lastPaidDate = days(f, -32);
    rent.paidCount = 1;
    f.admin.setBills({rent});
    hub.setSection(LifeAdminSection::bills);
    EXPECT_TRUE(hub.overdueBadge()->isVisibleTo(&hub));
    EXPECT_EQ(hub.overdueBadge()->text(), QStringLiteral("1 overdue"));
    ASSERT_TRUE(hub.block(QStringLiteral("Overdue")));
    EXPECT_EQ(hub.block(QStringLiteral("Overdue"))->rowCount(), 1);
    EXPECT_EQ(hub.block(QStringLiteral("All Bills"))->row(0).subtitleColor, QStringLiteral("red"));
    QAbstractItemModelTester tester(hub.block(QStringLiteral("All Bills")),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);

    // With Warranties chosen, the add sheet is the warranty form.
    hub.chip(LifeAdminSection::warranties)->click();
    hub.showAdd();
    ASSERT_TRUE(hub.addForm());
    EXPECT_EQ(hub.addForm()->windowTitle(), QStringLiteral("Add Warranty"));
    EXPECT_TRUE(qobject_cast<AddWarrantyForm*>(hub.addForm()));
}

// An overdue bill reads in the light and the dark theme, measured on the screen's pixels:
// the red of its date on the overdue block's wash and on a plain card, the overdue badge on
// its own wash, and an auto-paid bill's green, each at 4.5:1 or more.
TEST(LifeAdminHub, AnOverdueBillReadsInBothThemes) {
    Fixture f;
    Bill rent = bill(QStringLiteral("Rent"), 900, days(f, 5), true);
    rent.autoPay = true;
    f.admin.setBills({bill(QStringLiteral("Electricity"), 84.2, days(f, -2), true), rent});
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    for (const QPalette& palette : {desktop, dark}) {
        SCOPED_TRACE(ts::design::isDark(palette) ? "dark" : "light");
        QApplication::setPalette(palette);
        LifeAdminHubView hub(f.admin, [&f] { return f.now; });
        hub.resize(900, 900);
        hub.show();
        QApplication::processEvents();
        QListView* overdue = hub.blockList(QStringLiteral("Overdue"));
        QListView* all = hub.blockList(QStringLiteral("All Bills"));
        ASSERT_TRUE(overdue && all);
        // Cut from the whole screen, so that each part stands on what it is drawn over.
        const QImage screen = hub.grab().toImage();
        const auto part = [&](QWidget* w, QRect r) {
            return screen.copy(QRect(w->mapTo(&hub, r.topLeft()), r.size()));
        };
        const auto row = [&](QListView* list, int n) {
            return part(list->viewport(), list->visualRect(list->model()->index(n, 0)));
        };
        EXPECT_GE(ts::test::textContrastIn(row(overdue, 0), ts::test::isReddish), 4.5) << "on the overdue wash";
        EXPECT_GE(ts::test::textContrastIn(row(all, 0), ts::test::isReddish), 4.5) << "on a card";
        EXPECT_GE(ts::test::textContrastIn(row(all, 1), ts::test::isGreenish), 4.5) << "auto-pay";
        QLabel* badge = hub.overdueBadge();
        EXPECT_GE(ts::test::textContrastIn(part(badge, badge->rect().adjusted(4, 4, -4, -4)), ts::test::isReddish), 4.5)
            << "the badge";
        ts::test::saveScreenshot(hub, QStringLiteral("life-admin-overdue-") +
                                          QString::fromLatin1(ts::design::isDark(palette) ? "dark" : "light"));
    }
    QApplication::setPalette(desktop);
}

// The two reviews: one at a time with progress; the answer in the result sheet, a failure's
// message in place.
TEST(LifeAdminHub, ReviewsOneAtATime) {
    Fixture f;
    LifeAdminHubView hub(f.admin, [&f] { return f.now; });
    hub.show();
    QMenu* menu = hub.reviews()->button()->menu();
    ASSERT_TRUE(menu);
    auto* audit = menu->findChild<QAction*>(QStringLiteral("auditSubscriptions"));
    auto* snapshot = menu->findChild<QAction*>(QStringLiteral("financialSnapshot"));
    ASSERT_TRUE(audit && snapshot);
    f.engine.delay = std::chrono::milliseconds(60);
    audit->trigger();
    EXPECT_FALSE(hub.reviews()->button()->isEnabled());
    EXPECT_TRUE(hub.reviews()->busyIndicator()->isVisible());
    snapshot->trigger();  // waits for the first
    AIResultSheet* sheet = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (sheet = hub.findChild<AIResultSheet*>()) != nullptr; }));
    EXPECT_EQ(f.engine.asks, 1);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("AI Analysis"));
    sheet->close();
    f.engine.failure = std::make_exception_ptr(LLMError::notConfigured());
    snapshot->trigger();
    ASSERT_TRUE(ts::test::waitUntil([&] { return hub.reviews()->errorLabel()->isVisible(); }));
    EXPECT_TRUE(hub.reviews()->button()->isEnabled());
}

// A link opens the dates' add form, a second one the hub on its bills; a picture of the hub,
// to look at.
TEST(LifeAdminHub, LinksOpenTheHubAndItsAddForm) {
    Fixture f;
    f.admin.setBills({bill(QStringLiteral("Electricity"), 84.2, days(f, -2), true),
                      bill(QStringLiteral("Phone"), 59.99, days(f, 9), true)});
    LifeHubView hub(f.context());
    ASSERT_TRUE(hub.openPath({QStringLiteral("admin"), QStringLiteral("dates"), QStringLiteral("new")}));
    auto* admin = qobject_cast<LifeAdminHubView*>(hub.topScreen());
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->section(), LifeAdminSection::dates);
    EXPECT_TRUE(qobject_cast<AddImportantDateForm*>(admin->addForm()));
    admin->addForm()->close();
    ASSERT_TRUE(hub.openPath({QStringLiteral("admin")}));
    admin = qobject_cast<LifeAdminHubView*>(hub.topScreen());
    ASSERT_TRUE(admin);
    EXPECT_FALSE(admin->addForm() && admin->addForm()->isVisible());
    // The hub on its own opens on the bills: the late one apart.
    EXPECT_EQ(admin->section(), LifeAdminSection::bills);
    QStringList blocks = admin->blockTitles();
    blocks.sort();
    EXPECT_EQ(blocks, (QStringList{"All Bills", "Overdue", "Upcoming"}));
    ASSERT_TRUE(admin->block(QStringLiteral("Overdue")));
    EXPECT_EQ(admin->block(QStringLiteral("Overdue"))->rowCount(), 1);
    hub.resize(760, 900);
    hub.show();
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(hub, QStringLiteral("life-admin"));
}
