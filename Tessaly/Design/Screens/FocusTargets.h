#pragma once
// Where the keyboard goes in a screen: the control that takes the focus when the user
// moves into a section (Ctrl+1 … Ctrl+5 put it in the section's list, or in the
// assistant's composer), and the field that Edit › Find moves to. Screens mark them;
// the window finds the marked control that is shown.
class QWidget;

namespace ts::design {

void markSectionFocus(QWidget* widget);
void markFindField(QWidget* widget);

// The first shown, enabled control under `root` marked for the section's focus; else
// the first one that takes focus by Tab; null when none does.
QWidget* sectionFocusTarget(QWidget* root);
// The first shown, enabled find field under `root`, or null.
QWidget* findFieldTarget(QWidget* root);

}  // namespace ts::design
