#pragma once
// A menu button that hands a list of items to one of the companion applications as a
// "tasks" link on that application's scheme. When no application takes the link, the
// maker's web site opens instead. Disabled while there is nothing to send.
#include "Tessaly/Navigation/IncomingHandoff.h"

#include <QToolButton>
#include <functional>

class SendToCorvaneMenu : public QToolButton {
    Q_OBJECT
public:
    SendToCorvaneMenu(QList<IncomingHandoff::Item> tasks, const QString& label, QWidget* parent = nullptr);

    const QList<IncomingHandoff::Item>& tasks() const { return m_tasks; }
    void setTasks(QList<IncomingHandoff::Item> tasks);

    // The link for one target's scheme, sent as "Tessaly".
    std::optional<QUrl> handoffURL(const QString& scheme) const;
    // What choosing a target does.
    void send(const CorvaneLink::Target& target);

private:
    QList<IncomingHandoff::Item> m_tasks;
};
