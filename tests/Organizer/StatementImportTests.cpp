/*
 * Checks how bank statement text turns into transactions, refusals and notices, and how those
 * transactions turn into recurring charges. A case is either a small text handed to
 * StatementImporter::parse or a file handed to importFile; some are also read by Python, whose
 * output is then the expected result. Payments come out positive whatever sign the file gives
 * them, and RecurringCharge::detect builds on that. What a file leaves open, such as its date
 * order or decimal mark, is settled by its other rows, its language or the locale passed in, so
 * tests on these points fix the locale and compare the notices.
 */
#include "Tessaly/Organizer/RecurringCharge.h"
#include "Tessaly/Organizer/RecurringChargesModel.h"
#include "Tessaly/Organizer/StatementImporter.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"
#include "tests/Organizer/OrganizerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <iostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace statement_tests {

using organizer_fixture::local;

// GoogleTest makes a new fixture for each test, so each one starts with an empty folder of its
// own, which is removed with the fixture.
struct StatementTest : organizer_fixture::OrganizerFixture {
    QTemporaryDir folder;
};

// Returns the kind of refusal that parse throws for the text. If it throws none, the failure is
// recorded at once, and the value returned afterwards only satisfies the signature.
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
    // The rows are chosen to need quoting: a cell that holds the delimiter itself and doubled
    // quotes, a cell with a line break, and an amount whose thousands comma collides with the
    // comma delimiter. Python's reader prints what it makes of the same file, so the expected
    // cells are not typed by hand.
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
    // The same file is overwritten for each delimiter. The importer is not told which one was used
    // when it reads the path, so importFile has to find it out; only the direct call of rows is
    // given the delimiter.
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
        EXPECT_EQ(StatementImporter::rows(text, delimiter[0])->cells, expected);

        const auto transactions = StatementImporter::importFile(path).transactions;
        // Five rows were written, and the header is not a transaction.
        ASSERT_EQ(transactions.size(), 4);
        EXPECT_EQ(transactions[1].description, QStringLiteral("Shop%1 \"Best\" deal").arg(delimiter));
        EXPECT_EQ(transactions[2].description, QStringLiteral("Two\nlines"));
        // Three of four negative: signs turned, payments positive.
        EXPECT_EQ(transactions[0].amount, 9.99);
        // "-1,234.50" reads as -1234.5: the comma groups thousands because a decimal point follows
        // it. Turning the sign gives 1234.5, while the salary goes from 2500 to -2500.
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
    // A profile of its own inside the test folder keeps the conversion apart from the user's
    // settings and from a LibreOffice that is already running, which would otherwise take over the
    // request.
    const QString profile = QUrl::fromLocalFile(folder.filePath(QStringLiteral("lo-profile"))).toString();
    peer.start(QStringLiteral("soffice"),
               {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                "csv:Text - txt - csv (StarCalc):59,34,76", "--outdir", folder.path(), sheet});
    ASSERT_TRUE(peer.waitForFinished(120000));
    const QString exported = folder.filePath(QStringLiteral("statement.csv"));
    // The exported file is the proof that the conversion worked; its absence is reported with what
    // the program wrote to its error output.
    ASSERT_TRUE(QFile::exists(exported)) << peer.readAllStandardError().toStdString();

    // The utf-8-sig codec drops a byte order mark if there is one. With plain utf-8 the mark would
    // stick to the first header cell.
    peer.start(ts::test::systemPython(),
               {QStringLiteral("-c"),
                QStringLiteral("import csv, json, sys\nwith open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                               "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
                exported});
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QJsonArray expected = QJsonDocument::fromJson(peer.readAllStandardOutput()).array();
    // One header and five rows. The cell with a line break must not add a sixth row, and the
    // header is skipped below by reading row i + 1 for transaction i.
    ASSERT_EQ(expected.size(), 6);
    const auto transactions = StatementImporter::importFile(exported).transactions;
    ASSERT_EQ(transactions.size(), 5);
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        const QJsonArray row = expected[i + 1].toArray();
        EXPECT_EQ(transactions[i].description, row[1].toString());
        // Most rows are payments: the signs are turned.
        EXPECT_EQ(transactions[i].amount, -*ts::parseDouble(row[2].toString()));
    }
    const auto charges = RecurringCharge::detect(transactions, {});
    // Only the payee seen on 3 January, 3 February and 3 March makes a charge. Its three
    // descriptions differ in the trailing number, and one has a semicolon after the name, yet all
    // come down to the key "moviebox". The other two rows occur once each.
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
    const auto transactions = StatementImporter::parse(text).transactions;
    ASSERT_EQ(transactions.size(), 3);
    // The 15 cannot be a month, so the file is day first, and that also settles 03.02.2024 as 3
    // February below.
    EXPECT_EQ(transactions[0], (StatementTransaction{local(2024, 1, 15), "Lastschrift Moviebox", 12.99}));
    // "2.100,00" has its comma last, so the dot groups thousands: 2100. Two of the three amounts
    // are below zero, so the signs are turned and the salary becomes -2100.
    EXPECT_EQ(transactions[1].amount, -2100);
    EXPECT_EQ(transactions[1].date, local(2024, 2, 3));
}

