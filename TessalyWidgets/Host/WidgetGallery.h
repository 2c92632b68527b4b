#pragma once
// The widget gallery: every widget of the bundle with a preview of each family and a
// button that places it.
#include "TessalyWidgets/WidgetBundle.h"

#include <QDialog>

namespace tessaly_widgets {

class WidgetHost;

class WidgetGallery : public QDialog {
    Q_OBJECT
public:
    explicit WidgetGallery(WidgetHost& host, QWidget* parent = nullptr);
    // The display names, in the bundle's order.
    QStringList widgetNames() const;

private:
    WidgetHost& m_host;
};

}  // namespace tessaly_widgets
