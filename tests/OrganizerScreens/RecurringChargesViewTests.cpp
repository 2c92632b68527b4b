// The recurring charges screen over statements written by Python's csv module.
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Organizer/RecurringChargesModel.h"
#include "Tessaly/Organizer/Screens/RecurringChargesView.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

namespace recurring_view_tests {

// Feeds bank statements to the recurring charges screen and checks what its named labels, buttons
// and list model then show. The statements come from a Python script or are written by the test
// itself, go into a temporary folder and are imported in the background, so a test waits for the
// model to finish before it looks. Tracking passes charges on to the agent, which outlives the
// views and is where a second view finds them again. Controls are looked up by object name; a
// missing one is recorded as a failure under that name.
template <typename W>
W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Writes the statements: german.csv (semicolons, day-first dates, decimal commas, three
// monthly charges), english.csv (a weekly charge and rises of 3 % and 3.01 %), latin1.csv
// and plain.csv (no charges).
const char* const writer = R"(
import csv, sys, os
folder = sys.argv[1]
def write(name, rows, delimiter=",", encoding="utf-8"):
    with open(os.path.join(folder, name), "w", newline="", encoding=encoding) as f:
        csv.writer(f, delimiter=delimiter).writerows(rows)
german = [["Buchungstag", "Verwendungszweck", "Betrag"]]
for month in range(1, 5):
    german.append(["03.%02d.2024" % month, "NETFLIX.COM 4451", "-12,99"])
    german.append(["10.%02d.2024" % month, "Spotify AB; Stockholm", "-9,99"])
    german.append(["15.%02d.2024" % month, "FitX Studio Beitrag", "-29,90"])
    german.append(["28.%02d.2024" % month, "Gehalt Mai", "2.500,00"])
write("german.csv", german, ";")
english = [["Date", "Description", "Amount"]]
for week in range(6):
    english.append(["2024-03-%02d" % (4 + 7 * week), "Coffee Club", "-4.50"])
for month, (cloud, music) in enumerate([("100.00", "100.00"), ("100.00", "100.00"), ("103.00", "103.01")], 1):
    english.append(["2024-%02d-02" % month, "Cloud Storage Plan", "-" + cloud])
    english.append(["2024-%02d-05" % month, "Music Plus", "-" + music])
write("english.csv", english)
latin = [["Buchungstag", "Verwendungszweck", "Betrag"]]
for month in range(1, 4):
    latin.append(["15.%02d.2024" % month, "Café Crème Abo", "-15,00"])
write("latin1.csv", latin, ";", "latin-1")
write("plain.csv", [["Date", "Description", "Amount"], ["2024-01-03", "Hardware store", "-40.00"],
                    ["2024-02-17", "Bakery", "-3.20"]])
)";

// The agent sits on the base fixture's store, so it can be built only after the base SetUp has
// run. The folder is new for each test and is removed with it.
struct RecurringChargesViewTest : organizer_fixture::OrganizerFixture {
    QTemporaryDir folder;
    std::unique_ptr<LifeAdminAgent> admin;
    void SetUp() override {
        OrganizerFixture::SetUp();
        admin = std::make_unique<LifeAdminAgent>(store, clockUtc());
    }
    // Passes the script with -c, so the folder path arrives as sys.argv[1]. The result is false
    // when Python does not end within 30 seconds or exits with an error, for instance when a file
    // can't be written.
    bool writeStatements() {
        QProcess peer;
        peer.start(ts::test::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(writer), folder.path()});
        return peer.waitForFinished(30000) && peer.exitCode() == 0;
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // importFile returns before the rows are in, hence the wait on isImporting. A failed ASSERT
    // leaves this helper but not the calling test, which goes on to its own checks.
    static void import(RecurringChargesView& view, const QString& file) {
        view.importFile(file);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !view.model().isImporting(); }));
    }
    // Keeps the model's order, so comparing with a list checks the sorting as well as the names.
    static QStringList names(const RecurringChargesModel& model) {
        QStringList out;
        for (const RecurringCharge& c : model.charges()) out << c.merchant;
        return out;
    }
    // findChildren also returns hidden labels, so a label left over from an earlier import would
    // turn up here and break the comparison.
    static QStringList increases(QWidget& view) {
        QStringList out;
        for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("priceIncrease"))) out << label->text();
        return out;
    }
};

