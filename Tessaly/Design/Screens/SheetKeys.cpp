#include "Tessaly/Design/Screens/SheetKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <optional>

namespace ts::design {

namespace {

class ReturnClicks : public QObject {
public:
    ReturnClicks(QPlainTextEdit* field, QAbstractButton* button) : QObject(field), m_button(button) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (key->modifiers() & Qt::ShiftModifier) return false;
        if (m_button && m_button->isEnabled() && m_button->isVisible()) m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

bool isField(const QWidget* w) {
    if (!w->isVisibleTo(w->window()) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) return false;
    // A spin box's or an editable picker's line edit is theirs: the box is the field.
    const QWidget* parent = w->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)) return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

bool isTopWindow(const QWidget* w) {
    if (!w->isWindow() || qobject_cast<const QMainWindow*>(w)) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// Return goes to the confirm button alone: no other button of the dialog becomes its
// default as focus passes over it, or as the first of the dialog's buttons.
void settleDefault(QDialog& dialog) {
    QPushButton* confirm = confirmButton(dialog);
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button != confirm) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    if (confirm) {
        confirm->setAutoDefault(true);
        confirm->setDefault(true);
    }
}

// Focus on the first field, or the confirm button, unless the window put it somewhere
// other than on one of its buttons.
void settleFocus(QWidget& window) {
    QWidget* focused = window.focusWidget();
    auto* dialog = qobject_cast<QDialog*>(&window);
    QPushButton* confirm = dialog ? confirmButton(*dialog) : nullptr;
    if (focused && (!qobject_cast<QAbstractButton*>(focused) || focused == confirm)) return;
    if (QWidget* field = firstField(window))
        field->setFocus(Qt::OtherFocusReason);
    else if (confirm)
        confirm->setFocus(Qt::OtherFocusReason);
}

// A date or time editor steps over a separator by itself once a section is full ("4:00"
// then " PM"): the separator the user types after it is not typed into the next section,
// where it would push "PM" out.
bool isSeparatorTypedTwice(QWidget* widget, const QKeyEvent& key) {
    auto* editor = qobject_cast<QDateTimeEdit*>(widget);
    if (!editor || key.text().size() != 1 || key.text()[0].isLetterOrNumber()) return false;
    const QLineEdit* line = editor->findChild<QLineEdit*>();
    if (!line) return false;
    // Stepping into a section selects it: the separator stands before the selection.
    const qsizetype at = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    if (at == 0 || at > line->text().size()) return false;
    const QChar before = line->text()[at - 1];
    const QChar typed = key.text()[0];
    return before == typed || (before.isSpace() && typed.isSpace());
}

constexpr const char* kShownText = "tessaly.shownText";

// The text of a dialog's editable text field; nothing for any other widget.
std::optional<QString> fieldText(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        if (line->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<const QComboBox*>(w->parentWidget()))
            return std::nullopt;
        return line->text();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->isReadOnly() ? std::nullopt : std::optional(plain->toPlainText());
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->isReadOnly() ? std::nullopt : std::optional(rich->toPlainText());
    return std::nullopt;
}

// What each text field of the dialog holds as it opens, to tell typed text by.
void keepShownText(QDialog& dialog) {
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (const std::optional<QString> text = fieldText(w)) w->setProperty(kShownText, *text);
}

bool hasTypedText(const QDialog& dialog) {
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (w->window() != &dialog || !w->isVisibleTo(&dialog)) continue;
        const std::optional<QString> text = fieldText(w);
        if (!text || text->trimmed().isEmpty()) continue;
        const QVariant shown = w->property(kShownText);
        if (!shown.isValid() || shown.toString() != *text) return true;
    }
    return false;
}

// Escape or Close on a dialog with typed text asks before the text is thrown away.
void askBeforeDiscarding(QDialog* dialog) {
    if (dialog->findChild<QMessageBox*>(QStringLiteral("discardTypedText"))) return;
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Discard what you typed?"),
                                QStringLiteral("Closing this window throws away the text you typed."),
                                QMessageBox::NoButton, dialog);
    box->setObjectName(QStringLiteral("discardTypedText"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discard"));
    QPushButton* keep = box->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepEditing"));
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    const QPointer<QDialog> owner(dialog);
    QObject::connect(box, &QMessageBox::buttonClicked, dialog, [owner, discard](QAbstractButton* clicked) {
        if (clicked == discard && owner) owner->reject();
    });
    box->open();
}

class DialogKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (!isTopWindow(widget) || event->spontaneous()) break;
            if (auto* dialog = qobject_cast<QDialog*>(widget)) {
                settleDefault(*dialog);
                keepShownText(*dialog);
            }
            settleFocus(*widget);
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            auto* dialog = qobject_cast<QDialog*>(widget->window());
            const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
            if (dialog && !qobject_cast<QMessageBox*>(dialog) && (escape || key->matches(QKeySequence::Close))) {
                if (hasTypedText(*dialog)) {
                    askBeforeDiscarding(dialog);
                    return true;
                }
                if (!escape) {
                    dialog->reject();
                    return true;
                }
            }
            return isSeparatorTypedTwice(widget, *key);
        }
        default: break;
        }
        return false;
    }
};

}  // namespace

