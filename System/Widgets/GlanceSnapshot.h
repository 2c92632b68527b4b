#pragma once
// The glance widget's record, which the application writes and the widget host reads as
// "glance-widget.json" at the top of the application group container. Keys are the
// field names; absent optionals are left out; dates are seconds since 2001-01-01 UTC.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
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

// The widget kind whose timelines the glance writer reloads.
inline constexpr const char* kGlanceWidgetKind = "CorvaneGlanceWidget";

// "glance-widget.json" in the application group container; nothing when there is no container.
std::optional<QString> glanceWidgetSnapshotURL();
