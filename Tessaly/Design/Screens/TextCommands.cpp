/*
 * Decides whether an edit command applies to the focused widget and carries it out. Both entry
 * points first resolve the widget to its actual text field, and running a command repeats the
 * availability check, so callers may run one without asking first. Single-line fields have their
 * own rules, while plain and rich multi-line fields share one set.
 */
#include "Tessaly/Design/Screens/TextCommands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ts::design {

namespace {

// The text field behind the focus: a spin box's or an editable picker's own line.
QWidget* textField(const QWidget* widget) {
    // Null in gives null out, as does a picker that is not editable, since it has no line edit.
    // The callers rely on this to turn a command down.
    if (!widget) return nullptr;
    auto* w = const_cast<QWidget*>(widget);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) return w;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    if (qobject_cast<QAbstractSpinBox*>(w)) return w->findChild<QLineEdit*>();
    return nullptr;
}

// Looks at text alone: a clipboard holding just an image does not enable paste.
bool pasteable() {
    const QClipboard* clipboard = QApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

}  // namespace

bool canRunTextCommand(const QWidget* widget, TextCommand command) {
    QWidget* field = textField(widget);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // A password field must not give its content to the clipboard, so cut and copy are refused
        // there. Erasing a selection stays allowed because it copies nothing.
        const bool hidden = line->echoMode() != QLineEdit::Normal;
        switch (command) {
        case TextCommand::cut: return line->hasSelectedText() && !line->isReadOnly() && !hidden;
        case TextCommand::copy: return line->hasSelectedText() && !hidden;
        case TextCommand::paste: return !line->isReadOnly() && pasteable();
        // Selecting changes nothing, so read-only fields allow it as long as they hold text.
        case TextCommand::selectAll: return !line->text().isEmpty();
        case TextCommand::undo: return line->isUndoAvailable() && !line->isReadOnly();
        case TextCommand::redo: return line->isRedoAvailable() && !line->isReadOnly();
        case TextCommand::eraseSelection: return line->hasSelectedText() && !line->isReadOnly();
        }
    }
    // The multi-line fields, plain and rich, answer alike.
    const auto multiLine = [command](const auto* edit) {
        // A generic lambda serves both classes, which offer the same calls but share no base class
        // that declares them.
        const bool selected = edit->textCursor().hasSelection();
        switch (command) {
        case TextCommand::cut: return selected && !edit->isReadOnly();
        case TextCommand::copy: return selected;
        case TextCommand::paste: return !edit->isReadOnly() && pasteable();
        case TextCommand::selectAll: return !edit->document()->isEmpty();
        case TextCommand::undo: return edit->document()->isUndoAvailable() && !edit->isReadOnly();
        case TextCommand::redo: return edit->document()->isRedoAvailable() && !edit->isReadOnly();
        case TextCommand::eraseSelection: return selected && !edit->isReadOnly();
        }
        return false;
    };
    // A null field fails both casts and ends in false.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return multiLine(plain);
    if (auto* rich = qobject_cast<QTextEdit*>(field)) return multiLine(rich);
    return false;
}

// The check is also what makes the steps below valid: it guarantees a field, and a selection where
// the command needs one.
void runTextCommand(QWidget* widget, TextCommand command) {
    if (!canRunTextCommand(widget, command)) return;
    QWidget* field = textField(widget);
    if (command == TextCommand::eraseSelection) {
        // With a selection, del removes just that; without one it would delete the character after
        // the cursor, which the check above rules out.
        if (auto* line = qobject_cast<QLineEdit*>(field)) return line->del();
        // The cursor returned is a copy, yet removing text through it edits the field's document.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return plain->textCursor().removeSelectedText();
        if (auto* rich = qobject_cast<QTextEdit*>(field)) return rich->textCursor().removeSelectedText();
        return;
    }
    // The three field classes have slots of the same names, so calling by name avoids a cast for
    // each class. A new command needs its own entry here, or it would fall through to selectAll.
    const char* slot = command == TextCommand::cut     ? "cut"
                       : command == TextCommand::copy  ? "copy"
                       : command == TextCommand::paste ? "paste"
                       : command == TextCommand::undo  ? "undo"
                       : command == TextCommand::redo  ? "redo"
                                                       : "selectAll";
    QMetaObject::invokeMethod(field, slot);
}

}  // namespace ts::design