TEST(StatementAmounts, EveryNotationOfTheTable) {
    // Each cell is read on its own here, with no other rows to help. A lone comma before three
    // digits then counts as grouping ("1,234" is 1234), but a lone dot as the decimal mark
    // ("1.234" is 1.234). Parentheses or a trailing minus make an amount negative, and using two
    // of these signs together gives no value.
    const struct {
        const char* cell;
        std::optional<double> value;
    } cases[] = {
        // One digit after a comma cannot be grouping; two signs are no amount.
        {"1.234,56", 1234.56},  {"1,234.56", 1234.56}, {"12,34", 12.34},        {"1,234", 1234},
        {"12,5", 12.5},         {"1.234", 1.234},      {"$ 9.99", 9.99},        {"(9.99)", -9.99},
        {"9.99-", -9.99},       {"", std::nullopt},    {"n/a", std::nullopt},   {"-(5)", std::nullopt},
        {"(-5)", std::nullopt}, {"-5-", std::nullopt}, {"1.2.3", std::nullopt}, {"5-3", std::nullopt},
        {" \t-7 ", -7},         {"€ 1'234.00", 1234},
    };
    for (const auto& c : cases) EXPECT_EQ(StatementImporter::amount(QString::fromUtf8(c.cell)), c.value) << c.cell;
    // Hundreds of digits: no number rather than infinity.
    EXPECT_FALSE(StatementImporter::amount(QString(400, u'9')));
    const QString text = "Date,Description,Amount\n2024-01-03,Huge," + QString(400, u'9') + "\n2024-01-04,Fine,5\n";
    const StatementImport read = StatementImporter::parse(text);
    // The row with the huge amount is left out and counted; it does not spoil the file or the row
    // after it.
    ASSERT_EQ(read.transactions.size(), 1);
    EXPECT_EQ(read.transactions[0].description, QStringLiteral("Fine"));
    EXPECT_EQ(read.unreadableRows, 1);
}

