#pragma once
#include <QString>

// Free text on its way into a prompt or a document: the outside-text cleaner's rules for
// text kept as written (ts::cleanOutsideTextAsWritten), then a short list of script
// fragments removed (case-insensitive, one pass each).
QString sanitizeUserText(const QString& text);
