#include "Tessaly/Organizer/StatementImporter.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <array>
#include <cmath>

namespace StatementImporter {

namespace {

QString errorText(ImportError::Kind kind) {
    switch (kind) {
    case ImportError::Kind::noRows: return QStringLiteral("The file has no transactions.");
    case ImportError::Kind::noColumns:
        return QStringLiteral(
            "Couldn't find date, description and amount columns. Export a CSV from your bank or card app.");
    case ImportError::Kind::damaged: return QStringLiteral("The file is damaged or is not a statement in text form.");
    case ImportError::Kind::tooLarge: return QStringLiteral("That file is too large.");
    case ImportError::Kind::unreadable: return QStringLiteral("The file couldn't be read.");
    }
    return {};
}

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(begin, end - begin);
}

const QStringList dateSynonyms{QStringLiteral("transaction date"), QStringLiteral("posted date"),
                               QStringLiteral("posting date"),     QStringLiteral("date"),
                               QStringLiteral("booking date"),     QStringLiteral("datum"),
                               QStringLiteral("buchungstag"),      QStringLiteral("valuta"),
                               QStringLiteral("wertstellung"),     QStringLiteral("fecha"),
                               QStringLiteral("date de")};
const QStringList descriptionSynonyms{
    QStringLiteral("description"), QStringLiteral("merchant"),     QStringLiteral("payee"),
    QStringLiteral("name"),        QStringLiteral("details"),      QStringLiteral("narrative"),
    QStringLiteral("memo"),        QStringLiteral("beschreibung"), QStringLiteral("verwendungszweck"),
    QStringLiteral("empfänger"),   QStringLiteral("concepto"),     QStringLiteral("libellé"),
    QStringLiteral("libelle")};
const QStringList amountSynonyms{QStringLiteral("amount"), QStringLiteral("value"), QStringLiteral("betrag"),
                                 QStringLiteral("importe"), QStringLiteral("montant")};
const QStringList debitSynonyms{QStringLiteral("debit"), QStringLiteral("withdrawal"), QStringLiteral("money out"),
                                QStringLiteral("paid out")};
const QStringList creditSynonyms{QStringLiteral("credit"), QStringLiteral("deposit"), QStringLiteral("money in"),
                                 QStringLiteral("paid in")};

// The date patterns as expressions: each names which group holds which field.
struct DatePattern {
    QRegularExpression expression;
    int year, month, day;  // group numbers
    bool monthName = false;
    bool twoDigitYear = false;
    bool time = false;  // groups 4 to 6: hour, minute, second
};

DatePattern pattern(const char* text, int year, int month, int day, bool monthName = false, bool twoDigitYear = false,
                    bool time = false) {
    return {QRegularExpression(QString::fromLatin1(text), QRegularExpression::CaseInsensitiveOption),
            year,
            month,
            day,
            monthName,
            twoDigitYear,
            time};
}

std::array<DatePattern, 10> makeDatePatterns(bool dayFirst) {
    const int m = dayFirst ? 2 : 1, d = dayFirst ? 1 : 2;
    const auto named = [](const char* text, int year, int month, int day) {
        const QString months = QStringLiteral("(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)");
        return DatePattern{
            QRegularExpression(QString::fromLatin1(text).arg(months), QRegularExpression::CaseInsensitiveOption), year,
            month, day, true};
    };
    return {
        pattern("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$", 1, 2, 3),
        pattern("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$", 1, 2, 3),
        pattern("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$", 3, m, d),
        dayFirst ? pattern("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$", 3, 2, 1)
                 : pattern("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$", 3, 1, 2),
        pattern("^(\\d{1,2})-(\\d{1,2})-(\\d{4})$", 3, m, d),
        pattern("^(\\d{1,2})/(\\d{1,2})/(\\d{2})$", 3, m, d, false, true),
        named("^(\\d{1,2}) %1 (\\d{4})$", 3, 2, 1),
        named("^%1 (\\d{1,2}), (\\d{4})$", 3, 1, 2),
        named("^(\\d{1,2}) %1 (\\d{4})$", 3, 2, 1),
        pattern("^(\\d{4})-(\\d{1,2})-(\\d{1,2})T(\\d{2}):(\\d{2}):(\\d{2})$", 1, 2, 3, false, false, true),
    };
}

const std::array<DatePattern, 10>& datePatterns(bool dayFirst) {
    static const std::array<DatePattern, 10> monthFirstTable = makeDatePatterns(false);
    static const std::array<DatePattern, 10> dayFirstTable = makeDatePatterns(true);
    return dayFirst ? dayFirstTable : monthFirstTable;
}

int monthOfName(const QString& name) {
    static const QStringList names{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                   QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                   QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(names.indexOf(name.toLower())) + 1;
}

// A two-digit year in the century that puts it at most 20 years ahead.
int fullYear(int twoDigits) {
    const int limit = QDate::currentDate().year() + 20;
    const int year = 2000 + twoDigits;
    return year <= limit ? year : year - 100;
}

}  // namespace

ImportError::ImportError(Kind kind, const QString& detail)
    : ts::UserFacingError(detail.isEmpty() ? errorText(kind) : detail), m_kind(kind) {}

std::optional<QList<QStringList>> rows(const QString& input, QChar separator) {
    if (input.contains(QChar(u'\0'))) return std::nullopt;
    QString text = input;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QList<QStringList> out;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == separator) {
            row << cell;
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            row << cell;
            cell.clear();
            out << row;
            row.clear();
            if (out.size() > maxRows) return std::nullopt;
        } else {
            cell += c;
        }
    }
    // A quoted cell never closed: the text was cut.
    if (quoted) return std::nullopt;
    if (!cell.isEmpty() || !row.isEmpty()) {
        row << cell;
        out << row;
    }
    if (out.size() > maxRows) return std::nullopt;
    return out;
}

