#pragma once
// Screens opened by links live in their own top-level window, one per title, reused by
// later links. Escape and Ctrl+W close such a window, as they close a sheet.
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace ts::design {

// Escape and Ctrl+W (and the platform's Close keys) close `window`.
inline void closeWithKeys(QWidget* window) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const QKeySequence& more : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        if (!keys.contains(more)) keys.append(more);
    for (const QKeySequence& sequence : keys) {
        auto* shortcut = new QShortcut(sequence, window);
        shortcut->setObjectName(QStringLiteral("closeWindowShortcut"));
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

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
        closeWithKeys(window);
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
