#pragma once
// Screens opened by links live in their own top-level window, one per title, reused by
// later links.
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace ts::design {

// The window titled `title` beside `parent`'s window (made with a new Screen when there
// is none yet), shown and raised; returns its screen.
template <typename Screen>
Screen* screenWindow(QWidget* parent, const QString& title) {
    QWidget* window = parent ? parent->window()->findChild<QWidget*>(QStringLiteral("window:") + title) : nullptr;
    if (!window) {
        window = new QWidget(parent ? parent->window() : nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("window:") + title);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(title);
        window->resize(560, 680);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Screen());
        if (parent) window->move(parent->window()->geometry().center() - window->rect().center());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window->findChild<Screen*>();
}

}  // namespace ts::design
