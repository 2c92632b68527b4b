#pragma once
// Bank and card statements exported as delimited text (comma, semicolon or tab; English,
// German, Spanish or French column names) read into transactions, positive for money
// leaving the account.
#include "System/Foundation/Errors.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <optional>

struct StatementTransaction {
    QDateTime date;       // the booking day, at its start in the current zone
    QString description;  // trimmed of spaces and tabs
    double amount = 0;    // positive for money out
    bool operator==(const StatementTransaction&) const = default;
};

namespace StatementImporter {

// Files larger than this are refused; so are texts with more rows.
inline constexpr qint64 maxFileBytes = 15'000'000;
inline constexpr qsizetype maxRows = 1'000'000;

class ImportError : public ts::UserFacingError {
public:
    enum class Kind { noRows, noColumns, damaged, tooLarge, unreadable };
    explicit ImportError(Kind kind, const QString& detail = {});
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The transactions of a statement's text in file order; throws ImportError.
QList<StatementTransaction> parse(const QString& text);
// Reads a regular file of at most maxFileBytes (UTF-8, else ISO Latin-1) and parses it;
// throws ImportError. Blocking: call it on a worker.
QList<StatementTransaction> importFile(const QString& path);

// The steps of parse.
// Rows of cells; a quoted cell still open at the end, or a NUL character, is damage and
// gives nothing; so does a text of more than maxRows rows.
std::optional<QList<QStringList>> rows(const QString& text, QChar separator);
// The first header cell (lower-cased) equal to or containing a synonym.
std::optional<qsizetype> column(const QStringList& synonyms, const QStringList& header);
std::optional<QDateTime> date(const QString& cell, bool dayFirst);
// A number in any of the usual notations; nothing for no number or a non-finite one.
std::optional<double> amount(const QString& cell);

}  // namespace StatementImporter