std::optional<qsizetype> column(const QStringList& synonyms, const QStringList& header) {
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header[i].isEmpty()) continue;
        for (const QString& synonym : synonyms)
            if (header[i].contains(synonym)) return i;
    }
    return std::nullopt;
}

std::optional<QDateTime> date(const QString& cell, bool dayFirst) {
    const QString text = trimSpacesAndTabs(cell);
    for (const DatePattern& rule : datePatterns(dayFirst)) {
        const auto match = rule.expression.match(text);
        if (!match.hasMatch()) continue;
        int year = match.captured(rule.year).toInt();
        if (rule.twoDigitYear) year = fullYear(year);
        const int month = rule.monthName ? monthOfName(match.captured(rule.month)) : match.captured(rule.month).toInt();
        const QDate day(year, month, match.captured(rule.day).toInt());
        if (!day.isValid()) continue;
        QDateTime at;
        if (rule.time) {
            const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
            if (!time.isValid()) continue;
            at = ts::Calendar::dateAt(day, time);
        } else {
            at = ts::Calendar::dateAt(day, 0, 0);
        }
        if (at.isValid()) return at;
    }
    return std::nullopt;
}

std::optional<double> amount(const QString& cell) {
    QString text = trimSpacesAndTabs(cell);
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    if (text.size() >= 2 && text.startsWith(u'(') && text.endsWith(u')')) {
        text = text.mid(1, text.size() - 2);
        negative = true;
    }
    if (text.endsWith(u'-')) {
        text.chop(1);
        negative = true;
    }
    QString kept;
    for (const QChar c : text)
        if (c.isNumber() || c == u',' || c == u'.' || c == u'-') kept += c;
    if (kept.startsWith(u'-')) {
        kept.remove(0, 1);
        negative = !negative;
    }
    const qsizetype comma = kept.lastIndexOf(u','), stop = kept.lastIndexOf(u'.');
    if (comma >= 0 && stop >= 0 && stop < comma) {
        kept.remove(u'.');
        kept.replace(u',', u'.');
    } else if (comma >= 0 && stop >= 0) {
        kept.remove(u',');
    } else if (comma >= 0 && kept.size() - comma - 1 == 2) {
        kept.replace(u',', u'.');
    } else {
        kept.remove(u',');
    }
    // A number past the range of doubles is no amount (it would be stored as infinity).
    const auto value = ts::parseDouble(kept);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

QList<StatementTransaction> parse(const QString& text) {
    // The separator most frequent at the start.
    const QStringView start = QStringView(text).left(2000);
    const std::array<QChar, 3> candidates{u';', u'\t', u','};
    QChar separator = u';';
    qsizetype best = 0;
    for (const QChar candidate : candidates) {
        const qsizetype count = start.count(candidate);
        if (count > best) best = count, separator = candidate;
    }

    const auto cut = rows(text, separator);
    if (!cut) throw ImportError(ImportError::Kind::damaged);
    QList<QStringList> table;
    for (const QStringList& row : *cut)
        if (std::any_of(row.begin(), row.end(), [](const QString& cell) { return !trimSpacesAndTabs(cell).isEmpty(); }))
            table << row;
    if (table.size() < 2) throw ImportError(ImportError::Kind::noRows);

    QStringList header;
    for (const QString& cell : table.front()) header << trimSpacesAndTabs(cell.toLower());
    const auto dateColumn = column(dateSynonyms, header);
    const auto descriptionColumn = column(descriptionSynonyms, header);
    if (!dateColumn || !descriptionColumn) throw ImportError(ImportError::Kind::noColumns);
    const auto amountColumn = column(amountSynonyms, header);
    const auto debitColumn = column(debitSynonyms, header);
    const auto creditColumn = column(creditSynonyms, header);
    if (!amountColumn && !debitColumn) throw ImportError(ImportError::Kind::noColumns);

    // Day first as soon as a date cell starts with a number above 12.
    bool dayFirst = false;
    for (qsizetype r = 1; r < table.size() && !dayFirst; ++r) {
        if (*dateColumn >= table[r].size()) continue;
        const QString& cell = table[r][*dateColumn];
        qsizetype digits = 0;
        while (digits < cell.size() && cell[digits].isNumber()) ++digits;
        if (const auto number = ts::parseInteger(QStringView(cell).left(digits)); number && *number > 12)
            dayFirst = true;
    }

    const auto cellAt = [](const QStringList& row, std::optional<qsizetype> index) -> std::optional<QString> {
        if (!index || *index >= row.size()) return std::nullopt;
        return row[*index];
    };
    QList<StatementTransaction> out;
    for (qsizetype r = 1; r < table.size(); ++r) {
        const QStringList& row = table[r];
        const auto dateCell = cellAt(row, dateColumn), descriptionCell = cellAt(row, descriptionColumn);
        if (!dateCell || !descriptionCell) continue;
        const auto day = date(*dateCell, dayFirst);
        if (!day) continue;
        std::optional<double> value;
        if (const auto debit = cellAt(row, debitColumn)) {
            if (const auto number = amount(*debit); number && *number != 0) value = std::abs(*number);
        }
        if (!value) {
            if (const auto credit = cellAt(row, creditColumn)) {
                if (const auto number = amount(*credit); number && *number != 0) value = -std::abs(*number);
            }
        }
        if (!value) {
            if (const auto plain = cellAt(row, amountColumn)) value = amount(*plain);
        }
        if (!value) continue;
        out << StatementTransaction{*day, trimSpacesAndTabs(*descriptionCell), *value};
    }
    if (out.isEmpty()) throw ImportError(ImportError::Kind::noRows);

    if (amountColumn && !debitColumn) {
        const auto negatives = std::count_if(out.begin(), out.end(), [](const auto& t) { return t.amount < 0; });
        if (negatives > out.size() / 2)
            for (auto& transaction : out) transaction.amount = -transaction.amount;
    }
    return out;
}

QList<StatementTransaction> importFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) throw ImportError(ImportError::Kind::unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ImportError(ImportError::Kind::unreadable, file.errorString());
    // Read one byte past the limit: a file that grew since it was looked at is caught too.
    const QByteArray data = file.read(maxFileBytes + 1);
    if (data.size() > maxFileBytes) throw ImportError(ImportError::Kind::tooLarge);
    if (file.error() != QFileDevice::NoError) throw ImportError(ImportError::Kind::unreadable, file.errorString());
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(data);
    if (utf8.hasError()) text = QString::fromLatin1(data);
    return parse(text);
}

}  // namespace StatementImporter