void returnClicks(QPlainTextEdit* field, QAbstractButton* button) {
    field->installEventFilter(new ReturnClicks(field, button));
}

QPushButton* confirmButton(const QDialog& dialog) {
    const QList<QDialogButtonBox*> boxes = dialog.findChildren<QDialogButtonBox*>();
    // A button that throws away what was typed (or stands beside the point) is never the
    // confirm button: a box's Cancel, Abort, No, Discard or Ignore, a destructive or help one,
    // or one named Cancel.
    const auto cancels = [&](QPushButton* button) {
        if (button->text().remove(u'&').compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0) return true;
        for (const QDialogButtonBox* box : boxes) {
            if (!box->buttons().contains(button)) continue;
            const QDialogButtonBox::StandardButton standard = box->standardButton(button);
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            if (standard == QDialogButtonBox::Cancel || standard == QDialogButtonBox::Abort ||
                standard == QDialogButtonBox::No || standard == QDialogButtonBox::NoToAll ||
                standard == QDialogButtonBox::Discard || standard == QDialogButtonBox::Ignore ||
                role == QDialogButtonBox::NoRole || role == QDialogButtonBox::DestructiveRole ||
                role == QDialogButtonBox::HelpRole)
                return true;
        }
        return false;
    };
    QList<QPushButton*> buttons;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->window() == &dialog && !button->isHidden()) buttons << button;
    // The default its author set, the accept button of its box, or a dialog's only button
    // (a sheet of one Done or Close).
    for (QPushButton* button : std::as_const(buttons))
        if (button->isDefault() && !cancels(button)) return button;
    for (const QDialogButtonBox* box : boxes)
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
            auto* push = qobject_cast<QPushButton*>(button);
            if (push && !cancels(push) &&
                (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole ||
                 role == QDialogButtonBox::ApplyRole))
                return push;
        }
    if (buttons.size() == 1 && !cancels(buttons.first())) return buttons.first();
    return nullptr;
}

QWidget* firstField(const QWidget& window) {
    // The order Tab walks, from the window itself; a field that takes typed words first.
    QWidget* start = const_cast<QWidget*>(&window);
    QWidget* first = nullptr;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (w->window() != &window || !isField(w)) continue;
        if (fieldText(w)) return w;
        if (!first) first = w;
    }
    return first;
}

void installDialogKeys(QCoreApplication* application) {
    const QString name = QStringLiteral("dialogKeys");
    if (application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* keys = new DialogKeys(application);
    keys->setObjectName(name);
    application->installEventFilter(keys);
}

}  // namespace ts::design
