/*
 * Draws each widget and family off screen through the bundle's timeline and saves it as a picture,
 * stopping at the first one that cannot be saved; pictures written before that stay in the folder.
 */
#include "TessalyWidgets/Host/WidgetCapture.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <memory>

namespace tessaly_widgets {

std::optional<QStringList> captureWidgets(WidgetBundle& bundle, WidgetActions& actions, const QString& folder,
                                          bool privacyReduced) {
    if (!QDir().mkpath(folder)) return std::nullopt;
    QStringList written;
    for (const WidgetDescription& widget : bundle.widgets())
        for (WidgetFamily family : widget.families) {
            std::optional<WidgetTimeline> timeline =
                bundle.timeline(widget.kind, WidgetContext{family, false, privacyReduced}, actions);
            if (!timeline) continue;
            // Takes ownership, so the view is freed after its picture.
            std::unique_ptr<QWidget> view(timeline->view);
            view->ensurePolished();
            view->adjustSize();
            view->resize(familySize(family));
            // The view is never shown, so its layout is run by hand.
            if (view->layout()) view->layout()->activate();
            // A 150 by 150 view gives 300 by 300 pixels, drawn at double scale.
            QPixmap picture(view->size() * 2);
            picture.setDevicePixelRatio(2);
            picture.fill(QColor(0x6b, 0x7a, 0x8f));  // a desktop behind the widget
            // Leaving out the window background flag lets the fill show through.
            view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            const QString path =
                QDir(folder).filePath(widget.kind + u'-' + familyName(family) + QStringLiteral(".png"));
            if (!picture.save(path)) return std::nullopt;
            written << path;
        }
    return written;
}

}  // namespace tessaly_widgets
