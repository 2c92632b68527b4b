#pragma once
// What the widget host asks of the widget plug-in: the widgets it offers and, for one
// placed widget, the view of its entry of now and when to ask again. The plug-in reads
// the application's snapshot files and writes nothing; the host places the views, runs
// their buttons' intents and opens their links.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <optional>

class QWidget;

namespace tessaly_widgets {

// `control` is a control's one form: a button beside the widgets.
enum class WidgetFamily { systemSmall, systemMedium, accessoryCircular, accessoryRectangular, control };

// "systemSmall", "systemMedium", "accessoryCircular", "accessoryRectangular", "control".
QString familyName(WidgetFamily family);
std::optional<WidgetFamily> familyNamed(const QString& name);
// "Small", "Medium", "Circular", "Rectangular", "Control".
QString familyTitle(WidgetFamily family);
// The window size of a family; the accessory ones are compact.
QSize familySize(WidgetFamily family);

struct WidgetDescription {
    QString kind;
    QString displayName;
    QString description;
    QList<WidgetFamily> families;
    // A control (a button) rather than a widget: offered in the gallery's controls.
    bool isControl() const { return families == QList<WidgetFamily>{WidgetFamily::control}; }
};

struct WidgetContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    bool isPreview = false;       // shown in the gallery, not placed
    bool privacyReduced = false;  // the screen is locked: privacy-sensitive parts are hidden
};

// What a widget's buttons and links ask the host to do.
class WidgetActions {
public:
    virtual ~WidgetActions() = default;
    // An intent of the application by its command name ("log-water", "complete-habit").
    virtual void runIntent(const QString& name, const QHash<QString, QString>& arguments) = 0;
    // A link of the application; an empty one opens the application without a route.
    virtual void openLink(const QUrl& link) = 0;
};

struct WidgetTimeline {
    QWidget* view = nullptr;            // the caller owns it
    std::optional<QDateTime> reloadAt;  // none: never ask again by date
};

class WidgetBundle {
public:
    virtual ~WidgetBundle() = default;
    virtual QList<WidgetDescription> widgets() const = 0;
    // The entry of now for a placed widget, or the gallery's preview; nothing for a kind
    // the bundle does not have.
    virtual std::optional<WidgetTimeline> timeline(const QString& kind, const WidgetContext& context,
                                                   WidgetActions& actions) = 0;
};

}  // namespace tessaly_widgets

#define TessalyWidgetBundle_iid "app.tessaly.WidgetBundle/1"
Q_DECLARE_INTERFACE(tessaly_widgets::WidgetBundle, TessalyWidgetBundle_iid)
