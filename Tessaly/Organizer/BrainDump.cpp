/*
 * Cuts free text at three nested levels of separators, strips list markers, and hands the first
 * pieces to the quick-add parser.
 */
#include "Tessaly/Organizer/BrainDump.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>

namespace BrainDump {

QStringList lines(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\n;\\x{2022}]"));
    static const QRegularExpression marker(QStringLiteral("^\\s*(\\[[ xX]\\]|[-*\\x{2013}\\x{2610}]|\\d+[.)])\\s*"));
    QStringList out;
    for (const QString& line : text.split(separators)) {
        for (const QString& clause : line.split(QStringLiteral(", then "))) {
            for (QString piece : clause.split(QStringLiteral(" and also "))) {
                // The pattern is anchored, so a marker goes only from the start of a piece: "2.
                // Call 3) Bob" leaves "Call 3) Bob".
                piece.remove(marker);
                piece = piece.trimmed();
                // Drops the empty pieces that neighbouring separators leave.
                if (ts::graphemeCount(piece) >= 2) out << piece;
            }
        }
    }
    return out;
}

QList<ParsedInput> entries(const QString& text, const QDateTime& now, const ParsedInput::Calendar& calendar) {
    QList<ParsedInput> out;
    for (const QString& line : lines(text).mid(0, entryLimit)) out << ParsedInput::parse(line, now, calendar);
    return out;
}

}  // namespace BrainDump
