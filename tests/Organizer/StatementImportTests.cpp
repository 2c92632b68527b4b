#include "Tessaly/Organizer/RecurringCharge.h"
#include "Tessaly/Organizer/StatementImporter.h"

#include "System/Foundation/Text.h"
#include "tests/Organizer/OrganizerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

namespace statement_tests {

using organizer_fixture::local;

struct StatementTest : organizer_fixture::OrganizerFixture {
    QTemporaryDir folder;
};

StatementImporter::ImportError::Kind failure(const QString& text) {
    try {
        StatementImporter::parse(text);
    } catch (const StatementImporter::ImportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error for " << text.toStdString();
    return StatementImporter::ImportError::Kind::unreadable;
}

// Python's csv module writes the rows with the delimiter and prints what its reader reads
// back, as JSON.
TEST_F(StatementTest, FilesWrittenByPythonsCsvModuleReadAsItsReaderReadsThem) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    const QString script = QStringLiteral(R"(
import csv, json, sys
path, delimiter = sys.argv[1], sys.argv[2]
rows = [["Date", "Description", "Amount"],
        ["2024-01-03", "POS MOVIEBOX LLC 123456", "-9.99"],
        ["2024-01-05", "Shop%s \"Best\" deal" % delimiter, "-20.00"],
        ["2024-01-09", "Two\nlines", "-1,234.50"],
        ["2024-01-12", "Salary", "2500"]]
with open(path, "w", newline="", encoding="utf-8") as f:
    csv.writer(f, delimiter=delimiter).writerows(rows)
with open(path, newline="", encoding="utf-8") as f:
    print(json.dumps(list(csv.reader(f, delimiter=delimiter))))
)");
    for (const QString& delimiter : {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t")}) {
        SCOPED_TRACE(delimiter.toStdString());
        const QString path = folder.filePath(QStringLiteral("statement.csv"));
        QProcess peer;
        peer.start(ts::test::systemPython(), {QStringLiteral("-c"), script, path, delimiter});
        ASSERT_TRUE(peer.waitForFinished(30000));
        ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        QList<QStringList> expected;
        for (const QJsonValue& row : QJsonDocument::fromJson(peer.readAllStandardOutput()).array()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
            expected << cells;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_EQ(StatementImporter::rows(text, delimiter[0]), expected);

        const auto transactions = StatementImporter::importFile(path);
        ASSERT_EQ(transactions.size(), 4);
        EXPECT_EQ(transactions[1].description, QStringLiteral("Shop%1 \"Best\" deal").arg(delimiter));
        EXPECT_EQ(transactions[2].description, QStringLiteral("Two\nlines"));
        // Three of four negative: signs turned, payments positive.
        EXPECT_EQ(transactions[0].amount, 9.99);
        EXPECT_EQ(transactions[2].amount, 1234.5);
        EXPECT_EQ(transactions[3].amount, -2500);
        EXPECT_EQ(transactions[0].date, local(2024, 1, 3));
    }
}

// A sheet written by openpyxl, exported by LibreOffice as semicolon-separated UTF-8 text,
// read here and by Python's csv reader.
TEST_F(StatementTest, ALibreOfficeExportReadsAsPythonsCsvReaderReadsIt) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) TS_PEER_MISSING("soffice");
    const QString sheet = folder.filePath(QStringLiteral("statement.xlsx"));
    const QString make = QStringLiteral(R"(
import openpyxl, sys
wb = openpyxl.Workbook(); ws = wb.active
for row in [["Booking Date", "Description", "Amount"],
            ["2024-01-03", "POS MOVIEBOX; LLC 123456", -9.99],
            ["2024-02-03", 'Say "hi"\nthere', -4.5],
            ["2024-02-03", "POS MOVIEBOX LLC 123457", -9.99],
            ["2024-03-03", "POS MOVIEBOX LLC 123458", -9.99],
            ["2024-03-05", "Salary", 2500]]:
    ws.append(row)
wb.save(sys.argv[1])
)");
    QProcess peer;
    peer.start(ts::test::systemPython(), {QStringLiteral("-c"), make, sheet});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    const QString profile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("lo-profile"))).toString();
    peer.start(QStringLiteral("soffice"),
               {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                "csv:Text - txt - csv (StarCalc):59,34,76", "--outdir", folder.path(), sheet});
    ASSERT_TRUE(peer.waitForFinished(120000));
    const QString exported = folder.filePath(QStringLiteral("statement.csv"));
    ASSERT_TRUE(QFile::exists(exported)) << peer.readAllStandardError().toStdString();

    peer.start(ts::test::systemPython(),
               {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\nwith open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                               "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
                exported});
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QJsonArray expected = QJsonDocument::fromJson(peer.readAllStandardOutput()).array();
    ASSERT_EQ(expected.size(), 6);
    const auto transactions = StatementImporter::importFile(exported);
    ASSERT_EQ(transactions.size(), 5);
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        const QJsonArray row = expected[i + 1].toArray();
        EXPECT_EQ(transactions[i].description, row[1].toString());
        // Most rows are payments: the signs are turned.
        EXPECT_EQ(transactions[i].amount, -*ts::parseDouble(row[2].toString()));
    }
    const auto charges = RecurringCharge::detect(transactions, {});
    ASSERT_EQ(charges.size(), 1);
    EXPECT_EQ(charges[0].merchant, QStringLiteral("moviebox"));
    EXPECT_EQ(charges[0].occurrences, 3);
}

