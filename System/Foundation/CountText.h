#pragma once
// Counts in sentences through the translation system's numerus forms.
#include <QString>

namespace ts {

// `plural` (with %n for the count) is the source text a translation's forms are found by;
// with no translation loaded the English source forms stand: `singular` for 1, `plural`
// for any other count ("You have %n overdue task" / "You have %n overdue tasks").
QString countText(const char* context, const char* singular, const char* plural, int n);

}  // namespace ts
