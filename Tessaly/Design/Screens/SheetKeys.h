#pragma once
// The keys a sheet shares: Return in a sheet's field presses its default button while the
// button is enabled, in a multi-line field too, where Shift+Return still breaks the line.
class QAbstractButton;
class QPlainTextEdit;

namespace ts::design {

// Return and Enter in `field` click `button` while it is enabled; Shift+Return adds a line.
void returnClicks(QPlainTextEdit* field, QAbstractButton* button);

}  // namespace ts::design
