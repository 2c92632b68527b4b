/*
 * Builds one menu action per companion target; choosing one turns the held task list into a link
 * for that target's scheme and opens it. The same list decides whether the button is enabled, so a
 * change to it has to go through setTasks.
 */
#include "Tessaly/Platform/Screens/SendToCorvaneMenu.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Platform/Screens/CompanionLinks.h"

#include <QMenu>

SendToCorvaneMenu::SendToCorvaneMenu(QList<IncomingHandoff::Item> tasks, const QString& label, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("SendToCorvaneMenu"));
    setText(label);
    setIcon(ts::design::symbolIcon(QStringLiteral("arrow.up.forward.app"), ts::design::brandPrimary(), 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (const CorvaneLink::Target& target : CorvaneLink::targets()) {
        QAction* action = menu->addAction(target.name);
        action->setObjectName(QStringLiteral("sendTo.") + target.scheme);
        // The action keeps its own copy of the target, while the tasks are read at the click, so a
        // later setTasks counts.
        connect(action, &QAction::triggered, this, [this, target] { send(target); });
    }
    setMenu(menu);
    setTasks(std::move(tasks));
}

void SendToCorvaneMenu::setTasks(QList<IncomingHandoff::Item> tasks) {
    m_tasks = std::move(tasks);
    setEnabled(!m_tasks.isEmpty());
}

std::optional<QUrl> SendToCorvaneMenu::handoffURL(const QString& scheme) const {
    return CorvaneLink::handoffURL(m_tasks, scheme, QStringLiteral("Tessaly"));
}

void SendToCorvaneMenu::send(const CorvaneLink::Target& target) {
    const auto link = handoffURL(target.scheme);
    // Without a link nothing opens; the web site is only for a link that open() reports as not
    // taken.
    if (!link) return;
    if (!companion::open(*link)) companion::open(corvane::websiteURL());
}

#include "moc_SendToCorvaneMenu.cpp"