// One view takes all four files in turn, so each import also has to replace the figures of the one
// before.
TEST_F(RecurringChargesViewTest, StatementsShowTheirChargesYearlyCostAndPriceRises) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    ASSERT_TRUE(writeStatements());
    RecurringChargesView view(*admin);
    // Attached before the first import so that it watches every later change of the model; in
    // Fatal mode an inconsistent signal or index ends the run at once.
    QAbstractItemModelTester tester(&view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view.show();
    EXPECT_EQ(child<QPushButton>(view, "importStatementButton")->text(), QStringLiteral("Import a Statement (CSV)"));
    EXPECT_FALSE(child<QWidget>(view, "summarySection")->isVisible());
    view.resize(460, 420);
    ts::test::saveScreenshot(view, QStringLiteral("recurring-charges-empty"));

    import(view, path("german.csv"));
    // The merchant is a cleaned form of the statement text: "NETFLIX.COM 4451" becomes "netflix",
    // and the semicolon inside "Spotify AB; Stockholm" goes, having survived as a quoted field.
    // The salary is money in and gives no charge.
    EXPECT_EQ(names(view.model()), (QStringList{QStringLiteral("fitx studio beitrag"), QStringLiteral("netflix"),
                                                QStringLiteral("spotify ab stockholm")}));
    // Counts the rows read, not the charges: four months of four rows, salary included.
    EXPECT_EQ(child<QLabel>(view, "transactionsAnalysed")->text(), QStringLiteral("16"));
    EXPECT_EQ(child<QLabel>(view, "recurringChargeCount")->text(), QStringLiteral("3"));
    // Three monthly charges: 29.90 + 12.99 + 9.99 = 52.88 a month, times 12 = 634.56 a year.
    const double yearly = (29.90 + 12.99 + 9.99) * 12;
    EXPECT_EQ(child<QLabel>(view, "yearlyCost")->text(), RecurringChargesModel::money(yearly));
    EXPECT_EQ(child<QPushButton>(view, "importStatementButton")->text(), QStringLiteral("Import Another Statement"));
    // The number in the caption is that of the charges not yet tracked, here all three.
    EXPECT_EQ(child<QPushButton>(view, "trackAllButton")->text(), QStringLiteral("Track All 3 New"));
    // Each German charge costs the same in all four months.
    EXPECT_FALSE(child<QWidget>(view, "priceIncreasesSection")->isVisible());
    // The yearly cost and next date in the expected text are taken from the charge itself, so the
    // check below is about how the row is worded and formatted.
    const RecurringCharge first = view.model().charges()[0];
    EXPECT_EQ(view.model().index(0).data(RecurringChargesModel::DetailRole).toString(),
              RecurringChargesModel::money(29.90) + QStringLiteral(" monthly · ") +
                  RecurringChargesModel::money(first.annualCost) + QStringLiteral("/yr · next ~") +
                  ts::Formatters::date(first.nextExpected, ts::DateStyle::Abbreviated));

    import(view, path("english.csv"));
    // Three and not six: the English charges replace the German ones.
    EXPECT_EQ(names(view.model()).size(), 3);
    EXPECT_TRUE(names(view.model()).contains(QStringLiteral("coffee club")));
    // Searched by merchant, as this test does not fix the place of the weekly charge in the list.
    const auto weekly = std::find_if(view.model().charges().begin(), view.model().charges().end(),
                                     [](const RecurringCharge& c) { return c.merchant == u"coffee club"; });
    EXPECT_EQ(weekly->cycle, SubscriptionCycle::weekly);
    // 3 % is no rise; 3.01 % is.
    EXPECT_EQ(increases(view), QStringList{QStringLiteral("Music Plus went up ") + RecurringChargesModel::money(3.01) +
                                           QStringLiteral(" to ") + RecurringChargesModel::money(103.01)});
    // One rise is enough to bring up the section that stayed hidden for the German file.
    EXPECT_TRUE(child<QWidget>(view, "priceIncreasesSection")->isVisible());
    view.resize(460, 640);
    ts::test::saveScreenshot(view, QStringLiteral("recurring-charges"));

    import(view, path("latin1.csv"));
    EXPECT_EQ(view.model().error(), QString());
    // Read as ISO Latin-1: all three rows, one monthly charge.
    EXPECT_EQ(view.model().transactionCount(), 3);
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(view.model().charges().size(), 1);
    // Three payments on the 15th, January to March, are enough to be taken as monthly.
    EXPECT_EQ(view.model().charges()[0].cycle, SubscriptionCycle::monthly);

    import(view, path("plain.csv"));
    EXPECT_EQ(child<QLabel>(view, "transactionsAnalysed")->text(), QStringLiteral("2"));
    // Each merchant in this file is paid once, so nothing recurs although both rows were read.
    EXPECT_EQ(child<QLabel>(view, "recurringChargeCount")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLabel>(view, "yearlyCost")->text(), RecurringChargesModel::money(0));
    EXPECT_FALSE(child<QPushButton>(view, "trackAllButton")->isVisible());
    EXPECT_FALSE(child<QWidget>(view, "priceIncreasesSection")->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "noChargesText")->isVisible());
    // The caption depends on whether there are charges to show, not on whether a file was
    // imported, so it returns to its first wording.
    EXPECT_EQ(child<QPushButton>(view, "importStatementButton")->text(), QStringLiteral("Import a Statement (CSV)"));
}

