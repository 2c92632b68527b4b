#pragma once
// The two records the application writes for the widget host: the life score and the
// glance. Keys are the field names; absent optionals are left out; dates are seconds
// since 2001-01-01 UTC. Both files lie at the top of the application group container.
#include "System/Foundation/Json.h"
#include "System/Widgets/LifeWidgetSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct GlanceSnapshot {
    struct Row {
        QString icon;  // a design symbol name
        QString label;
        QString value;
        std::optional<QString> detail;
        bool operator==(const Row&) const = default;
    };

    QString title;
    QList<Row> rows;
    QString deepLink;
    bool showDetails = true;
    QDateTime updatedAt;
    bool operator==(const GlanceSnapshot&) const = default;

    // The same snapshot without row details and with showDetails false.
    GlanceSnapshot withoutDetails() const;
};

TS_JSON_FIELDS(GlanceSnapshot::Row, icon, label, value, detail)
TS_JSON_FIELDS(GlanceSnapshot, title, rows, deepLink, showDetails, updatedAt)

// The widget kinds whose timelines the writers reload.
inline constexpr const char* kGlanceWidgetKind = "CorvaneGlanceWidget";

// "glance-widget.json" in the application group container; nothing when there is no container.
std::optional<QString> glanceWidgetSnapshotURL();