TEST_F(StatementTest, ColumnsDebitsCreditsAndFailures) {
    // A zero debit falls through to the credit column, then to the amount column.
    const auto split =
        StatementImporter::parse(QStringLiteral("Posted Date,Payee,Debit,Credit\n01/15/2024,Gym,40.00,\n01/16/2024,"
                                                "Refund,0,12.50\n01/17/2024,Nothing,0,0\n"))
            .transactions;
    // The third row has zero in both columns and so no amount to take; only the first two become
    // transactions.
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].amount, 40);
    // A credit is money in, so 12.50 comes out negative, while the debit of 40.00 above stays
    // positive.
    EXPECT_EQ(split[1].amount, -12.5);
    EXPECT_EQ(split[0].date, local(2024, 1, 15));
    // One row reads only day first and another only month first: the region decides, and
    // the other row is counted as unreadable.
    const auto mixed = StatementImporter::parse(QStringLiteral("Date,Memo,Amount\n13/01/2024,a,1\n01/15/2024,b,2\n"),
                                                QLocale(QStringLiteral("en_GB")));
    ASSERT_EQ(mixed.transactions.size(), 1);
    EXPECT_EQ(mixed.transactions[0].date, local(2024, 1, 13));
    EXPECT_EQ(mixed.unreadableRows, 1);
    // Lines of account details above the header are passed over.
    const auto preamble =
        StatementImporter::parse(QStringLiteral("Account;12345\nOwner;Jo\nDate;Description;Amount\n2024-01-01;x;1\n"));
    // The importer must look past the two detail lines, which have two cells each, to the header
    // with three. The single amount is above zero and stays as it is, since amounts above zero can
    // be payments as well.
    EXPECT_EQ(preamble.transactions, (QList<StatementTransaction>{{local(2024, 1, 1), "x", 1}}));

    using Kind = StatementImporter::ImportError::Kind;
    // A header with no rows under it is a known layout without content, hence noRows and not
    // noColumns.
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Amount\n")), Kind::noRows);
    // A credit column alone is not enough to be a statement layout, even though the date and
    // description are there.
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Credit\n2024-01-01;x;1\n")), Kind::noColumns);
    // The only row has a date that does not read. With nothing left to import, the file is refused
    // instead of returning an empty list with one unreadable row.
    EXPECT_EQ(failure(QStringLiteral("Date;Description;Amount\nsoon;x;1\n")), Kind::noRows);
    // Binary: damaged, not a shorter statement.
    EXPECT_EQ(failure(QStringLiteral("Date,Description,Amount\n2024-01-01,x,1\n") + QChar(u'\0')), Kind::damaged);
    // A refusal says what was missing.
    const auto message = [](const char* text) {
        try {
            StatementImporter::parse(QString::fromUtf8(text));
        } catch (const StatementImporter::ImportError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(message("a;b\n1;2\n"), QStringLiteral("Couldn't find date, description and amount columns. Export a "
                                                    "CSV from your bank or card app."));
    // Date and Memo are recognised here, so only the missing amount is named; the text above,
    // where no header is known, names all three columns.
    EXPECT_EQ(message("Date;Memo;Notes\n2024-01-01;x;y\n"),
              QStringLiteral("Couldn't find the amount column. Export a CSV from your bank or card app."));
    EXPECT_EQ(message("Memo;Notes;Betrag\nx;y;1\n"),
              QStringLiteral("Couldn't find the date column. Export a CSV from your bank or card app."));
}

// A quote mark in a description, a quote that never closes, and two stray quotes that
// would pair up over two rows: every row that reads is kept, and the user is told.
TEST_F(StatementTest, StrayQuotesKeepEveryRowThatReads) {
    const QString head = QStringLiteral("Date,Description,Amount\n2024-01-03,Cable,-5.00\n");
    const QString tail = QStringLiteral("2024-01-09,Desk,-80.00\n2024-01-10,Lamp,-20.00\n");
    // In each case unpaired is the number of quote notices expected, not the number of stray
    // quotes.
    const struct {
        const char* name;
        QString rows;
        QStringList descriptions;
        int unpaired;
    } cases[] = {
        {"inside a cell",
         "2024-01-05,Monitor 27\" screen,-199.00\n",
         {"Cable", "Monitor 27\" screen", "Desk", "Lamp"},
         0},
        {"never closed",
         "2024-01-05,\"Monitor 27 screen,-199.00\n",
         {"Cable", "\"Monitor 27 screen", "Desk", "Lamp"},
         1},
        {"pairing over rows",
         "2024-01-05,\"Monitor,-199.00\n2024-01-07,Plug 3\" wide,-7.00\n",
         {"Cable", "\"Monitor", "Plug 3\" wide", "Desk", "Lamp"},
         1},
        {"closing into text",
         "2024-01-05,\"Monitor,-199.00\n2024-01-07,\"Plug\" 3 wide,-7.00\n",
         {"Cable", "\"Monitor", "Plug 3 wide", "Desk", "Lamp"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd rows stand between one good row and two more. A quote that swallowed the rest of
        // the file would lose Desk and Lamp, which the list of descriptions then shows.
        const StatementImport read = StatementImporter::parse(head + c.rows + tail);
        QStringList descriptions;
        for (const auto& t : read.transactions) descriptions << t.description;
        // A quote that has no partner on its row is kept as text, as in "Monitor with its leading
        // mark. In the last case "Plug" opens and closes within its own row, so its marks are
        // taken as quoting and dropped: Plug 3 wide.
        EXPECT_EQ(descriptions, c.descriptions);
        // The size is checked first so that a lost row gives a failed comparison, not an index out
        // of range. The file says -199.00, and the turned sign makes it 199.
        EXPECT_EQ(read.transactions.size() > 1 ? read.transactions[1].amount : 0, 199.0);
        EXPECT_EQ(read.unreadableRows, 0);
        // There is one notice per file however many quotes are involved: the case that pairs over
        // two rows has two stray quotes and still expects 1.
        EXPECT_EQ(read.notices.filter(QStringLiteral("quote mark")).size(), c.unpaired);
    }
    // A quoted description over two lines is one cell.
    const StatementImport lines =
        StatementImporter::parse(head + "2024-01-05,\"Monitor\n27 inch, matte\",-199.00\n" + tail);
    // Here the quote does close at the end of a cell, so the line break and the comma inside it
    // belong to the description, and Cable, Monitor, Desk and Lamp make four rows.
    ASSERT_EQ(lines.transactions.size(), 4);
    EXPECT_EQ(lines.transactions[1].description, QStringLiteral("Monitor\n27 inch, matte"));
    EXPECT_TRUE(lines.notices.filter(QStringLiteral("quote mark")).isEmpty());
}

// Rows whose date or amount does not read are counted and told; summary lines are not
// rows; a file that stops inside a row was cut and is refused.
TEST_F(StatementTest, UnreadableRowsAreCountedAndACutFileIsRefused) {
    const StatementImport read = StatementImporter::parse(QStringLiteral(
        "Date,Description,Amount\n2024-01-03,Cable,-5.00\n2024-13-45,Bad date,-1.00\n2024-01-05,Bad amount,1.2.3\n"
        "2024-01-09,Desk,-80.00\n\nTotal,,-86.00\nBalance on 09/01/2024,,120.00\n"));
    ASSERT_EQ(read.transactions.size(), 2);
    // The two are the month 13 and the amount with two dots. The blank line, the total and the
    // balance line are not counted, although the balance line even contains a date.
    EXPECT_EQ(read.unreadableRows, 2);
    EXPECT_EQ(read.notices.value(0), QStringLiteral("2 rows couldn't be read and were left out."));

    using Kind = StatementImporter::ImportError::Kind;
    const QString head = QStringLiteral("Date,Description,Amount\n2024-01-03,Cable,-5.00\n");
    // These texts end inside a row in three ways: in the description, in a quoted cell that is
    // still open, and in the date. In all three the good first row does not save the file, because
    // an import that silently lacks rows would look complete.
    EXPECT_EQ(failure(head + "2024-01-09,Des"), Kind::cut);
    EXPECT_EQ(failure(head + "2024-01-09,\"Desk, oak"), Kind::cut);
    EXPECT_EQ(failure(head + "2024-01"), Kind::cut);
    // The last row complete without its line break: nothing is missing.
    EXPECT_EQ(StatementImporter::parse(head + "2024-01-09,Desk,-80.00").transactions.size(), 2);
}

// Numeric dates whose days never pass 12: read by the file's other dates, else by the
// rows' spread, the file's language or the region, and said.
TEST_F(StatementTest, AnOpenDateOrderIsTakenFromTheFileOrTheRegionAndSaid) {
    // 03/04 and 04/04 are valid in both orders: 3 and 4 April, or 4 March and 4 April. Nothing in
    // these rows decides, so what surrounds them has to.
    const QString rows = QStringLiteral("Date,Description,Amount\n03/04/2026,A,-1\n04/04/2026,B,-2\n");
    const struct {
        const char* name;
        QString text;
        const char* locale;
        QDateTime first;
        const char* notice;
    } cases[] = {
        {"US region", rows, "en_US", local(2026, 3, 4),
         "No day in the file is past 12, so dates were read as month/day/year, as your region's date format suggests."},
        {"UK region", rows, "en_GB", local(2026, 4, 3),
         "No day in the file is past 12, so dates were read as day/month/year, as your region's date format suggests."},
        {"the period above the header", "Statement period: 01/04/2026 - 30/04/2026\n" + rows, "en_US",
         local(2026, 4, 3), nullptr},
        {"German headers", "Datum;Beschreibung;Betrag\n03/04/2026;A;-1\n04/04/2026;B;-2\n", "en_US", local(2026, 4, 3),
         "No day in the file is past 12, so dates were read as day/month/year, as the file's language suggests."},
    };
    // In the period line, 30/04/2026 can only be day first. The order is then known and not
    // assumed, so the American locale has no say and no notice is expected. German headers also
    // win over the American locale, but only as a hint, which is why that case has a notice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementImport read = StatementImporter::parse(c.text, QLocale(QString::fromLatin1(c.locale)));
        ASSERT_EQ(read.transactions.size(), 2);
        EXPECT_EQ(read.transactions[0].date, c.first);
        // Filtering for "No day" leaves notices on other matters, such as the sign, out of the
        // comparison. An entry without a notice expects an empty list.
        EXPECT_EQ(read.notices.filter(QStringLiteral("No day")), c.notice ? QStringList{c.notice} : QStringList());
    }
}

TEST_F(StatementTest, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    using Kind = StatementImporter::ImportError::Kind;
    // An empty result means that the file was imported without a refusal.
    const auto kindOf = [](const QString& path) {
        try {
            StatementImporter::importFile(path);
        } catch (const StatementImporter::ImportError& error) {
            return std::optional(error.kind());
        }
        return std::optional<Kind>();
    };
    EXPECT_EQ(kindOf(folder.path()), Kind::unreadable);
    // A device that delivers bytes without end has to be turned away for what it is; reading it
    // until the end would not return.
    EXPECT_EQ(kindOf(QStringLiteral("/dev/zero")), Kind::unreadable);
    EXPECT_EQ(kindOf(folder.filePath(QStringLiteral("missing.csv"))), Kind::unreadable);
    const QByteArray head = "Date,Description,Amount\n2024-01-01,x,1\n";
    QFile big(folder.filePath(QStringLiteral("big.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Fills the file to exactly the limit. The date with its comma takes 11 bytes and the ending
    // ",2" with its line break 3, which are the 14 taken off together with the header part.
    big.write(head + "2024-01-02," + QByteArray(StatementImporter::maxFileBytes - head.size() - 14, 'x') + ",2\n");
    big.close();
    EXPECT_EQ(kindOf(big.fileName()), std::nullopt);
    ASSERT_TRUE(big.open(QIODevice::Append));
    // One byte more than the limit is enough for a refusal, so the two checks together pin the
    // boundary as inclusive.
    big.write("\n");
    big.close();
    EXPECT_EQ(kindOf(big.fileName()), Kind::tooLarge);
    // Not UTF-8: read as Windows-1252.
    QFile latin(folder.filePath(QStringLiteral("latin.csv")));
    ASSERT_TRUE(latin.open(QIODevice::WriteOnly));
    // The literal is split after the second \xe4 because the next letter, c, is a hexadecimal
    // digit and would be read as part of the escape. A byte E4 followed by a plain letter is not
    // valid UTF-8; in Windows-1252 it is ä.
    latin.write(
        "Datum;Empf\xe4nger;Betrag\n15.02.2024;B\xe4"
        "ckerei;-3,50\n");
    latin.close();
    const auto read = StatementImporter::importFile(latin.fileName()).transactions;
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].description, QStringLiteral("Bäckerei"));
}

// A lone mark before three digits ("1,234") is read by the file's other amounts, else by
// the file's language or the region, and said.
TEST_F(StatementTest, AnOpenDecimalMarkIsTakenFromTheFileOrTheRegionAndSaid) {
    // Both amounts have three digits after a single comma, so each may be thousands or a decimal
    // fraction: 1234 or 1.234.
    const QString rows = QStringLiteral("2024-01-03;A;-1,234\n2024-01-04;B;-2,500\n");
    const struct {
        const char* name;
        QString text;
        const char* locale;
        double first;
        const char* notice;
    } cases[] = {
        {"US region", "Date;Description;Amount\n" + rows, "en_US", 1234,
         "Amounts such as \u201c-1,234\u201d were read as -1234, as your region's number format suggests."},
        {"German region", "Date;Description;Amount\n" + rows, "de_DE", 1.234,
         "Amounts such as \u201c-1,234\u201d were read as -1.234, as your region's number format suggests."},
        {"German headers", "Datum;Beschreibung;Betrag\n" + rows, "en_US", 1.234,
         "Amounts such as \u201c-1,234\u201d were read as -1.234, as the file's language suggests."},
        {"another row shows the mark", "Date;Description;Amount\n" + rows + "2024-01-05;C;-5,50\n", "en_US", 1.234,
         nullptr},
    };
    // The last case adds -5,50. Two digits after a comma cannot be a thousands group, so the comma
    // is the decimal mark in the whole file. -1,234 then reads as 1.234 after the sign is turned,
    // against the American locale and with no notice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementImport read = StatementImporter::parse(c.text, QLocale(QString::fromLatin1(c.locale)));
        // At least two, because the last case has a third row.
        ASSERT_GE(read.transactions.size(), 2);
        EXPECT_DOUBLE_EQ(read.transactions[0].amount, c.first);
        EXPECT_EQ(read.notices.filter(QStringLiteral("Amounts such as")),
                  c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList());
    }
}

const QString statements = QStringLiteral(TESSALY_TEST_DATA "/statements");

// A transaction as the Python peers print it: date, description, amount (and "pending").
QString peerLine(const QJsonArray& fields) {
    // The fourth field may be absent: only peers that know a status column print it. importedLines
    // below has to produce the same form, since the two are compared as text.
    return fields[0].toString() + u'|' + fields[1].toString() + u'|' + fields[2].toString() +
           (fields.size() > 3 && fields[3].toBool() ? QStringLiteral("|pending") : QString());
}

QStringList importedLines(const StatementImport& import) {
    QStringList lines;
    // Dates are written in the calendar's default time zone and without an offset, and amounts
    // with two decimals, so 12.5 becomes 12.50. Differences below a cent therefore do not show in
    // this comparison.
    for (const StatementTransaction& t : import.transactions)
        lines << t.date.toTimeZone(ts::Calendar::defaultTimeZone()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                     u'|' + t.description + u'|' + QString::number(t.amount, 'f', 2) +
                     (t.pending ? QStringLiteral("|pending") : QString());
    return lines;
}

// The file imported as an American user would; a refusal is a failure.
std::optional<StatementImport> importedOrFailed(const QString& path) {
    // The locale is fixed so that the expected notices do not depend on the machine. A refusal is
    // recorded and given back as an empty value, which lets the caller go on to its next file.
    try {
        return StatementImporter::importFile(path, QLocale(QStringLiteral("en_US")));
    } catch (const StatementImporter::ImportError& error) {
        ADD_FAILURE() << "refused: " << error.message().toStdString();
        return std::nullopt;
    }
}

// Exports as German, French, Spanish, British and American banks write them, read here
// and by Python's csv module with what is known of each layout (read_statements.py):
// the same rows, the same transactions, and a notice wherever the file leaves the date
// order or the sign open.
TEST_F(StatementTest, EveryRowOfEveryBankLayoutReadsAsPythonReadsIt) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    const QString below = QStringLiteral("Amounts below zero were read as money out, as most rows are below zero.");
    const QString dayFirstByRows = QStringLiteral(
        "No day in the file is past 12, so dates were read as day/month/year, as the rows' dates suggest.");
    // Each file stands with the complete list of notices it must give, in order. An empty list is
    // a claim too: the layout leaves nothing open, and any notice at all would fail.
    const QList<std::pair<QString, QStringList>> layouts{
        {"de-giro-quoted-cp1252.csv", {}},
        {"de-preamble-bom.csv", {}},
        {"de-card-trailing-cp1252.csv", {}},
        {"fr-debit-credit-cp1252.csv", {}},
        {"fr-montant-ambiguous.csv", {dayFirstByRows}},
        {"es-tab-utf8.csv", {}},
        {"uk-paid-in-out-cp1252.csv", {}},
        {"uk-app-export.csv", {}},
        {"uk-memo-ambiguous.csv", {below, dayFirstByRows}},
        {"uk-card-crdr.csv", {}},
        {"us-checking-details.csv", {}},
        {"us-summary-preamble.csv", {}},
        {"us-card-debit-credit-iso.csv", {}},
        {"us-card-positive.csv",
         {QStringLiteral("Amounts above zero were read as money out, as most rows are above zero.")}},
        {"us-parentheses.csv", {}},
        {"eu-app-iso-time.csv", {}},
        {"eu-value-date-first.csv", {below}},
    };
    QProcess peer;
    peer.start(ts::test::systemPython(), {statements + "/read_statements.py"});
    ASSERT_TRUE(peer.waitForFinished(60000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    QFile manifest(statements + "/layouts.json");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject known = QJsonDocument::fromJson(manifest.readAll()).object();
    // The script must report exactly as many files as the table has, so a layout added on one side
    // alone is noticed.
    ASSERT_EQ(read.size(), layouts.size());

    qsizetype right = 0, total = 0;
    for (const auto& [file, notices] : layouts) {
        SCOPED_TRACE(file.toStdString());
        const QJsonObject peerRead = read.value(file).toObject();
        QFile exported(statements + u'/' + file);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        // Text that does not decode becomes empty here, and the comparison of the cells then fails
        // instead of the program.
        const QString text = StatementImporter::decode(exported.readAll()).value_or(QString());
        QList<QStringList> rows;
        for (const QJsonValue& row : peerRead.value("rows").toArray()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
            rows << cells;
        }
        // The delimiter comes from the manifest, so this step checks only the splitting into
        // cells. importFile further down gets no such help.
        const auto split = StatementImporter::rows(text, known.value(file)["delimiter"].toString()[0]);
        ASSERT_TRUE(split);
        EXPECT_EQ(split->cells, rows);

        QStringList expected, got;
        for (const QJsonValue& t : peerRead.value("transactions").toArray()) expected << peerLine(t.toArray());
        // Added before the import, so the rows of a refused file still count toward the total and
        // show as missing in the final figure.
        total += expected.size();
        const std::optional<StatementImport> import = importedOrFailed(exported.fileName());
        if (!import) continue;
        got = importedLines(*import);
        QStringList unmatched = got;
        // removeOne takes out a single match and yields 1 or 0. Two equal bookings therefore need
        // two equal rows on the other side to count twice. Order plays no part in this tally; the
        // next comparison checks it.
        for (const QString& row : expected) right += unmatched.removeOne(row);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(import->notices, notices);
        EXPECT_EQ(import->unreadableRows, 0);
    }
    std::cout << "statement rows read right: " << right << " of " << total << std::endl;
    EXPECT_EQ(right, total);
}

// Statements saved as "Unicode text" (UTF-16 after a byte order mark, tab-separated) by
// Python's csv module and by LibreOffice, with a status column: read as Python reads them,
// pending rows marked and said, and left out of the recurring charges, which are named by
// their payee.
TEST_F(StatementTest, UnicodeTextExportsWithPendingRowsReadAsPythonReadsThem) {
    if (!QFile::exists(ts::test::systemPython())) TS_PEER_MISSING("python3");
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        TS_PEER_MISSING("soffice (libreoffice-calc-nogui)");
    QProcess peer;
    peer.start(ts::test::systemPython(),
               {QStringLiteral(TESSALY_SOURCE_DIR "/tests/Organizer/make_unicode_statements.py"), folder.path()});
    // The script also has LibreOffice write files, hence the long limit of five minutes.
    ASSERT_TRUE(peer.waitForFinished(300000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(peer.readAllStandardOutput()).object();
    ASSERT_EQ(read.size(), 4);
    for (auto it = read.begin(); it != read.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QStringList expected;
        for (const QJsonValue& t : it.value().toArray()) expected << peerLine(t.toArray());
        const std::optional<StatementImport> import = importedOrFailed(folder.filePath(it.key()));
        if (!import) continue;
        EXPECT_EQ(importedLines(*import), expected);
        EXPECT_EQ(import->notices,
                  (QStringList{"Amounts below zero were read as money out, as most rows are below zero.",
                               "2 rows are still pending; they are shown but not counted toward recurring charges."}));
        QStringList names;
        for (const RecurringCharge& charge : RecurringCharge::detect(import->transactions, {}))
            names << charge.displayName + u' ' + QString::number(charge.occurrences) + u'x' +
                         QString::number(charge.lastAmount, 'f', 2);
        // The pending rows are among the transactions but do not raise the counts: both charges
        // stay at three.
        EXPECT_EQ(names, (QStringList{QStringLiteral("Hausverwaltung Kröger 3x850.00"),
                                      QStringLiteral("Agence Lefèvre 3x45.50")}));
    }

    // UTF-16 that does not decode is damaged: an odd byte at the end, a lone surrogate.
    QFile python(folder.filePath("py-utf16le.txt"));
    ASSERT_TRUE(python.open(QIODevice::ReadOnly));
    const QByteArray bytes = python.readAll();
    // The first text has an odd number of bytes and so half a UTF-16 unit at its end. The second
    // adds the unit D800, low byte first, followed by the letter A where its second half would
    // have to be. The length 4 is given because the bytes include zeros, at which a plain C string
    // would end.
    for (const QByteArray& broken : {QByteArray(bytes + 'x'), QByteArray(bytes + QByteArray("\x00\xD8\x41\x00", 4))}) {
        QFile file(folder.filePath("broken.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        file.close();
        try {
            StatementImporter::importFile(file.fileName());
            // Reaching this line means that broken text was accepted, perhaps with replacement
            // characters in it.
            ADD_FAILURE() << "read";
        } catch (const StatementImporter::ImportError& error) {
            EXPECT_EQ(error.kind(), StatementImporter::ImportError::Kind::damaged);
        }
    }
}

// Booking types before the payee's name do not name the charge.
TEST_F(StatementTest, RecurringChargesAreNamedByThePayee) {
    // Each description goes through the key and back to a name, so both steps are covered. The key
    // is in lower case, which is why "EDF CLIENTS" returns as "Edf Clients". The last entry shows
    // that a booking type is taken off only as a whole word, not as the start of a longer one.
    const std::pair<const char*, const char*> cases[] = {
        {"Lastschrift Hausverwaltung Kröger", "Hausverwaltung Kröger"},
        {"SEPA-Lastschrift Stadtwerke Münster", "Stadtwerke Münster"},
        {"Dauerauftrag Miete Weber", "Miete Weber"},
        {"Prlv Sepa Agence Lefèvre", "Agence Lefèvre"},
        {"PRÉLÈVEMENT SEPA EDF CLIENTS", "Edf Clients"},
        {"Paiement CB Boulangerie Paul", "Boulangerie Paul"},
        {"Recibo Gimnasio Sol", "Gimnasio Sol"},
        {"POS MOVIEBOX LLC 123456", "Moviebox"},
        {"Lastschriftverfahren Info", "Lastschriftverfahren Info"},
    };
    for (const auto& [description, name] : cases)
        EXPECT_EQ(RecurringCharge::displayNameForKey(RecurringCharge::merchantKey(QString::fromUtf8(description))),
                  QString::fromUtf8(name))
            << description;
}

// The charges of an imported export: names keep their letters.
TEST_F(StatementTest, RecurringChargesAreFoundInAnImportedExport) {
    const StatementImport read = StatementImporter::importFile(statements + "/de-giro-quoted-cp1252.csv");
    QStringList names;
    for (const RecurringCharge& charge : RecurringCharge::detect(read.transactions, {}))
        names << charge.displayName + u' ' + QString::number(charge.occurrences) + u'x' +
                     QString::number(charge.lastAmount, 'f', 2);
    // The list is in the order detect returns it, so a change in the sorting fails here as well as
    // a change in the names.
    EXPECT_EQ(names, (QStringList{"Hausverwaltung Schmidt Söhne 2x1150.00", "Stadtwerke Münster 3x85.00",
                                  "Fitnessstudio Kraftwerk Gmbh 3x39.90", "Musikbox Deutschland 3x10.99",
                                  "Bäckerei Müller 2x6.10", "Entgeltabrechnung Siehe Anlage 2x4.95"}));
    // The accent survives the change to lower case, while the company suffix and the trailing
    // number are dropped.
    EXPECT_EQ(RecurringCharge::merchantKey(QStringLiteral("CAFÉ ROUGE LTD 0042")), QStringLiteral("café rouge"));
}

// Amounts follow the importer's convention: positive is money paid, negative is money received.
StatementTransaction charge(const QDateTime& date, const char* description, double amount) {
    return {date, QString::fromUtf8(description), amount};
}

TEST_F(StatementTest, RecurringChargesOfTheDetectionTable) {
    // The rows come in groups by payee, each made to pass or fail one rule. For Gym Fit the limit
    // is 40 x 1.25 + 1 = 51, so a last charge of 55 is too far off and the group is dropped, while
    // the 50 of Gym Strong stays below it.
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
    // The word "Plan" is not part of the key but "Premium" is, so the subscription's key differs
    // from the "moviebox" of the statement rows.
    EXPECT_EQ(RecurringCharge::merchantKey(premium.name), QStringLiteral("moviebox premium"));
    EXPECT_EQ(RecurringCharge::merchantKey(QStringLiteral("POS VISA MOVIEBOX LLC 123456")), QStringLiteral("moviebox"));

    const QList<RecurringCharge> found = RecurringCharge::detect(transactions, {premium});
    QStringList keys;
    for (const auto& c : found) keys << c.merchant;
    // Sorted by cost per year, highest first: 50 x 12 = 600, 3 x 52 = 156, 9.99 x 12 = 119.88 and
    // 2 x 12 = 24. The checks below pick charges by index and depend on this order.
    EXPECT_EQ(keys, (QStringList{"gym strong", "bakery", "moviebox", "cloud box"}));
    ASSERT_EQ(found.size(), 4);
    const RecurringCharge& moviebox = found[2];
    EXPECT_EQ(moviebox.displayName, QStringLiteral("Moviebox"));
    EXPECT_EQ(moviebox.cycle, SubscriptionCycle::monthly);
    EXPECT_EQ(moviebox.occurrences, 3);
    EXPECT_EQ(moviebox.previousAmount, 9.99);
    EXPECT_DOUBLE_EQ(moviebox.annualCost, 9.99 * 12);
    // The refund on 10 March is later but takes no part, so the last date is that of the third
    // payment.
    EXPECT_EQ(moviebox.lastDate, local(2024, 3, 3));
    EXPECT_EQ(moviebox.nextExpected, local(2024, 4, 3));  // the next 3rd, not 30.44 days on (2 April)
    // Tracked although the keys differ, as "moviebox" is a whole word of "moviebox premium". The
    // check on "movie" below shows that merely sharing the first letters is not enough.
    EXPECT_TRUE(moviebox.alreadyTracked);
    EXPECT_FALSE(found[0].alreadyTracked);
    EXPECT_EQ(found[1].cycle, SubscriptionCycle::weekly);
    EXPECT_FALSE(RecurringCharge::isTracked(QStringLiteral("movie"), {QStringLiteral("moviebox")}));

    const Subscription tracked = moviebox.makeSubscription(clock.toUTC());
    EXPECT_EQ(tracked.name, QStringLiteral("Moviebox"));
    EXPECT_EQ(tracked.amount, 9.99);
    EXPECT_EQ(tracked.billingCycle, SubscriptionCycle::monthly);
    EXPECT_EQ(tracked.category, SubscriptionCategory::productivity);
    // The subscription takes over the expected date, so its next billing is 3 April, one month
    // after the last charge found.
    EXPECT_EQ(tracked.nextBillingDate, moviebox.nextExpected);
    EXPECT_EQ(tracked.notes, QStringLiteral("Found in a statement import: 3 charges, last on Mar 3, 2024."));
}

// A year of a charge is its charges in a year: $39 a month is $468 a year, not a figure
// counted in days.
TEST_F(StatementTest, AYearOfAChargeIsItsChargesInAYear) {
    // One payee for each cycle, with gaps of 7, 31, 91 and 365 days. The weekly one has three
    // charges because two would not be enough; the others are found from two.
    const QList<StatementTransaction> transactions{
        charge(local(2024, 1, 1), "Coffee Club", 10),  charge(local(2024, 1, 8), "Coffee Club", 10),
        charge(local(2024, 1, 15), "Coffee Club", 10), charge(local(2024, 1, 20), "Streamly", 39),
        charge(local(2024, 2, 20), "Streamly", 39),    charge(local(2024, 1, 2), "Home Insure", 25),
        charge(local(2024, 4, 2), "Home Insure", 25),  charge(local(2023, 1, 5), "Domain Names", 99),
        charge(local(2024, 1, 5), "Domain Names", 99),
    };
    QMap<QString, double> yearly;
    for (const RecurringCharge& c : RecurringCharge::detect(transactions, {})) yearly.insert(c.merchant, c.annualCost);
    // The yearly figures are 10 x 52 = 520, 39 x 12 = 468, 25 x 4 = 100 and 99 x 1 = 99. The map
    // is sorted by key, so the order in which detect returns the charges does not matter here.
    EXPECT_EQ(yearly, (QMap<QString, double>{
                          {"coffee club", 520}, {"streamly", 468}, {"home insure", 100}, {"domain names", 99}}));
    for (const RecurringCharge& c : RecurringCharge::detect(transactions, {}))
        if (c.merchant == u"streamly")
            EXPECT_TRUE(RecurringChargesModel::detailLine(c, QStringLiteral("en_US"))
                            .startsWith(QStringLiteral("$39.00 monthly · $468.00/yr")))
                << RecurringChargesModel::detailLine(c, QStringLiteral("en_US")).toStdString();
}

}  // namespace statement_tests
