#pragma once
// The widget bundle: the Life Score, Glance and Ask Tessaly widgets and the Ask Tessaly
// control, with their entries and views.
#include "System/Widgets/LifeWidgetSnapshot.h"
#include "TessalyWidgets/WidgetBundle.h"

#include <QObject>

class QWidget;

namespace tessaly_widgets {

inline constexpr const char* kLifeKind = "TessalyLifeWidget";
inline constexpr const char* kGlanceKind = "CorvaneGlanceWidget";
inline constexpr const char* kAssistantKind = "AssistantWidget";
inline constexpr const char* kAssistantControlKind = "AskAssistantControl";

inline constexpr qint64 lifeReloadSeconds = 1800;
inline constexpr qint64 glanceReloadSeconds = 3600;

// The questions the assistant widget offers, in order; the small family offers the first.
QStringList assistantQuestions();
// "tessaly://assistant", with "?q=" and the question encoded as a URL query allows.
QUrl buildAssistantURL(const std::optional<QString>& question = std::nullopt);

struct LifeEntry {
    QDateTime date;
    LifeWidgetSnapshot snapshot;
    bool isPlaceholder = false;  // the sample standing in for a missing file: drawn redacted
};
// The life file's entry, or the sample: redacted except in the gallery.
LifeEntry lifeEntry(const WidgetContext& context);

QWidget* lifeWidgetView(const LifeEntry& entry, const WidgetContext& context, WidgetActions& actions);
QWidget* assistantWidgetView(const WidgetContext& context, WidgetActions& actions);
// The control: a button that opens "tessaly://assistant".
QWidget* assistantControlView(WidgetActions& actions);

class TessalyWidgetsBundle : public QObject, public WidgetBundle {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyWidgetBundle_iid)
    Q_INTERFACES(tessaly_widgets::WidgetBundle)
public:
    QList<WidgetDescription> widgets() const override;
    std::optional<WidgetTimeline> timeline(const QString& kind, const WidgetContext& context,
                                           WidgetActions& actions) override;
};

}  // namespace tessaly_widgets
