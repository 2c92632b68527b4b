#pragma once
// The keys every sheet and dialog shares. Return and Enter press a dialog's confirm button
// while it is enabled, and nothing else: never Cancel, Close or a suggestion. Escape and
// the Close keys (Ctrl+W) cancel a dialog; once text was typed into one of its fields they
// first ask whether to discard it. A window opens with focus on its first field,
// or on its confirm button when it has none (a text field before a picker above it). A multi-line field takes Return
// for its confirm button too, where asked (returnClicks), and Shift+Return still breaks the line. A date or time editor
// takes "4:00 PM" as typed.
class QAbstractButton;
class QCoreApplication;
class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ts::design {

// Return and Enter in `field` click `button` while it is enabled; Shift+Return adds a line.
void returnClicks(QPlainTextEdit* field, QAbstractButton* button);

// The dialog's confirm button: the default button its author set, else the accept, yes
// or apply button of its button box; null when it has none (a dialog of one Close button).
QPushButton* confirmButton(const QDialog& dialog);
// The first field of a window in the order Tab walks that takes typed words (a line or
// multi-line text field), else its first number or date field or picker, or null.
QWidget* firstField(const QWidget& window);

// Gives every dialog and window of the application those keys and that focus, from now
// on (an event filter on the application, owned by it).
void installDialogKeys(QCoreApplication* application);

}  // namespace ts::design