TEST_F(StatementTest, AGermanExportReadsDayFirstWithPaymentsPositive) {
    const QString text = QStringLiteral(
        "Buchungstag;Valuta;Verwendungszweck;Betrag\r\n"
        "15.01.2024;15.01.2024;Lastschrift Moviebox;-12,99\r\n"
        "03.02.2024;03.02.2024;Gehalt;2.100,00\r\n"
        "15.02.2024;15.02.2024;Lastschrift Moviebox;-12,99\r\n");
    const auto transactions = StatementImporter::parse(text);
    ASSERT_EQ(transactions.size(), 3);
    EXPECT_EQ(transactions[0], (StatementTransaction{local(2024, 1, 15), "Lastschrift Moviebox", 12.99}));
    EXPECT_EQ(transactions[1].amount, -2100);
    EXPECT_EQ(transactions[1].date, local(2024, 2, 3));
}

TEST(StatementAmounts, EveryNotationOfTheTable) {
    const struct {
        const char* cell;
        std::optional<double> value;
    } cases[] = {
        {"1.234,56", 1234.56}, {"1,234.56", 1234.56}, {"12,34", 12.34},     {"1,234", 1234},  {"12,5", 125},
        {"1.234", 1.234},      {"$ 9.99", 9.99},      {"(9.99)", -9.99},    {"9.99-", -9.99}, {"", std::nullopt},
        {"n/a", std::nullopt}, {"-(5)", -5},          {"(-5)", 5},          {"-5-", 5},       {"1.2.3", std::nullopt},
        {"5-3", std::nullopt}, {" \t-7 ", -7},        {"€ 1'234.00", 1234},
    };
    for (const auto& c : cases) EXPECT_EQ(StatementImporter::amount(QString::fromUtf8(c.cell)), c.value) << c.cell;
    // Hundreds of digits: no number rather than infinity.
    EXPECT_FALSE(StatementImporter::amount(QString(400, u'9')));
    const QString text = "Date,Description,Amount\n2024-01-03,Huge," + QString(400, u'9') + "\n2024-01-04,Fine,5\n";
    const auto transactions = StatementImporter::parse(text);
    ASSERT_EQ(transactions.size(), 1);
    EXPECT_EQ(transactions[0].description, QStringLiteral("Fine"));
}

