#pragma once
// The widget gallery: every widget of the bundle with a preview of each family and a
// button that places it, then the controls likewise. The previews are drawn again when
// the host reloads their kind (the data key has come, the application wrote new files).
#include "TessalyWidgets/WidgetBundle.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QVBoxLayout;

namespace tessaly_widgets {

class WidgetHost;

class WidgetGallery : public QDialog {
    Q_OBJECT
public:
    explicit WidgetGallery(WidgetHost& host, QWidget* parent = nullptr);
    // The display names of the widgets, then of the controls, in the bundle's order.
    QStringList widgetNames() const;
    QStringList controlNames() const;
    // The preview of a kind and family shown now.
    QWidget* preview(const QString& kind, WidgetFamily family) const;

private:
    QStringList names(bool controls) const;
    void addSection(QVBoxLayout* column, const QString& title, bool controls);
    void drawPreviews(const QString& kind);

    struct Cell {
        QString kind;
        WidgetFamily family;
        QVBoxLayout* layout = nullptr;
        QPointer<QWidget> preview;
    };
    WidgetHost& m_host;
    QList<Cell> m_cells;
};

}  // namespace tessaly_widgets
