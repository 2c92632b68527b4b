#pragma once
// One placed widget: a frameless window kept below the others, sized by its family,
// that shows the widget's current view. It can be dragged; its context menu (and the
// Delete key) removes it, and offers the gallery.
#include "TessalyWidgets/WidgetBundle.h"

#include <QUuid>
#include <QWidget>

namespace tessaly_widgets {

class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    WidgetWindow(QUuid id, WidgetFamily family, QWidget* parent = nullptr);

    QUuid id() const { return m_id; }
    // Takes the view in place of the one shown.
    void setView(QWidget* view);
    QWidget* view() const { return m_view; }

Q_SIGNALS:
    void removeRequested(const QUuid& id);
    void galleryRequested();
    void moved(const QUuid& id, const QPoint& position);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QUuid m_id;
    QWidget* m_view = nullptr;
    std::optional<QPoint> m_dragOffset;
    bool m_dragged = false;
};

}  // namespace tessaly_widgets