TEST_F(StatementTest, ColumnsDebitsCreditsAndFailures) {
    // A zero debit falls through to the credit column, then to the amount column.
    const auto split = StatementImporter::parse(QStringLiteral(
        "Posted Date,Payee,Debit,Credit\n01/15/2024,Gym,40.00,\n01/16/2024,Refund,0,12.50\n01/17/2024,Nothing,0,0\n"));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].amount, 40);
    EXPECT_EQ(split[1].amount, -12.5);
    EXPECT_EQ(split[0].date, local(2024, 1, 15));
    // Day first from one row: a month-first cell of another row is skipped.
    const auto mixed = StatementImporter::parse(QStringLiteral("Date,Memo,Amount\n13/01/2024,a,1\n01/15/2024,b,2\n"));
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].date, local(2024, 1, 13));

    using Kind = StatementImporter::ImportError::Kind;
    EXPECT_EQ(failure(QStringLiteral("Account;12345\nOwner;Jo\nDate;Description;Amount\n2024-01-01;x;1\n")),
              Kind::noColumns);
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Amount\n")), Kind::noRows);
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Credit\n2024-01-01;x;1\n")), Kind::noColumns);
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Amount\nsoon;x;1\n")), Kind::noRows);
    // Cut inside a quoted cell, or binary: damaged, not a shorter statement.
    EXPECT_EQ(failure(QStringLiteral("Date,Description,Amount\n2024-01-01,\"open,1\n2024-01-02,x,2\n")), Kind::damaged);
    EXPECT_EQ(failure(QStringLiteral("Date,Description,Amount\n2024-01-01,x,1\n") + QChar(u'\0')), Kind::damaged);
    try {
        StatementImporter::parse(QStringLiteral("a;b\n1;2\n"));
        FAIL();
    } catch (const StatementImporter::ImportError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Couldn't find date, description and amount columns. Export a CSV "
                                                  "from your bank or card app."));
    }
}

TEST_F(StatementTest, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    using Kind = StatementImporter::ImportError::Kind;
    const auto kindOf = [](const QString& path) {
        try {
            StatementImporter::importFile(path);
        } catch (const StatementImporter::ImportError& error) {
            return std::optional(error.kind());
        }
        return std::optional<Kind>();
    };
    EXPECT_EQ(kindOf(folder.path()), Kind::unreadable);
    EXPECT_EQ(kindOf(QStringLiteral("/dev/zero")), Kind::unreadable);
    EXPECT_EQ(kindOf(folder.filePath(QStringLiteral("missing.csv"))), Kind::unreadable);
    const QByteArray head = "Date,Description,Amount\n2024-01-01,x,1\n";
    QFile big(folder.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(head + "2024-01-02," + QByteArray(StatementImporter::maxFileBytes - head.size() - 14, 'x') + ",2\n");
    big.close();
    EXPECT_EQ(kindOf(big.fileName()), std::nullopt);
    ASSERT_TRUE(big.open(QIODevice::Append));
    big.write("\n");
    big.close();
    EXPECT_EQ(kindOf(big.fileName()), Kind::tooLarge);
    // Not UTF-8: read as ISO Latin-1.
    QFile latin(folder.filePath(QStringLiteral("latin.csv")));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    latin.write(
        "Datum;Empf\xe4nger;Betrag\n15.02.2024;B\xe4"
        "ckerei;-3,50\n");
    latin.close();
    const auto read = StatementImporter::importFile(latin.fileName());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].description, QStringLiteral("Bäckerei"));
}

StatementTransaction charge(const QDateTime& date, const char* description, double amount) {
    return {date, QString::fromUtf8(description), amount};
}

