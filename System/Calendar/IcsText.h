#pragma once
// Texts of calendar files as the user wrote them. On the way to a file they are cleaned
// as outside text kept as written (ts::cleanOutsideTextAsWritten): controls and whole
// escape sequences dropped (a NUL would cut the rest off, an escape would reach whatever
// shows the file), a carriage return, alone or before a new line, a new line. On the way back, the texts of each event
// (summary, location, description) are taken from the file's own lines, since the parser trims spaces at both ends and
// drops an empty value.
#include <QByteArray>
#include <QString>
#include <libical/ical.h>

namespace ts::calendar {

QString cleanText(const QString& text);

// The name of a content line ("DUE;TZID=...:..." gives "DUE"), upper-cased.
QByteArray contentLineName(const QByteArray& line);

// Puts the exact texts of the file `bytes` into the events of `root`, its parse. Nothing
// changes when the file's events cannot be matched with the parse one for one.
void restoreTexts(icalcomponent* root, const QByteArray& bytes);

}  // namespace ts::calendar
