#include "Tessaly/Design/Screens/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace ts::design {

namespace {
constexpr const char* kRoleProperty = "tessaly.accessibleRole";

// A button's text without its mnemonic marks ("&&" stands for one "&").
QString plainText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size()) ++i;
        out.append(text.at(i));
    }
    return out;
}

// A widget read with a given role; a button keeps its name, its press and its checked
// state (read as selected).
class RoledWidget : public QAccessibleWidget {
public:
    RoledWidget(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {
        if (qobject_cast<QAbstractButton*>(widget)) addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        QString out = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && out.isEmpty())
            if (QAbstractButton* b = button()) out = plainText(b->text());
        return out;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (QAbstractButton* b = button()) {
            s.selectable = true;
            s.selected = b->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && button() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new RoledWidget(widget, QAccessible::Role(role.toInt()));
}

void setRole(QWidget* widget, QAccessible::Role role) {
    // Installed once, after the application's own factory, so it is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, int(role));
    // A state change while the widget was built (setCheckable) made and kept the class's
    // interface already: it gives way to the one with the role.
    if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(widget); kept && kept->role() != role) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
        QAccessible::queryAccessibleInterface(widget);
    }
}
}  // namespace

void markAsTabs(QWidget* list, const QList<QAbstractButton*>& tabs) {
    if (list) setRole(list, QAccessible::PageTabList);
    for (QAbstractButton* tab : tabs)
        if (tab) setRole(tab, QAccessible::PageTab);
}

}  // namespace ts::design
