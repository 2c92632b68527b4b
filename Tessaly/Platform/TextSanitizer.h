#pragma once
#include <QString>

// Cleans free text before it goes into a prompt or a document: removes C0 controls
// other than white space, every default-ignorable character and a short list of
// script fragments (case-insensitive, one pass each).
QString sanitizeUserText(const QString& text);
