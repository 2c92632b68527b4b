/*
 * Holds one replaceable view in a borderless window and turns the user's input on it into signals.
 * The window does not carry out a removal or a gallery request itself; it emits a signal and
 * leaves the rest to the receiver. Mouse events are caught by an event filter on the view, which
 * setView() installs anew for each view; press, move and release share m_dragOffset and m_dragged.
 */
#include "TessalyWidgets/Host/WidgetWindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tessaly_widgets {

WidgetWindow::WidgetWindow(QUuid id, WidgetFamily family, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::Tool), m_id(id) {
    setObjectName(QStringLiteral("widgetWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(familySize(family));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WidgetWindow::setView(QWidget* view) {
    // Deleted later, since the old view may still be handling the event that led to its
    // replacement.
    if (m_view) m_view->deleteLater();
    m_view = view;
    if (!view) return;
    view->setParent(this);
    layout()->addWidget(view);
    view->installEventFilter(this);
    // Changing the parent hides a widget, so it has to be shown again.
    view->show();
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* remove = menu.addAction(QStringLiteral("Remove Widget"));
    remove->setObjectName(QStringLiteral("removeWidget"));
    // The shortcut here belongs to the open menu; with the menu closed, keyPressEvent() handles
    // the key.
    remove->setShortcut(QKeySequence::Delete);
    QAction* gallery = menu.addAction(QStringLiteral("Add Widgets…"));
    gallery->setObjectName(QStringLiteral("openGallery"));
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == remove) Q_EMIT removeRequested(m_id);
    if (chosen == gallery) Q_EMIT galleryRequested();
}

void WidgetWindow::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        Q_EMIT removeRequested(m_id);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Dragging the widget's face moves the window; a click without a drag goes to the view.
bool WidgetWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            m_dragged = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragOffset && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint target = mouse->globalPosition().toPoint() - *m_dragOffset;
            // The sum of both distances must pass 4 pixels: (2, 2) is still a click, (3, 2) starts
            // a drag. Once dragging, small moves count too.
            if (m_dragged || (target - pos()).manhattanLength() > 4) {
                m_dragged = true;
                move(target);
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragOffset.reset();
        if (m_dragged) {
            m_dragged = false;
            Q_EMIT moved(m_id, pos());
            return true;  // a drag is no click
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessaly_widgets