TEST_F(RecurringChargesViewTest, TrackAllStoresEverySubscriptionAndAFailedImportKeepsTheResults) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    ASSERT_TRUE(writeStatements());
    RecurringChargesView view(*admin);
    view.show();
    import(view, path("german.csv"));
    // The click needs the view shown and the import finished, since the button is hidden while
    // there is nothing to track.
    QTest::mouseClick(child<QPushButton>(view, "trackAllButton"), Qt::LeftButton);
    ASSERT_EQ(admin->subscriptions().size(), 3);
    for (const Subscription& s : admin->subscriptions()) {
        EXPECT_EQ(s.status, SubscriptionStatus::active);
        EXPECT_EQ(s.billingCycle, SubscriptionCycle::monthly);
    }
    // The subscriptions must also have reached the store under the agent's key, not just its list
    // in memory.
    EXPECT_TRUE(store.data(LifeAdminAgent::subsKey).has_value());
    for (int row = 0; row < view.model().rowCount(); ++row)
        EXPECT_TRUE(view.model().index(row).data(RecurringChargesModel::TrackedRole).toBool());
    // With every row tracked there is nothing left to add, so the button goes.
    EXPECT_FALSE(child<QPushButton>(view, "trackAllButton")->isVisible());

    // A file without the needed columns.
    QFile bad(path("bad.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Name,Colour\nA,red\nB,blue\n");
    // Closing flushes the buffered bytes; before that the importer could find an empty file.
    bad.close();
    import(view, path("bad.csv"));
    EXPECT_EQ(child<QLabel>(view, "importError")->text(),
              QStringLiteral("Couldn't find date and amount columns. Export a CSV from your bank or card app."));
    // The three charges and the count of 16 are still those of german.csv: a failed import reports
    // its error and leaves the earlier results in place.
    EXPECT_EQ(view.model().charges().size(), 3);
    EXPECT_EQ(child<QLabel>(view, "transactionsAnalysed")->text(), QStringLiteral("16"));

    // A fresh screen sees them as tracked already.
    RecurringChargesView again(*admin);
    import(again, path("german.csv"));
    // The new view shares nothing with the first but the agent, so the tracked state has to come
    // from the stored subscriptions.
    EXPECT_TRUE(again.model().untracked().isEmpty());
    EXPECT_TRUE(again.model().error().isEmpty());
}

// What the file left open (the date order, the sign) and the rows left out are told
// under the import button; a file that settles everything shows nothing there.
TEST_F(RecurringChargesViewTest, WhatAStatementLeavesOpenIsToldUnderTheImport) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    ASSERT_TRUE(writeStatements());
    QFile open(path("open.csv"));
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    // Days and months are all 12 or less, so both orders are possible. Read day first, MUSICBOX
    // falls on 1 July, 1 August and 1 September; read month first, it would fall on 7, 8 and 9
    // January. The amount 12abc.5 is the one that can't be read.
    open.write(
        "Number,Date,Account,Amount,Subcategory,Memo\n"
        " ,01/07/2026,20-32-06 13152170,-10.99,Direct Debit,MUSICBOX UK\n"
        " ,02/07/2026,20-32-06 13152170,-45.00,Standing Order,GYM FLEX LTD\n"
        " ,05/07/2026,20-32-06 13152170,12abc.5,Card Purchase,TESCO STORES 3172\n"
        " ,01/08/2026,20-32-06 13152170,-10.99,Direct Debit,MUSICBOX UK\n"
        " ,02/08/2026,20-32-06 13152170,-45.00,Standing Order,GYM FLEX LTD\n"
        " ,01/09/2026,20-32-06 13152170,-10.99,Direct Debit,MUSICBOX UK\n"
        " ,02/10/2026,20-32-06 13152170,-45.00,Standing Order,GYM FLEX LTD\n");
    open.close();
    RecurringChargesView view(*admin);
    view.show();
    import(view, path("open.csv"));
    // The pointer is kept for the second import, which hides this same label.
    QLabel* notices = child<QLabel>(view, "importNotices");
    EXPECT_TRUE(notices->isVisible());
    EXPECT_EQ(notices->text().toStdString(),
              QStringLiteral("1 row couldn't be read and was left out.\n"
                             "Amounts below zero were read as money out, as most rows are below zero.\n"
                             "No day in the file is past 12, so dates were read as day/month/year, as the rows' "
                             "dates suggest.")
                  .toStdString());
    // Seven data rows less the one with the unreadable amount.
    EXPECT_EQ(view.model().transactionCount(), 6);
    view.resize(460, 560);
    ts::test::saveScreenshot(view, QStringLiteral("recurring-charges-notices"));

    import(view, path("german.csv"));
    // Days such as 15 and 28 can't be months, so german.csv leaves no doubt about the date order.
    EXPECT_FALSE(notices->isVisible());
}

