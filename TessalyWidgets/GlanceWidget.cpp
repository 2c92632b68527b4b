/*
 * Builds the glance widget in two steps: glanceEntry() reads the snapshot and glanceWidgetView()
 * turns it into a widget tree. Without a snapshot the view is a single set-up text; otherwise it
 * shows a title and a limited number of rows, each with an icon, a label, an optional detail and a
 * value. Details are gathered while the rows are built and covered at the end when the context
 * asks for privacy.
 */
#include "TessalyWidgets/GlanceWidget.h"

#include "Tessaly/Design/DesignSystem.h"
#include "TessalyWidgets/WidgetSnapshotFiles.h"
#include "TessalyWidgets/WidgetViewParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessaly_widgets {

using ts::design::TextStyle;

GlanceSnapshot glancePlaceholder() {
    // Neither sample row has a detail and no link is set, so the placeholder gives the view
    // nothing to redact or open.
    GlanceSnapshot s;
    s.title = QStringLiteral("Today");
    s.rows = {{QStringLiteral("checklist"), QStringLiteral("Due today"), QStringLiteral("3"), std::nullopt},
              {QStringLiteral("calendar"), QStringLiteral("Next"), QStringLiteral("2:00 PM"), std::nullopt}};
    s.showDetails = false;
    s.updatedAt = QDateTime::currentDateTimeUtc();
    return s;
}

GlanceEntry glanceEntry(const WidgetContext& context) {
    GlanceEntry entry{QDateTime::currentDateTimeUtc(), loadGlanceSnapshot()};
    // A snapshot that was loaded wins even in a preview; the sample only fills a gap.
    if (!entry.snapshot && context.isPreview) entry.snapshot = glancePlaceholder();
    return entry;
}

QWidget* glanceWidgetView(const GlanceEntry& entry, const WidgetContext& context, WidgetActions& actions) {
    // Created without a parent and handed to the caller, who becomes its owner. What is put into
    // its layout becomes its child and goes with it.
    auto* surface = new WidgetSurface(context.family, actions);
    surface->setObjectName(QStringLiteral("glanceWidget"));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    // Returning here means no link is set, and the code below can rely on a snapshot being
    // present.
    if (!entry.snapshot) {
        QLabel* setUp = styledLabel(kGlanceSetUpText, TextStyle::caption, QFont::Normal, true);
        setUp->setObjectName(QStringLiteral("glanceSetUp"));
        setUp->setWordWrap(true);
        column->addWidget(setUp);
        column->addStretch(1);
        return surface;
    }
    const GlanceSnapshot& snapshot = *entry.snapshot;
    // A text that is no link leaves the application to open without a route.
    const QUrl link(snapshot.deepLink, QUrl::StrictMode);
    // Validity alone is not enough: a text such as "today" parses as a valid relative URL, but has
    // no scheme and so becomes an empty link.
    surface->setLink(link.isValid() && !link.scheme().isEmpty() ? link : QUrl());
    QLabel* title = styledLabel(snapshot.title, TextStyle::caption, QFont::DemiBold, true);
    title->setObjectName(QStringLiteral("glanceTitle"));
    column->addWidget(title);
    const bool small = context.family == WidgetFamily::systemSmall;
    // Five rows show as three in the small family and four elsewhere; two rows show as two. The
    // explicit type is needed because size() and the int limits differ in type.
    const qsizetype shown = std::min<qsizetype>(snapshot.rows.size(), small ? 3 : 4);
    QList<QWidget*> details;
    for (qsizetype i = 0; i < shown; ++i) {
        const GlanceSnapshot::Row& row = snapshot.rows[i];
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("glanceRow%1").arg(i));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto* icon = new ts::design::SymbolLabel(row.icon);
        icon->setPointSize(QFontMetricsF(ts::design::textStyleFont(TextStyle::caption)).height());
        icon->setColor(ts::design::brandPrimary());
        // The fixed width lets the labels of all rows start at the same place whatever the
        // symbol's shape.
        icon->setFixedWidth(16);
        h->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* label = styledLabel(row.label, TextStyle::caption2, QFont::Normal, true);
        label->setObjectName(QStringLiteral("glanceLabel%1").arg(i));
        texts->addWidget(label);
        // The small family builds no detail labels at all, so its list for redaction stays empty.
        if (!small && row.detail) {
            QLabel* detail = styledLabel(*row.detail, TextStyle::caption2);
            detail->setObjectName(QStringLiteral("glanceDetail%1").arg(i));
            texts->addWidget(detail);
            details << detail;
        }
        h->addLayout(texts);
        h->addStretch(1);
        QLabel* value = styledLabel(row.value, TextStyle::subheadline, QFont::DemiBold);
        value->setObjectName(QStringLiteral("glanceValue%1").arg(i));
        QFont digits = value->font();
        // The hint guides the choice of a substitute font; the changed copy takes effect only
        // through setFont().
        digits.setStyleHint(QFont::Monospace);
        value->setFont(digits);
        h->addWidget(value);
        column->addWidget(line);
    }
    column->addStretch(1);
    // The details are private: hidden while the screen is locked.
    if (context.privacyReduced)
        for (QWidget* detail : details) redact(surface, detail);
    return surface;
}

}  // namespace tessaly_widgets