TEST_F(StatementTest, RecurringChargesOfTheDetectionTable) {
    const QList<StatementTransaction> transactions{
        charge(local(2024, 1, 3), "POS MOVIEBOX LLC 123456", 9.99),
        charge(local(2024, 2, 3), "POS MOVIEBOX LLC 123457", 9.99),
        charge(local(2024, 3, 3), "POS MOVIEBOX LLC 123458", 9.99),
        charge(local(2024, 3, 10), "POS MOVIEBOX LLC 1", -9.99),  // a refund takes no part
        charge(local(2024, 1, 1), "Coffee Club", 4),              // weekly needs three
        charge(local(2024, 1, 8), "Coffee Club", 4),
        charge(local(2024, 1, 1), "Gym Fit", 40),  // 55 > 40 x 1.25 + 1
        charge(local(2024, 2, 1), "Gym Fit", 40),
        charge(local(2024, 3, 1), "Gym Fit", 55),
        charge(local(2024, 1, 1), "Gym Strong", 40),  // 50 would do
        charge(local(2024, 2, 1), "Gym Strong", 40),
        charge(local(2024, 3, 1), "Gym Strong", 50),
        charge(local(2024, 1, 1), "Cloud Box", 2),  // one month skipped: gaps 31, 60, 31
        charge(local(2024, 2, 1), "Cloud Box", 2),
        charge(local(2024, 4, 1), "Cloud Box", 2),
        charge(local(2024, 5, 2), "Cloud Box", 2),
        charge(local(2024, 1, 5), "Bakery", 3),  // weekly, three times
        charge(local(2024, 1, 12), "Bakery", 3),
        charge(local(2024, 1, 19), "Bakery", 3),
        charge(local(2024, 1, 5), "4111 1111 01/05", 30),  // no key
        charge(local(2024, 2, 5), "4111 1111 02/05", 30),
        charge(local(2024, 1, 6), "Tiny", 0.5),
        charge(local(2024, 2, 6), "Tiny", 0.5),
    };
    Subscription premium;
    premium.name = QStringLiteral("Moviebox Premium Plan");
    EXPECT_EQ(RecurringCharge::merchantKey(premium.name), QStringLiteral("moviebox premium"));
    EXPECT_EQ(RecurringCharge::merchantKey(QStringLiteral("POS VISA MOVIEBOX LLC 123456")), QStringLiteral("moviebox"));

    const QList<RecurringCharge> found = RecurringCharge::detect(transactions, {premium});
    QStringList keys;
    for (const auto& c : found) keys << c.merchant;
    EXPECT_EQ(keys, (QStringList{"gym strong", "bakery", "moviebox", "cloud box"}));
    ASSERT_EQ(found.size(), 4);
    const RecurringCharge& moviebox = found[2];
    EXPECT_EQ(moviebox.displayName, QStringLiteral("Moviebox"));
    EXPECT_EQ(moviebox.cycle, SubscriptionCycle::monthly);
    EXPECT_EQ(moviebox.occurrences, 3);
    EXPECT_EQ(moviebox.previousAmount, 9.99);
    EXPECT_DOUBLE_EQ(moviebox.annualCost, 9.99 * 365.25 / 30.44);
    EXPECT_EQ(moviebox.lastDate, local(2024, 3, 3));
    EXPECT_EQ(moviebox.nextExpected, local(2024, 4, 3));  // the next 3rd, not 30.44 days on (2 April)
    EXPECT_TRUE(moviebox.alreadyTracked);
    EXPECT_FALSE(found[0].alreadyTracked);
    EXPECT_EQ(found[1].cycle, SubscriptionCycle::weekly);
    EXPECT_FALSE(RecurringCharge::isTracked(QStringLiteral("movie"), {QStringLiteral("moviebox")}));

    const Subscription tracked = moviebox.makeSubscription(clock.toUTC());
    EXPECT_EQ(tracked.name, QStringLiteral("Moviebox"));
    EXPECT_EQ(tracked.amount, 9.99);
    EXPECT_EQ(tracked.billingCycle, SubscriptionCycle::monthly);
    EXPECT_EQ(tracked.category, SubscriptionCategory::productivity);
    EXPECT_EQ(tracked.nextBillingDate, moviebox.nextExpected);
    EXPECT_EQ(tracked.notes, QStringLiteral("Found in a statement import: 3 charges, last on Mar 3, 2024."));
}

}  // namespace statement_tests
