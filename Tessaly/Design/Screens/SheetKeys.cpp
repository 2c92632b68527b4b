#include "Tessaly/Design/Screens/SheetKeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>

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

}  // namespace

void returnClicks(QPlainTextEdit* field, QAbstractButton* button) {
    field->installEventFilter(new ReturnClicks(field, button));
}

}  // namespace ts::design
