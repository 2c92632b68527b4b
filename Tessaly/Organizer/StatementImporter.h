#pragma once
// Bank and card statements exported as delimited text (comma, semicolon or tab; English,
// German, Spanish or French column names) read into transactions, positive for money
// leaving the account. The header row, the columns, the date order, the decimal mark and
// the sign are found from the file as a whole; where the file leaves one open, the import
// says which reading was taken.
#include "System/Foundation/AmountReader.h"
#include "System/Foundation/Errors.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <optional>

struct StatementTransaction {
    QDateTime date;        // the booking day (at its start, or at its time), in the current zone
    QString description;   // trimmed of white space
    double amount = 0;     // positive for money out
    bool pending = false;  // the file's status column says it is not booked yet
    bool operator==(const StatementTransaction&) const = default;
};

// What an import read, and what the user should know about it.
struct StatementImport {
    QList<StatementTransaction> transactions;  // in file order
    // Rows that hold a date or an amount but could not be read; they are left out.
    int unreadableRows = 0;
    // One sentence each: rows left out, and how a date order, a decimal mark or a sign the
    // file leaves open was taken.
    QStringList notices;
};

namespace StatementImporter {

// Files larger than this are refused; so are texts with more rows.
inline constexpr qint64 maxFileBytes = 15'000'000;
inline constexpr qsizetype maxRows = 1'000'000;

class ImportError : public ts::UserFacingError {
public:
    enum class Kind { noRows, noColumns, damaged, cut, tooLarge, unreadable };
    explicit ImportError(Kind kind, const QString& detail = {});
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The statement in a text; throws ImportError. `locale` settles what the file leaves open
// (a date order, a decimal mark) when the file itself does not.
StatementImport parse(const QString& text, const QLocale& locale = QLocale());
// Reads a regular file of at most maxFileBytes (UTF-8 with or without a byte order mark,
// UTF-16 with one, else Windows-1252) and parses it; throws ImportError. Blocking: call
// it on a worker.
StatementImport importFile(const QString& path, const QLocale& locale = QLocale());

// The steps of importFile and parse.
// UTF-16 after its byte order mark (little or big endian), UTF-8 (a byte order mark
// dropped), else Windows-1252 as Windows programs write it; nothing for UTF-16 that does
// not decode.
std::optional<QString> decode(const QByteArray& data);
struct Rows {
    QList<QStringList> cells;
    // Rows whose opening quote never closed in the place of a cell: read up to their line's
    // end with the quote as written.
    QList<qsizetype> unpairedQuotes;
    bool endsInsideRow = false;  // no line break after the last row
};
// Rows of cells as Python's csv module reads them (a quote opens a quoted cell only at
// the cell's start); nothing for a NUL character or more than maxRows rows.
std::optional<Rows> rows(const QString& text, QChar separator);
std::optional<QDateTime> date(const QString& cell, bool dayFirst);
// A number in any of the usual notations; nothing for no number or a non-finite one.
std::optional<double> amount(const QString& cell, ts::DecimalMark mark = ts::DecimalMark::unknown);

}  // namespace StatementImporter