TEST_F(RecurringChargesViewTest, AFileOfTheLimitIsReadAndOneByteMoreIsRefused) {
    // The head ends inside an open quoted field and the tail closes it. The padding between them
    // is thus part of one description, and the file has two valid rows at either size.
    const QByteArray head = "Date,Description,Amount\n2024-01-03,Bakery,-3.20\n2024-01-04,\"Pad";
    const QByteArray tail = "\",-1.00\n";
    // The limit itself is still allowed; the refusal starts one byte above it.
    for (const qint64 size : {StatementImporter::maxFileBytes, StatementImporter::maxFileBytes + 1}) {
        QFile file(path("large.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head);
        // The padding makes up what head and tail leave of the wanted size, so the total is exact
        // to the byte.
        file.write(QByteArray(size - head.size() - tail.size(), ' '));
        file.write(tail);
        file.close();
        ASSERT_EQ(QFileInfo(file).size(), size);
        // A new view for each size: as a failed import keeps earlier results, a reused one would
        // still show two transactions after the refusal.
        RecurringChargesView view(*admin);
        import(view, file.fileName());
        if (size == StatementImporter::maxFileBytes) {
            EXPECT_TRUE(view.model().error().isEmpty()) << view.model().error().toStdString();
            EXPECT_EQ(view.model().transactionCount(), 2);
        } else {
            EXPECT_EQ(view.model().error(), QStringLiteral("That file is too large."));
            EXPECT_EQ(view.model().transactionCount(), 0);
        }
    }
}

}  // namespace recurring_view_tests

namespace recurring_view_tests {

// Rows are handed straight to the model, so this test needs neither a file nor Python.
TEST_F(RecurringChargesViewTest, TrackingGoesOnTheWindowsUndoStack) {
    QList<StatementTransaction> transactions;
    // Four payments on the 3rd of successive months make one monthly charge. The amounts are
    // positive here, whereas the statement files write money out with a minus.
    for (int month = 1; month <= 4; ++month)
        transactions << StatementTransaction{organizer_fixture::local(2024, month, 3), QStringLiteral("Streamly"),
                                             8.99};
    QWidget window;
    // The stack belongs to the window and the view is created as the window's child; the test
    // never hands the stack to the view itself.
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* view = new RecurringChargesView(*admin, &window);
    view->model().showTransactions(transactions);
    ASSERT_EQ(view->model().charges().size(), 1);
    view->track(view->model().untracked());
    ASSERT_EQ(admin->subscriptions().size(), 1);
    EXPECT_TRUE(view->model().index(0).data(RecurringChargesModel::TrackedRole).toBool());
    // Undo has to take the subscription out of the agent and also clear the mark on the row, which
    // is read from the model without a new import.
    undo->undo();
    EXPECT_TRUE(admin->subscriptions().isEmpty());
    EXPECT_FALSE(view->model().index(0).data(RecurringChargesModel::TrackedRole).toBool());
    undo->redo();
    EXPECT_EQ(admin->subscriptions().size(), 1);
    EXPECT_TRUE(view->model().index(0).data(RecurringChargesModel::TrackedRole).toBool());
    // A second undo after the redo shows that the command can be run back and forth more than
    // once.
    undo->undo();
    EXPECT_TRUE(admin->subscriptions().isEmpty());
}

}  // namespace recurring_view_tests
