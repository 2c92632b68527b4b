#pragma once
// The Edit menu's text commands on whatever field has the focus: a line, a multi-line or
// a rich text field, a spin box's or a picker's text.
class QWidget;

namespace ts::design {

enum class TextCommand { cut, copy, paste, selectAll, undo, redo, eraseSelection };

// Whether the command does something in `widget` now (a selection to cut, copy or erase,
// an editable field to paste into, text to select, typing to undo or redo).
bool canRunTextCommand(const QWidget* widget, TextCommand command);
// Runs it there; nothing when it cannot.
void runTextCommand(QWidget* widget, TextCommand command);

}  // namespace ts::design
