/*
 * Turns an exported bank or card statement into transactions that count money out as positive.
 * `importFile` reads and decodes the bytes; `parse` picks the separator, splits the rows, finds
 * the header and goes over the rows twice. The first pass gathers dates and amounts to settle the
 * day and month order and the decimal mark for the whole file, the second reads the rows with
 * them. The sign of a lone amount column comes last, as it rests on all rows together. Rows that
 * don't read are counted and reported in a notice; a file that gives no transaction throws
 * ImportError.
 */
#include "Tessaly/Organizer/StatementImporter.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

namespace StatementImporter {

namespace {

// The switch has no default, so a compiler can warn when a new kind lacks its text; the empty
// return is for a value outside the enum.
QString errorText(ImportError::Kind kind) {
    switch (kind) {
    case ImportError::Kind::noRows: return QStringLiteral("The file has no transactions.");
    case ImportError::Kind::noColumns:
        return QStringLiteral(
            "Couldn't find date, description and amount columns. Export a CSV from your bank or card app.");
    case ImportError::Kind::damaged: return QStringLiteral("The file is damaged or is not a statement in text form.");
    case ImportError::Kind::cut:
        return QStringLiteral(
            "The file ends in the middle of a row, so it may have been cut short. Export the "
            "statement again from your bank or card app.");
    case ImportError::Kind::tooLarge: return QStringLiteral("That file is too large.");
    case ImportError::Kind::unreadable: return QStringLiteral("The file couldn't be read.");
    }
    return {};
}

// Counts ASCII digits alone, the same ones the date patterns below accept.
bool hasDigit(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// ---- header -------------------------------------------------------------------------------

enum class Role { date, valueDate, payee, description, details, amount, debit, credit, balance, status, other };
// Headers in German, French or Spanish come with day-first dates, decimal commas and
// payments below zero.
enum class Language { neutral, english, european };

// The words are kept apart so that they can be compared with a run of a header cell's words. The
// language is a vote for the language of the file; neutral words cast none.
struct Synonym {
    QStringList words;
    Role role;
    Language language;
};

// Built on the first call and kept. An entry must look as `headerWords` would return it: lower
// case, one space between words, no punctuation. "f valor" is there for a header such as "F.
// Valor", which splits into "f" and "valor". Of two entries with the same score `roleOf` keeps the
// earlier one.
const QList<Synonym>& synonyms() {
    static const QList<Synonym> table = [] {
        const auto en = Language::english, eu = Language::european, any = Language::neutral;
        const std::initializer_list<std::tuple<const char*, Role, Language>> rows{
            {"transaction date", Role::date, en},
            {"trans date", Role::date, en},
            {"posted date", Role::date, en},
            {"posting date", Role::date, en},
            {"post date", Role::date, en},
            {"booking date", Role::date, en},
            {"date", Role::date, any},
            {"datum", Role::date, eu},
            {"buchungstag", Role::date, eu},
            {"buchungsdatum", Role::date, eu},
            {"buchung", Role::date, eu},
            {"belegdatum", Role::date, eu},
            {"fecha", Role::date, eu},
            {"date opération", Role::date, eu},
            {"date operation", Role::date, eu},
            {"date de", Role::date, eu},
            {"value date", Role::valueDate, en},
            {"valuta", Role::valueDate, eu},
            {"valutadatum", Role::valueDate, eu},
            {"wertstellung", Role::valueDate, eu},
            {"date valeur", Role::valueDate, eu},
            {"date de valeur", Role::valueDate, eu},
            {"fecha valor", Role::valueDate, eu},
            {"f valor", Role::valueDate, eu},
            {"payee", Role::payee, en},
            {"merchant", Role::payee, en},
            {"name", Role::payee, en},
            {"partner name", Role::payee, en},
            {"counter party", Role::payee, en},
            {"counterparty", Role::payee, en},
            {"empfänger", Role::payee, eu},
            {"zahlungsempfänger", Role::payee, eu},
            {"begünstigter", Role::payee, eu},
            {"beguenstigter", Role::payee, eu},
            {"zahlungspflichtiger", Role::payee, eu},
            {"auftraggeber", Role::payee, eu},
            {"zahlungsbeteiligter", Role::payee, eu},
            {"bénéficiaire", Role::payee, eu},
            {"beneficiario", Role::payee, eu},
            {"description", Role::description, en},
            {"transaction description", Role::description, en},
            {"narrative", Role::description, en},
            {"memo", Role::description, en},
            {"payment reference", Role::description, en},
            {"reference", Role::description, en},
            {"beschreibung", Role::description, eu},
            {"verwendungszweck", Role::description, eu},
            {"concepto", Role::description, eu},
            {"libellé", Role::description, eu},
            {"libelle", Role::description, eu},
            {"descripción", Role::description, eu},
            {"descripcion", Role::description, eu},
            {"details", Role::details, en},
            {"buchungstext", Role::details, eu},
            {"amount", Role::amount, en},
            {"value", Role::amount, en},
            {"betrag", Role::amount, eu},
            {"importe", Role::amount, eu},
            {"montant", Role::amount, eu},
            {"debit", Role::debit, en},
            {"debit amount", Role::debit, en},
            {"withdrawal", Role::debit, en},
            {"withdrawals", Role::debit, en},
            {"money out", Role::debit, en},
            {"paid out", Role::debit, en},
            {"débit", Role::debit, eu},
            {"soll", Role::debit, eu},
            {"cargo", Role::debit, eu},
            {"cargos", Role::debit, eu},
            {"credit", Role::credit, en},
            {"credit amount", Role::credit, en},
            {"deposit", Role::credit, en},
            {"deposits", Role::credit, en},
            {"money in", Role::credit, en},
            {"paid in", Role::credit, en},
            {"crédit", Role::credit, eu},
            {"haben", Role::credit, eu},
            {"abono", Role::credit, eu},
            {"abonos", Role::credit, eu},
            {"balance", Role::balance, en},
            {"running balance", Role::balance, en},
            {"running bal", Role::balance, en},
            {"saldo", Role::balance, eu},
            {"solde", Role::balance, eu},
            {"kontostand", Role::balance, eu},
            {"disponible", Role::balance, eu},
            {"status", Role::status, any},
            {"state", Role::status, en},
            {"transaction status", Role::status, en},
            {"buchungsstatus", Role::status, eu},
            {"statut", Role::status, eu},
            {"estado", Role::status, eu},
            // Headers that hold a word of another role but are not that column.
            {"account name", Role::other, en},
            {"account holder", Role::other, en},
            {"card no", Role::other, en},
            {"card number", Role::other, en},
            {"original amount", Role::other, en},
            {"local amount", Role::other, en},
            {"foreign currency", Role::other, en},
            {"city state", Role::other, en},
            {"kontoname", Role::other, eu},
            {"ursprünglicher betrag", Role::other, eu},
        };
        QList<Synonym> out;
        for (const auto& [words, role, language] : rows)
            out << Synonym{QString::fromUtf8(words).split(u' '), role, language};
        return out;
    }();
    return table;
}

// The words of a header cell: lower case, split at everything but letters and digits.
QStringList headerWords(const QString& cell) {
    QStringList words;
    QString word;
    for (const QChar c : cell.toLower()) {
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) words << word;
    return words;
}

struct CellRole {
    Role role = Role::other;
    double score = 0;  // 0: no role
    Language language = Language::neutral;
};

// The role whose synonym covers most of the cell: the words of the synonym in a row,
// more of them first, then the larger share of the cell's words.
CellRole roleOf(const QString& cell) {
    const QStringList words = headerWords(cell);
    CellRole best;
    for (const Synonym& synonym : synonyms()) {
        const qsizetype length = synonym.words.size();
        // A cell without words never enters this loop, so the division by the number of words
        // below can't be by zero.
        for (qsizetype at = 0; at + length <= words.size(); ++at) {
            if (words.mid(at, length) != synonym.words) continue;
            // The share adds at most 1, so a longer synonym beats a shorter one whatever the
            // cell's length. "Transaction Date" scores 2 + 2/2 = 3 for "transaction date" and 1 +
            // 1/2 = 1.5 for "date". In the same way "Original Amount" goes to its `other` entry
            // with 3 and is kept from being the amount column.
            const double score = double(length) + double(length) / double(words.size());
            if (score > best.score) best = {synonym.role, score, synonym.language};
            // A second place in the same cell would give the same score.
            break;
        }
    }
    return best;
}

// Where the columns of interest stand in a row, as indexes into its cells. An unset index means
// the header names no such column.
struct Columns {
    std::optional<qsizetype> date, amount, debit, credit, balance, status;
    QList<qsizetype> descriptions;  // payee first, then description, then details
    Language language = Language::neutral;

    // A credit column alone is not enough: without a debit or amount column there would be no
    // payments to read.
    bool complete() const { return date && !descriptions.isEmpty() && (amount || debit); }
    int found() const { return int(bool(date)) + int(!descriptions.isEmpty()) + int(amount || debit); }
    // How many cells a row needs to reach the columns it can't do without. Call it on complete
    // columns, since it reads the date and the first description unasked. Date 0, description 2
    // and amount 3 give 4. Balance, status and the further descriptions don't count, as a row is
    // read without them.
    qsizetype needed() const {
        qsizetype last = std::max(*date, descriptions.front());
        for (const auto& column : {amount, debit, credit})
            if (column) last = std::max(last, *column);
        return last + 1;
    }
};

Columns columnsOf(const QStringList& header) {
    Columns columns;
    // One slot per role, with the index and score of its best cell. The size leans on `other`
    // being the last value of Role.
    std::array<std::optional<std::pair<qsizetype, double>>, size_t(Role::other) + 1> best;
    QList<std::pair<int, qsizetype>> descriptions;
    int european = 0, english = 0;
    for (qsizetype i = 0; i < header.size(); ++i) {
        QString cell = header[i];
        if (cell.startsWith(QChar(0xFEFF))) cell.remove(0, 1);
        const CellRole role = roleOf(cell);
        if (role.score == 0 || role.role == Role::other) continue;
        european += role.language == Language::european;
        english += role.language == Language::english;
        auto& slot = best[size_t(role.role)];
        // The better match wins and a tie stays with the column further left: "Amount" (score 2)
        // is taken over "Amount EUR" (1.5) wherever they stand.
        if (!slot || role.score > slot->second) slot = std::pair(i, role.score);
        // All description columns are kept, not just the best, because a row may leave its payee
        // empty and fill another.
        if (role.role == Role::payee || role.role == Role::description || role.role == Role::details)
            descriptions << std::pair(int(role.role), i);
    }
    const auto column = [&](Role role) -> std::optional<qsizetype> {
        if (const auto& slot = best[size_t(role)]) return slot->first;
        return std::nullopt;
    };
    columns.date = column(Role::date);
    // The value date stands in when no booking date is named; with both, the booking date is used.
    if (!columns.date) columns.date = column(Role::valueDate);
    columns.amount = column(Role::amount);
    columns.debit = column(Role::debit);
    columns.credit = column(Role::credit);
    columns.balance = column(Role::balance);
    columns.status = column(Role::status);
    // Pairs sort by role and then by position, so this leans on payee, description and details
    // standing in that order in Role.
    std::stable_sort(descriptions.begin(), descriptions.end());
    for (const auto& [tier, index] : descriptions) columns.descriptions << index;
    // European needs more votes than English; a tie goes to English. The choice weighs in later on
    // the date order, the decimal mark and the sign of amounts, so a new synonym with a language
    // can change how a whole file is read.
    columns.language = european > english ? Language::european : english > 0 ? Language::english : Language::neutral;
    return columns;
}

// A status cell saying the row is not booked yet: pending, authorised, reserved.
bool isPendingStatus(const QString& cell) {
    // The trimmed cell must equal one of these in full, whatever its case: " PENDING " counts,
    // "Pending review" does not.
    static const QStringList words{
        QStringLiteral("pending"),    QStringLiteral("pend"),       QStringLiteral("authorized"),
        QStringLiteral("authorised"), QStringLiteral("reserved"),   QStringLiteral("vorgemerkt"),
        QStringLiteral("ausstehend"), QStringLiteral("vormerkung"), QStringLiteral("en attente"),
        QStringLiteral("en cours"),   QStringLiteral("à venir"),    QStringLiteral("pendiente"),
        QStringLiteral("retenido"),   QStringLiteral("not posted"), QStringLiteral("unposted"),
    };
    return words.contains(cell.trimmed().toLower());
}

// Needs columns with at least one of the three missing, since the last name is taken from the list
// without asking. `findHeader` returns bare columns just when no row was complete, which ensures
// it. With the date and amount missing the text reads "Couldn't find date and amount columns."
QString missingColumnsText(const Columns& columns) {
    QStringList missing;
    if (!columns.date) missing << QStringLiteral("date");
    if (columns.descriptions.isEmpty()) missing << QStringLiteral("description");
    if (!columns.amount && !columns.debit) missing << QStringLiteral("amount");
    const QString tail = QStringLiteral(" Export a CSV from your bank or card app.");
    if (missing.size() == 1) return QStringLiteral("Couldn't find the %1 column.").arg(missing[0]) + tail;
    const QString last = missing.takeLast();
    return QStringLiteral("Couldn't find %1 and %2 columns.").arg(missing.join(QStringLiteral(", ")), last) + tail;
}

// ---- dates --------------------------------------------------------------------------------

enum class DateForm { yearFirst, numeric, named };

// A date cell taken apart; numeric dates keep both orders open.
struct DateCell {
    // `first` and `second` are not checked against the calendar here; `dayOf` does that once the
    // order is known. An offset comes with a time, which `dateTimeOf` relies on.
    DateForm form = DateForm::yearFirst;
    int year = 0;
    int first = 0, second = 0;  // year first and named: month and day; numeric: as written
    QChar separator;
    std::optional<QTime> time;
    std::optional<int> offsetSeconds;
};

// Takes the short and the full English names and "sept", in any case. 0 means the word is no
// month, and callers must test for it before they use the number.
int monthOfName(const QString& name) {
    static const QStringList names{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                   QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                   QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    static const QStringList full{QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
                                  QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
                                  QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
                                  QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    const QString lower = name.toLower();
    if (const qsizetype at = names.indexOf(lower); at >= 0) return int(at) + 1;
    if (const qsizetype at = full.indexOf(lower); at >= 0) return int(at) + 1;
    return lower == u"sept" ? 9 : 0;
}

// A two-digit year in the century that puts it at most 20 years ahead.
int fullYear(int year, qsizetype digits) {
    // The number of digits as written tells "26" from a full year. With 2026 as the current year
    // the limit is 2046, so "46" gives 2046 and "47" gives 1947.
    if (digits != 2) return year;
    const int limit = QDate::currentDate().year() + 20;
    return 2000 + year <= limit ? 2000 + year : 1900 + year;
}

// `hour` is the group of the hour; minutes and seconds must be the next two. There are three
// answers: nothing when no time is written, a valid time, or an invalid QTime for one that can't
// exist, such as 25:10. Callers refuse the cell on the last, so that a bad time isn't taken for
// midnight.
std::optional<QTime> timeOf(const QRegularExpressionMatch& match, int hour) {
    if (match.capturedLength(hour) == 0) return std::nullopt;
    const QTime time(match.captured(hour).toInt(), match.captured(hour + 1).toInt(),
                     match.capturedLength(hour + 2) ? match.captured(hour + 2).toInt() : 0);
    return time.isValid() ? std::optional(time) : std::optional(QTime());
}

// Digits, and no word but a month's name: a date, even one that does not read ("Total",
// "Balance on 30/09/2026" are not).
bool meantAsDate(const QString& text) {
    if (!hasDigit(text)) return false;
    // Words start at two letters, so the lone T and Z of a timestamp such as 2026-09-30T10:15:00Z
    // don't speak against a date.
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"), QRegularExpression::UseUnicodePropertiesOption);
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured(0).toLower();
        if (monthOfName(found) == 0 && found != u"st" && found != u"nd" && found != u"rd" && found != u"th")
            return false;
    }
    return true;
}

// Takes a cell apart by its shape, trying four anchored patterns in turn. Something that merely
// has the shape gets through: 31/02/2026 gives parts here and fails in `dayOf`. Text before or
// after the date makes the cell no date at all.
std::optional<DateCell> dateCell(const QString& text) {
    // The back reference asks for the same separator twice, so 2026-09/30 doesn't match. A
    // fraction of a second is accepted and dropped.
    static const QRegularExpression yearFirst(QStringLiteral(
        "^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d+)?)?)?\\s*"
        "(Z|[+-]\\d{2}:?\\d{2})?$"));
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression dayName(
        QStringLiteral("^(\\d{1,2})(?:st|nd|rd|th)?[ -]([a-z]{3,9})\\.?,?[ -](\\d{4}|\\d{2})$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression monthName(
        QStringLiteral("^([a-z]{3,9})\\.? (\\d{1,2})(?:st|nd|rd|th)?,? (\\d{4})$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString cell = text.trimmed();
    DateCell out;
    if (const auto m = yearFirst.match(cell); m.hasMatch()) {
        out.form = DateForm::yearFirst;
        out.year = m.captured(1).toInt();
        out.first = m.captured(3).toInt();
        out.second = m.captured(4).toInt();
        out.time = timeOf(m, 5);
        if (out.time && !out.time->isValid()) return std::nullopt;
        if (const QString zone = m.captured(8); !zone.isEmpty()) {
            // The pattern lets a zone follow a bare date. It is refused here because an offset
            // means nothing without a time, and `dateTimeOf` reads the time unasked when there is
            // an offset.
            if (!out.time) return std::nullopt;
            if (zone == u"Z") {
                out.offsetSeconds = 0;
            } else {
                // Without sign and colon "-05:30" and "-0530" are both "0530", which gives (5 * 60
                // + 30) * 60 = 19800 seconds and, with the sign, -19800.
                const QString digits = QString(zone.mid(1)).remove(u':');
                const int seconds = (digits.left(2).toInt() * 60 + digits.mid(2).toInt()) * 60;
                out.offsetSeconds = zone[0] == u'-' ? -seconds : seconds;
            }
        }
        return out;
    }
    if (const auto m = numeric.match(cell); m.hasMatch()) {
        out.form = DateForm::numeric;
        out.first = m.captured(1).toInt();
        out.second = m.captured(3).toInt();
        out.separator = m.captured(2)[0];
        // The written length goes along, since the number alone no longer shows how many digits
        // the year had.
        out.year = fullYear(m.captured(4).toInt(), m.capturedLength(4));
        out.time = timeOf(m, 5);
        if (out.time && !out.time->isValid()) return std::nullopt;
        return out;
    }
    if (const auto m = dayName.match(cell); m.hasMatch()) {
        out.form = DateForm::named;
        out.first = monthOfName(m.captured(2));
        out.second = m.captured(1).toInt();
        out.year = fullYear(m.captured(3).toInt(), m.capturedLength(3));
        // The pattern takes any word of three to nine letters, so "12 abc 2026" gets this far and
        // is turned away here.
        if (out.first == 0) return std::nullopt;
        return out;
    }
    if (const auto m = monthName.match(cell); m.hasMatch()) {
        out.form = DateForm::named;
        out.first = monthOfName(m.captured(1));
        out.second = m.captured(2).toInt();
        out.year = m.captured(3).toInt();
        if (out.first == 0) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

// Numeric dates alone depend on the order. 03/04/2026 is 3 April day first and 4 March otherwise;
// 13/04/2026 read month first would need a month 13 and gives nothing.
std::optional<QDate> dayOf(const DateCell& cell, bool dayFirst) {
    const bool swap = cell.form == DateForm::numeric && dayFirst;
    const QDate day(cell.year, swap ? cell.second : cell.first, swap ? cell.first : cell.second);
    return day.isValid() ? std::optional(day) : std::nullopt;
}

// A time with an offset is a fixed instant and is held in UTC, so its day can change: 23:30 on 30
// September at -05:00 becomes 04:30 on 1 October. Without an offset the calendar helper gets the
// day as written, at midnight when the cell has no time.
std::optional<QDateTime> dateTimeOf(const DateCell& cell, bool dayFirst) {
    const std::optional<QDate> day = dayOf(cell, dayFirst);
    if (!day) return std::nullopt;
    QDateTime at;
    if (cell.offsetSeconds)
        at = QDateTime(*day, *cell.time, QTimeZone(*cell.offsetSeconds)).toUTC();
    else
        at = ts::Calendar::dateAt(*day, cell.time.value_or(QTime(0, 0)));
    return at.isValid() ? std::optional(at) : std::nullopt;
}

// Compares where day and month stand in the short format: "M/d/yy" is month first, "dd.MM.yy" day
// first. A format that lacks either counts as day first.
bool localeIsDayFirst(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd'), month = format.indexOf(u'M');
    return day < 0 || month < 0 || day < month;
}

struct DateOrder {
    bool dayFirst = true;
    QString notice;  // set when the file leaves the order open
};

// The order of numeric day and month: from dates that only read one way (in the date
// column or anywhere else in the file); when there are none, from the rows' dates
// (read the wrong way they spread over the year), the file's language, or the locale.
DateOrder dateOrder(const QList<DateCell>& cells, const QList<QStringList>& table, bool european,
                    const QLocale& locale) {
    QList<DateCell> numeric;
    for (const DateCell& cell : cells)
        if (cell.form == DateForm::numeric) numeric << cell;
    // With no numeric date the order changes nothing, as `dayOf` ignores it for the other forms,
    // and no notice is due.
    if (numeric.isEmpty()) return {};
    const auto votes = [](const DateCell& cell, int& dayFirst, int& monthFirst) {
        // A number past 12 can't be a month: 30/09 votes for day first, 09/30 for month first.
        // 05/06 and 30/31 cast no vote.
        if (cell.first > 12 && cell.second <= 12) ++dayFirst;
        if (cell.second > 12 && cell.first <= 12) ++monthFirst;
    };
    int dayFirst = 0, monthFirst = 0;
    for (const DateCell& cell : numeric) votes(cell, dayFirst, monthFirst);
    if (dayFirst == 0 && monthFirst == 0) {
        // Other dates of the file: a period in the preamble, a value date column.
        static const QRegularExpression other(
            QStringLiteral("(?<!\\d)(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{4}|\\d{2})(?!\\d)"));
        // Dates written with another separator cast no vote: when the rows read 03/04/2026, a
        // 30.09.2026 in the preamble is passed over.
        const QChar separator = numeric.front().separator;
        for (const QStringList& row : table)
            for (const QString& text : row)
                for (auto it = other.globalMatch(text); it.hasNext();) {
                    const auto m = it.next();
                    if (m.captured(2)[0] != separator) continue;
                    DateCell cell;
                    cell.first = m.captured(1).toInt();
                    cell.second = m.captured(3).toInt();
                    votes(cell, dayFirst, monthFirst);
                }
    }
    // A majority settles it without a notice. Dates that read just the other way then fail in
    // `parse` and count as unreadable rows. Equal counts, zero or not, go on to the hints below.
    if (dayFirst != monthFirst) return {dayFirst > monthFirst, {}};
    // Nothing in the file settles it. Dotted dates are day first wherever they are used.
    if (std::all_of(numeric.begin(), numeric.end(), [](const DateCell& c) { return c.separator == u'.'; }))
        return {true, {}};
    // The days between the earliest and the latest date in one order. Dates that read in one order
    // alone are left out, so that both orders are measured over the same rows.
    const auto span = [&](bool first) {
        std::optional<QDate> low, high;
        for (const DateCell& cell : numeric) {
            const auto day = dayOf(cell, first);
            if (!day || !dayOf(cell, !first)) continue;
            low = low ? std::min(*low, *day) : *day;
            high = high ? std::max(*high, *day) : *day;
        }
        return low ? low->daysTo(*high) : 0;
    };
    // Statements list their rows in date order, one way or the other.
    const auto inOrder = [&](bool first) {
        bool up = true, down = true;
        // Counts changes of day; rows of the same day neither add a step nor break the order.
        int steps = 0;
        std::optional<QDate> previous;
        for (const DateCell& cell : numeric) {
            const auto day = dayOf(cell, first);
            if (!day || !dayOf(cell, !first)) continue;
            if (previous && *day != *previous) {
                ++steps;
                up = up && *day > *previous;
                down = down && *day < *previous;
            }
            previous = day;
        }
        // A single step fits some direction in any order, so two are needed. 11/01, 12/01 and
        // 01/02/2026 rise when read day first (11 January, 12 January, 1 February) but turn back
        // month first (1 November, 1 December, 2 January), which decides for day first.
        return steps >= 2 && (up || down);
    };
    const bool dayFirstInOrder = inOrder(true), monthFirstInOrder = inOrder(false);
    // Used when the row order can't tell the two apart. 01/09, 05/09 and 12/09/2026 rise both
    // ways, but span 11 days read day first and 334 month first, from 9 January to 9 December. As
    // 334 is past 92 and 11 * 2 is less than 334, day first is taken.
    const qint64 daySpan = span(true), monthSpan = span(false);
    bool order;
    QString reason;
    if (dayFirstInOrder != monthFirstInOrder) {
        order = dayFirstInOrder;
        reason = QStringLiteral("as the rows' dates suggest");
    } else if (std::max(daySpan, monthSpan) > 92 && (daySpan * 2 < monthSpan || monthSpan * 2 < daySpan)) {
        // Read the wrong way, a few weeks of rows spread over many months.
        order = daySpan < monthSpan;
        reason = QStringLiteral("as the rows' dates suggest");
    } else if (european) {
        order = true;
        reason = QStringLiteral("as the file's language suggests");
    } else {
        order = localeIsDayFirst(locale);
        reason = QStringLiteral("as your region's date format suggests");
    }
    const QString taken = order ? QStringLiteral("day/month/year") : QStringLiteral("month/day/year");
    // The counts are equal at this point, so one above zero means both are, and the notice must
    // not claim that no day is past 12.
    if (dayFirst > 0)
        return {order, QStringLiteral("As many dates read only as day/month/year as read only as month/day/year, so "
                                      "dates were read as %1, %2.")
                           .arg(taken, reason)};
    return {order, QStringLiteral("No day in the file is past 12, so dates were read as %1, %2.").arg(taken, reason)};
}

// ---- amounts ------------------------------------------------------------------------------

enum class Suffix { none, debit, credit };

// An amount cell without a "DR" or "CR" after the number.
QString withoutSuffix(const QString& cell, Suffix* suffix) {
    // A digit must stand before the mark, so letters at the end of plain words are not taken for
    // one.
    static const QRegularExpression marked(QStringLiteral("\\d\\s*(CR|DR)\\.?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = marked.match(cell);
    if (!m.hasMatch()) {
        *suffix = Suffix::none;
        return cell;
    }
    *suffix = m.captured(1).toUpper() == u"DR" ? Suffix::debit : Suffix::credit;
    // Cuts at the mark itself: "12.50 CR" gives "12.50 " with its space, and the suffix credit.
    return cell.left(m.capturedStart(1));
}

// `many` holds a %1 for the count; `one` is used as it stands.
QString countText(qsizetype count, const char* one, const char* many) {
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(count);
}

// A row read, with its running balance if the file has one.
struct Read {
    StatementTransaction transaction;
    std::optional<double> balance;
};

// Whether payments are below zero (`true`) or above in a signed amount column, as the
// running balance shows: nothing when there is none or it does not agree with itself.

std::optional<bool> signFromBalance(const QList<Read>& rows) {
    // Works on the amounts as written, in file order, so it must run before any sign is turned. A
    // balance going from 100 to 88 changes by -12: a later row with -12 shows payments below zero,
    // one with 12 shows them above. Newest first, 88 stands before 100, and the upper row's amount
    // is compared with the change turned round.
    int paymentsNegative = 0, paymentsPositive = 0;
    // Half a cent of slack, because differences of balances held as doubles are seldom exact.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.005; };
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const Read &before = rows[i - 1], &after = rows[i];
        if (!before.balance || !after.balance) continue;
        const double change = *after.balance - *before.balance;
        // Two rows of the same day fit both directions, so both are tried.
        const bool forward = after.transaction.date >= before.transaction.date;
        const bool backward = after.transaction.date <= before.transaction.date;
        // Oldest first, the later row's amount made the change; newest first, the earlier's.
        if (forward && near(change, after.transaction.amount)) ++paymentsNegative;
        if (forward && near(change, -after.transaction.amount)) ++paymentsPositive;
        if (backward && near(-change, before.transaction.amount)) ++paymentsNegative;
        if (backward && near(-change, -before.transaction.amount)) ++paymentsPositive;
    }
    // One pair that agrees is enough, but a single one for the other side makes the balance no
    // witness at all.
    if (paymentsNegative > 0 && paymentsPositive == 0) return true;
    if (paymentsPositive > 0 && paymentsNegative == 0) return false;
    return std::nullopt;
}

// `end` is where the next record starts, past the line break. It lies beyond the start for any
// start inside the text, which is what makes the loops in `rows` finish.
struct SplitRecord {
    QStringList cells;
    qsizetype end = 0;
    bool spansLines = false;
    bool unterminated = false;
    // A quoted cell over several lines that holds a line of a row's shape, or whose
    // closing quote runs into more text: more likely two quote marks of the text.
    bool suspect = false;
    bool endedByBreak = false;
};

// One record from `pos`, as Python's csv module reads it; `literal` takes quotes as
// written. `usual` is the usual number of cells, 0 when not known yet.
SplitRecord readRecord(const QString& text, qsizetype pos, QChar separator, bool literal, qsizetype usual = 0) {
    SplitRecord record;
    QString cell;
    bool quoted = false, cellStart = true, cellSpans = false;
    // -1 means still on the cell's first line, where separators are ordinary text and aren't
    // counted.
    qsizetype lineSeparators = -1;  // inside a quoted cell, on its current inner line
    for (qsizetype i = pos; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    // Two quote marks in a quoted cell stand for one, so the second is skipped and
                    // the cell stays open.
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar(u'\n');
                    // A cell closed on its own line may run into more text without suspicion; the
                    // text is added to it. The end of the text counts as a line break.
                    if (cellSpans && next != separator && next != u'\n' && next != u'\r') record.suspect = true;
                }
            } else {
                if (c == u'\n' || c == u'\r') {
                    record.spansLines = cellSpans = true;
                    lineSeparators = 0;
                } else if (c == separator && lineSeparators >= 0 && usual > 1 && ++lineSeparators >= usual - 1) {
                    // With `usual` at 4, the third separator on one inner line is enough: that
                    // line by itself has the four cells of a row. The count starts anew at each
                    // inner break, so commas spread over a long note don't add up.
                    record.suspect = true;
                }
                cell += c;
            }
        } else if (c == u'"' && cellStart && !literal) {
            // A quote opens a cell just at its start. In 5" pipe the mark is text and stays in the
            // cell.
            quoted = true;
            cellStart = false;
            cellSpans = false;
            lineSeparators = -1;
        } else if (c == separator) {
            record.cells << cell;
            cell.clear();
            cellStart = true;
        } else if (c == u'\n' || c == u'\r') {
            // An empty line is a row without cells.
            if (!(record.cells.isEmpty() && cell.isEmpty() && cellStart)) record.cells << cell;
            // CR and LF together are one break; taken singly, the LF would make an extra empty
            // row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            record.end = i + 1;
            record.endedByBreak = true;
            return record;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    record.unterminated = quoted;
    // The last cell is kept even when empty, so a text ending in "a," gives two cells.
    record.cells << cell;
    record.end = text.size();
    return record;
}

}  // namespace

// A detail takes the place of the kind's standard text; the kind is kept either way.
ImportError::ImportError(Kind kind, const QString& detail)
    : ts::UserFacingError(detail.isEmpty() ? errorText(kind) : detail), m_kind(kind) {}

// Splits the text in two passes, as a quote mark that was never meant to open a cell can swallow
// many rows. The first pass finds the usual number of cells, the second uses it to spot such
// quotes and reads their line again as written. Gives nothing for text with a NUL or more than
// `maxRows` records.
std::optional<Rows> rows(const QString& text, QChar separator) {
    if (text.contains(QChar(u'\0'))) return std::nullopt;
    // The usual number of cells.
    QHash<qsizetype, qsizetype> counts;
    for (qsizetype pos = 0, seen = 0; pos < text.size() && seen <= maxRows; ++seen) {
        const SplitRecord record = readRecord(text, pos, separator, false);
        // Empty lines and a record left open by a quote say nothing about the shape of a row.
        if (!record.unterminated && !record.cells.isEmpty()) ++counts[record.cells.size()];
        pos = record.end;
    }
    qsizetype usual = 0;
    // `usual` starts at 0, which has no count, so the first size seen replaces it.
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(usual)) usual = it.key();

    Rows out;
    for (qsizetype pos = 0; pos < text.size();) {
        SplitRecord record = readRecord(text, pos, separator, false, usual);
        // A quote that never closes, a suspect quoted cell, or one over several lines in a
        // record of the wrong shape where its own line has the right one: a quote mark of
        // the text, and the row is its line.
        if (record.unterminated || record.suspect || (record.spansLines && record.cells.size() != usual)) {
            // Reads again from the same start with quotes as plain text, so this record ends at
            // the first line break.
            SplitRecord line = readRecord(text, pos, separator, true);
            if (record.unterminated || record.suspect || line.cells.size() == usual) {
                // The index of the row about to be added, so this must come before the row joins
                // `out.cells`.
                out.unpairedQuotes << out.cells.size();
                // Taking the line's end as well moves the next read back to the following line,
                // and the rows the quote had swallowed are read on their own.
                record = line;
            }
        }
        out.cells << record.cells;
        if (out.cells.size() > maxRows) return std::nullopt;
        // Overwritten for each record, so the last one's answer stands.
        out.endsInsideRow = !record.endedByBreak;
        pos = record.end;
    }
    return out;
}

// A byte order mark decides for UTF-16; other data is tried as UTF-8 and, if that fails, read as
// Windows-1252. Plain Latin text in UTF-16 without its mark comes out as UTF-8 full of NUL
// characters, which `parse` then refuses as damaged.
std::optional<QString> decode(const QByteArray& data) {
    const bool little = data.startsWith("\xFF\xFE"), big = data.startsWith("\xFE\xFF");
    if (little || big) {
        // UTF-16 comes in pairs of bytes, so an odd size means that one is missing.
        if (data.size() % 2 != 0) return std::nullopt;
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        QString text = utf16(QByteArrayView(data).sliced(2));
        // The decoder lets a surrogate without its pair through.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return std::nullopt;
        }
        if (utf16.hasError()) return std::nullopt;
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder does its work when its result is turned into a QString, so `hasError` tells
    // something just after this line.
    QString text = utf8(data);
    if (utf8.hasError()) text = ts::fromWindows1252(data);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// Gives nothing for a cell of another shape and for a day that doesn't exist in the given order.
std::optional<QDateTime> date(const QString& cell, bool dayFirst) {
    const std::optional<DateCell> parts = dateCell(cell);
    if (!parts) return std::nullopt;
    return dateTimeOf(*parts, dayFirst);
}

// Hands on the value alone. `parse` needs to know whether a reading was ambiguous and so calls
// `ts::readAmount` itself.
std::optional<double> amount(const QString& cell, ts::DecimalMark mark) {
    const std::optional<ts::AmountReading> reading = ts::readAmount(cell, mark);
    if (!reading) return std::nullopt;
    return reading->value;
}

namespace {

struct Header {
    qsizetype row = -1;
    Columns columns;
};

// The first row that names the date, description and amount columns and is followed by
// a row with a date in its date column; the row naming the most of them when none does.
std::variant<Header, Columns> findHeader(const QList<QStringList>& table) {
    std::optional<Header> unconfirmed;
    Columns mostFound;
    // A header further down than the first 200 rows isn't looked for.
    const qsizetype limit = std::min<qsizetype>(table.size(), 200);
    for (qsizetype r = 0; r < limit; ++r) {
        const Columns columns = columnsOf(table[r]);
        // Kept for the error text: when no row is complete, the row that names the most tells the
        // user what is missing. A tie stays with the earlier row.
        if (columns.found() > mostFound.found()) mostFound = columns;
        if (!columns.complete()) continue;
        // Looks at up to 11 rows below, which leaves room for blank lines or a subtitle between
        // the header and the first transaction.
        for (qsizetype next = r + 1; next < std::min(table.size(), r + 12); ++next) {
            if (*columns.date < table[next].size() && dateCell(table[next][*columns.date])) return Header{r, columns};
        }
        // The first complete row without a date below it is held back while the search goes on, so
        // a sentence in the preamble that names the columns doesn't win over the real header. It
        // still serves for a file whose dates can't be read.
        if (!unconfirmed) unconfirmed = Header{r, columns};
    }
    if (unconfirmed) return *unconfirmed;
    return mostFound;
}

QChar separatorOf(const QString& text) {
    // The separator whose rows hold a header, the one naming more columns first.
    QString sample = text.left(65536);
    // Drops the half row at the end of the sample. A sample without a line feed becomes empty, and
    // the count of separators further down decides.
    if (sample.size() < text.size()) sample.truncate(std::max<qsizetype>(sample.lastIndexOf(u'\n'), 0));
    const std::array<QChar, 3> candidates{u';', u'\t', u','};
    std::optional<QChar> chosen;
    qsizetype bestColumns = 0;
    for (const QChar candidate : candidates) {
        const auto split = rows(sample, candidate);
        if (!split) continue;
        const auto header = findHeader(split->cells);
        if (const Header* found = std::get_if<Header>(&header)) {
            const Columns& c = found->columns;
            // The 1 is the date, which a found header has. "Date;Description;Amount;Balance" gives
            // 4 with the semicolon; with the comma it is a single cell, which can hold one role
            // and so is no header. A tie stays with the earlier candidate: semicolon, tab, comma.
            const qsizetype named = qsizetype(c.descriptions.size()) + 1 + bool(c.amount) + bool(c.debit) +
                                    bool(c.credit) + bool(c.balance);
            if (named > bestColumns) bestColumns = named, chosen = candidate;
        }
    }
    if (chosen) return *chosen;
    // No header: the separator most frequent at the start.
    const QStringView start = QStringView(text).left(2000);
    // Also the answer when none of the three occurs.
    QChar separator = u';';
    qsizetype best = 0;
    for (const QChar candidate : candidates) {
        const qsizetype count = start.count(candidate);
        if (count > best) best = count, separator = candidate;
    }
    return separator;
}

}  // namespace

// Throws ImportError when the file as a whole can't be used; lesser trouble ends up in
// `unreadableRows` and the notices. Steps depend on each other: the columns give the language, and
// the language is a hint for the date order, the decimal mark and the sign.
StatementImport parse(const QString& input, const QLocale& locale) {
    const QString text = input.startsWith(QChar(0xFEFF)) ? input.mid(1) : input;
    if (text.contains(QChar(u'\0'))) throw ImportError(ImportError::Kind::damaged);
    const std::optional<Rows> split = rows(text, separatorOf(text));
    if (!split) throw ImportError(ImportError::Kind::damaged);
    const QList<QStringList>& table = split->cells;
    const auto isBlank = [](const QStringList& row) {
        return std::all_of(row.begin(), row.end(), [](const QString& cell) { return cell.trimmed().isEmpty(); });
    };
    // A header and one row are the least a statement can have. A row without cells counts as
    // blank.
    if (std::count_if(table.begin(), table.end(), [&](const QStringList& row) { return !isBlank(row); }) < 2)
        throw ImportError(ImportError::Kind::noRows);

    const auto found = findHeader(table);
    if (const Columns* missing = std::get_if<Columns>(&found))
        throw ImportError(ImportError::Kind::noColumns, missingColumnsText(*missing));
    const Header header = std::get<Header>(found);
    const Columns& columns = header.columns;
    const bool european = columns.language == Language::european;

    // Nothing means the column isn't named or the row is too short, which the checks below keep
    // apart from a cell that is there but empty.
    const auto cellAt = [](const QStringList& row, std::optional<qsizetype> index) -> std::optional<QString> {
        if (!index || *index >= row.size()) return std::nullopt;
        return row[*index];
    };

    // A file that stops inside a row was cut.
    if (split->endsInsideRow) {
        // A missing line break at the end is no proof by itself, as many files end that way. With
        // date, description and amount in the first three columns, a last line "30/09/2026,Cof"
        // has two of three cells and counts as cut. A closing "Total" is let through, because its
        // date cell has no digit.
        const qsizetype last = table.size() - 1;
        const QStringList& row = table[last];
        const bool unpaired = split->unpairedQuotes.contains(last);
        const auto dateText = cellAt(row, columns.date);
        if (last > header.row && !isBlank(row) &&
            (unpaired || (row.size() < columns.needed() && (!dateText || hasDigit(*dateText)))))
            throw ImportError(ImportError::Kind::cut);
    }

    // The whole file's dates and amounts first: they settle the order and the marks.
    QList<DateCell> dates;
    // Balances are gathered too, since they can show the decimal mark when the amounts don't.
    QList<ts::AmountReading> marks;
    for (qsizetype r = header.row + 1; r < table.size(); ++r) {
        const QStringList& row = table[r];
        if (const auto cell = cellAt(row, columns.date))
            if (const auto parts = dateCell(*cell)) dates << *parts;
        for (const auto& column : {columns.amount, columns.debit, columns.credit, columns.balance})
            if (const auto cell = cellAt(row, column)) {
                Suffix suffix;
                if (const auto reading = ts::readAmount(withoutSuffix(*cell, &suffix))) marks << *reading;
            }
    }
    StatementImport out;
    const DateOrder order = dateOrder(dates, table, european, locale);
    ts::DecimalMark decimal = ts::decimalMarkShown(marks);
    QString markReason;
    if (decimal == ts::DecimalMark::unknown) {
        // Reached when no amount in the file shows its mark. The reason is set just here, and the
        // notice at the end uses that to tell a guess from a mark the file showed.
        decimal = european ? ts::DecimalMark::comma : ts::decimalMarkOf(locale);
        markReason = european ? QStringLiteral("as the file's language suggests")
                              : QStringLiteral("as your region's number format suggests");
    }
    const auto money = [&](const std::optional<QString>& cell, Suffix* suffix) -> std::optional<ts::AmountReading> {
        *suffix = Suffix::none;
        if (!cell) return std::nullopt;
        return ts::readAmount(withoutSuffix(*cell, suffix), decimal);
    };

    QList<Read> read;
    // Runs in step with `read`, entry by entry; a row must be added to both or to neither.
    QList<Suffix> suffixes;
    QString ambiguousExample;  // a cell whose lone mark could group or be decimal
    double ambiguousValue = 0;
    int unreadable = 0, unpairedRead = 0, pendingRows = 0;
    for (qsizetype r = header.row + 1; r < table.size(); ++r) {
        const QStringList& row = table[r];
        if (isBlank(row)) continue;
        // Summaries, section titles and repeated headers have no date in the date column.
        const auto dateText = cellAt(row, columns.date);
        // Such rows are passed over without being counted, unlike a cell that was meant as a date
        // and fails below.
        if (!dateText || !meantAsDate(*dateText)) continue;
        const auto parts = dateCell(*dateText);
        const auto day = parts ? dateTimeOf(*parts, order.dayFirst) : std::nullopt;
        // A date such as 31/02/2026 ends here: the row looked like a transaction, so the user is
        // told that it was left out.
        if (!day) {
            ++unreadable;
            continue;
        }
        const auto debitCell = cellAt(row, columns.debit), creditCell = cellAt(row, columns.credit),
                   amountCell = cellAt(row, columns.amount);
        const auto descriptionCell = cellAt(row, columns.descriptions.front());
        // The row stops before its amount or its description. A missing credit cell alone is no
        // reason to leave it out.
        if ((!debitCell && !amountCell) || !descriptionCell) {
            ++unreadable;
            continue;
        }
        Suffix debitSuffix, creditSuffix, amountSuffix;
        // Text and reading stay together, because the test below must tell an empty cell from a
        // number that didn't read.
        const std::array<std::pair<std::optional<QString>, std::optional<ts::AmountReading>>, 3> cells{
            std::pair(debitCell, money(debitCell, &debitSuffix)),
            std::pair(creditCell, money(creditCell, &creditSuffix)),
            std::pair(amountCell, money(amountCell, &amountSuffix))};
        const auto& [debit, credit, plain] = std::tie(cells[0].second, cells[1].second, cells[2].second);
        std::optional<double> value;
        Suffix suffix = Suffix::none;
        if (debit && debit->value != 0) {
            // The column gives the direction and the written sign is ignored: 12.50 and -12.50
            // under debit are both 12.50 out. A zero is passed over, so 0.00 under debit with
            // 25.00 under credit gives -25.
            value = std::abs(debit->value);
        } else if (credit && credit->value != 0) {
            value = -std::abs(credit->value);
        } else if (plain) {
            // Keeps the sign as written for now; without a debit column it is settled after the
            // loop, when all rows are known.
            value = plain->value;
            suffix = amountSuffix;
        }
        if (!value) {
            // Nothing written (a balance line, or zero in both columns) is no transaction;
            // a number that does not read is a row left out.
            if (std::any_of(cells.begin(), cells.end(),
                            [](const auto& c) { return c.first && hasDigit(*c.first) && !c.second; }))
                ++unreadable;
            continue;
        }
        for (const auto& [cell, reading] : cells)
            if (reading && reading->ambiguous && ambiguousExample.isEmpty()) {
                ambiguousExample = cell->trimmed();
                ambiguousValue = reading->value;
            }
        QString description;
        // Takes the first column with text, payee before description before details. The
        // description stays empty when none has any.
        for (const qsizetype column : columns.descriptions)
            if (const auto cell = cellAt(row, column); cell && !cell->trimmed().isEmpty()) {
                description = cell->trimmed();
                break;
            }
        // A balance that doesn't read costs the row nothing; `signFromBalance` passes over pairs
        // without both balances.
        std::optional<double> balance;
        if (const auto cell = cellAt(row, columns.balance))
            if (const auto reading = ts::readAmount(*cell, decimal)) balance = reading->value;
        unpairedRead += split->unpairedQuotes.contains(r);
        const auto status = cellAt(row, columns.status);
        const bool pending = status && isPendingStatus(*status);
        pendingRows += pending;
        read << Read{{*day, description, *value, pending}, balance};
        suffixes << suffix;
    }
    if (read.isEmpty()) {
        // Rows that failed get a text of their own, so that a full statement in an unknown format
        // isn't called empty.
        if (unreadable > 0)
            throw ImportError(ImportError::Kind::noRows,
                              QStringLiteral("None of the rows could be read: their dates or amounts are written in a "
                                             "way this app doesn't read."));
        throw ImportError(ImportError::Kind::noRows);
    }

    // The sign of a single amount column: from "DR" and "CR" after the amounts, else from a
    // running balance, the file's language, or most rows (and said).
    if (columns.amount && !columns.debit) {
        // One mark anywhere switches the whole file to marks. Rows without one keep their written
        // sign: 12.50 next to "25.00 CR" gives 12.50 and -25.
        const bool marked = std::any_of(suffixes.begin(), suffixes.end(), [](Suffix s) { return s != Suffix::none; });
        if (marked) {
            for (qsizetype i = 0; i < read.size(); ++i) {
                double& amount = read[i].transaction.amount;
                if (suffixes[i] == Suffix::debit) amount = std::abs(amount);
                if (suffixes[i] == Suffix::credit) amount = -std::abs(amount);
            }
        } else {
            // The balance is asked first because it is evidence from the file itself. The language
            // is a habit, and the count of rows a guess that gets a notice.
            std::optional<bool> paymentsNegative = signFromBalance(read);
            if (!paymentsNegative && european) paymentsNegative = true;
            if (!paymentsNegative) {
                const auto negatives =
                    std::count_if(read.begin(), read.end(), [](const Read& r) { return r.transaction.amount < 0; });
                const auto positives =
                    std::count_if(read.begin(), read.end(), [](const Read& r) { return r.transaction.amount > 0; });
                // More than half must be below zero: 3 of 5 rows or 3 of 4, while 2 of 4 leave the
                // amounts as they are.
                paymentsNegative = negatives > read.size() / 2;
                out.notices << (*paymentsNegative
                                    ? QStringLiteral("Amounts below zero were read as money out, as most rows are "
                                                     "below zero.")
                                : positives * 2 > read.size()
                                    ? QStringLiteral("Amounts above zero were read as money out, as most rows are "
                                                     "above zero.")
                                    : QStringLiteral("Amounts above zero were read as money out, as no more than half "
                                                     "the rows are below zero."));
            }
            // Turns all rows at once, so -12.50 paid becomes 12.50 and a refund of 8 becomes -8.
            if (*paymentsNegative)
                for (Read& r : read) r.transaction.amount = -r.transaction.amount;
        }
    }

    for (const Read& r : read) out.transactions << r.transaction;
    out.unreadableRows = unreadable;
    // Put in front of the sign notice that may already be there, so the rows left out are
    // mentioned first.
    if (unreadable > 0)
        out.notices.prepend(countText(unreadable, "1 row couldn't be read and was left out.",
                                      "%1 rows couldn't be read and were left out."));
    if (unpairedRead > 0)
        out.notices << countText(unpairedRead, "1 row has a quote mark that is never closed; it was read as written.",
                                 "%1 rows have a quote mark that is never closed; they were read as written.");
    if (pendingRows > 0)
        out.notices << countText(pendingRows,
                                 "1 row is still pending; it is shown but not counted toward recurring charges.",
                                 "%1 rows are still pending; they are shown but not counted toward recurring "
                                 "charges.");
    if (!order.notice.isEmpty()) out.notices << order.notice;
    // Said when both hold: the mark was guessed and some cell could be read either way. Fifteen
    // digits show a value such as 12.1 without the tail of its binary form.
    if (!ambiguousExample.isEmpty() && !markReason.isEmpty())
        out.notices << QStringLiteral("Amounts such as \u201c%1\u201d were read as %2, %3.")
                           .arg(ambiguousExample, QString::number(ambiguousValue, 'g', 15), markReason);
    return out;
}

// A missing path or a folder is reported as unreadable before anything is opened. All failures
// leave as ImportError, including those `parse` throws.
StatementImport importFile(const QString& path, const QLocale& locale) {
    const QFileInfo info(path);
    if (!info.isFile()) throw ImportError(ImportError::Kind::unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ImportError(ImportError::Kind::unreadable, file.errorString());
    // Read one byte past the limit: a file that grew since it was looked at is caught too.
    const QByteArray data = file.read(maxFileBytes + 1);
    if (data.size() > maxFileBytes) throw ImportError(ImportError::Kind::tooLarge);
    // A failed read can still return the bytes before the failure. Without this check the first
    // part of a statement could be imported as if it were the whole.
    if (file.error() != QFileDevice::NoError) throw ImportError(ImportError::Kind::unreadable, file.errorString());
    const std::optional<QString> text = decode(data);
    if (!text) throw ImportError(ImportError::Kind::damaged);
    return parse(*text, locale);
}

}  // namespace StatementImporter
