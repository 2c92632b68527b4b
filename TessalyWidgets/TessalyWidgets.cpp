/*
 * Defines the widgets on offer and builds their views. widgets() lists each kind with its
 * families, and timeline() picks the builder for a kind and pairs the new view with the time it
 * should be rebuilt, if there is one. The life and assistant views are made from scratch on every
 * call, so they carry no state over from the view before. Their buttons report clicks through the
 * WidgetActions reference, which must outlive the view. Names, titles and sizes of the families
 * come from one table.
 */
#include "TessalyWidgets/TessalyWidgets.h"

#include "Tessaly/Design/DesignSystem.h"
#include "TessalyWidgets/GlanceWidget.h"
#include "TessalyWidgets/WidgetIntents.h"
#include "TessalyWidgets/WidgetSnapshotFiles.h"
#include "TessalyWidgets/WidgetViewParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace tessaly_widgets {

using ts::design::TextStyle;

namespace {

// One row per family: name is what the placements file stores, title is for display. Changing a
// name makes familyNamed() miss the placements saved under the old one, and they are dropped on
// restore.
struct FamilyRow {
    WidgetFamily family;
    const char* name;
    const char* title;
    QSize size;
};
constexpr std::array kFamilies{
    FamilyRow{WidgetFamily::systemSmall, "systemSmall", "Small", {170, 170}},
    FamilyRow{WidgetFamily::systemMedium, "systemMedium", "Medium", {364, 170}},
    FamilyRow{WidgetFamily::accessoryCircular, "accessoryCircular", "Circular", {76, 76}},
    FamilyRow{WidgetFamily::accessoryRectangular, "accessoryRectangular", "Rectangular", {172, 76}},
    FamilyRow{WidgetFamily::control, "control", "Control", {150, 44}},
};
// A family without a row gets the first one, systemSmall, so callers have no missing result to
// handle. Keep that row first.
const FamilyRow& row(WidgetFamily family) {
    for (const FamilyRow& r : kFamilies)
        if (r.family == family) return r;
    return kFamilies[0];
}

QColor assistantAccent() { return QColor::fromRgbF(0.5f, 0.36f, 0.95f); }

// The button has no parent and no click handler yet; the caller connects it and puts it in a
// layout, which gives it an owner.
QPushButton* intentButton(const QString& text, const QString& symbol, const QString& objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setIcon(ts::design::symbolIcon(symbol, ts::design::brandPrimary(), 14));
    button->setFont(ts::design::textStyleFont(TextStyle::caption2));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* waterButton(WidgetActions& actions) {
    QPushButton* water = intentButton(QString(), QStringLiteral("drop.fill"), QStringLiteral("waterButton"));
    water->setAccessibleName(QStringLiteral("Log a glass of water"));
    water->setToolTip(QStringLiteral("Log a glass of water"));
    QObject::connect(water, &QPushButton::clicked, [&actions] { actions.runIntent(logWaterIntent.name, {}); });
    return water;
}

QString habitsText(const LifeWidgetSnapshot& s) {
    return QStringLiteral("%1/%2 habits").arg(s.habitsDone).arg(s.habitsDue);
}

// Ring on the left, one bar per pillar on the right, and below the bars one of three footers:
// habit buttons when details are allowed and habit ids exist, else the next action, else a summary
// with the streak. Widgets that name the user's habits or next action are added to sensitive, for
// the caller to hide.
void lifeMedium(QHBoxLayout* row, const LifeWidgetSnapshot& s, const WidgetContext& context, WidgetActions& actions,
                QList<QWidget*>& sensitive) {
    row->setSpacing(14);
    row->addWidget(new ScoreRing(s.lifeScore, 6, 74), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    for (qsizetype i = 0; i < s.pillars.size(); ++i) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        QLabel* name = styledLabel(s.pillars[i].name, TextStyle::caption2);
        name->setFixedWidth(44);
        line->addWidget(name);
        auto* bar = new PillarBar(s.pillars[i].score);
        bar->setObjectName(QStringLiteral("pillarBar%1").arg(i));
        line->addWidget(bar, 1);
        column->addLayout(line);
    }
    // A snapshot without ids is treated as one with an empty list, so no button appears that could
    // not name its habit to the intent.
    const QStringList ids = s.remainingHabitIDs.value_or(QStringList());
    if (s.showDetails && !ids.isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        // Names and ids are matched by position, so the shorter list sets the limit, and two is
        // the most that is shown: 3 names with 1 id give 1 button.
        const qsizetype pairs = std::min<qsizetype>({ids.size(), s.remainingHabits.size(), 2});
        for (qsizetype i = 0; i < pairs; ++i) {
            QPushButton* habit =
                intentButton(s.remainingHabits[i], QStringLiteral("circle"), QStringLiteral("habitButton%1").arg(i));
            // Copied, because the snapshot may be gone by the time the button is clicked.
            const QString id = ids[i];
            QObject::connect(habit, &QPushButton::clicked, [&actions, id] {
                actions.runIntent(completeHabitIntent.name, {{completeHabitIntent.parameters.first(), id}});
            });
            buttons->addWidget(habit);
            sensitive << habit;
        }
        // Not added to sensitive, so it stays when the habit names are hidden.
        buttons->addWidget(waterButton(actions));
        buttons->addStretch(1);
        column->addLayout(buttons);
    } else if (s.nextAction) {
        QWidget* next =
            symbolText(QStringLiteral("arrow.right.circle.fill"), *s.nextAction, TextStyle::caption2, QFont::Medium);
        next->setObjectName(QStringLiteral("nextAction"));
        column->addWidget(next);
        sensitive << next;
    } else {
        auto* summary = new QHBoxLayout;
        QWidget* text =
            symbolText(QStringLiteral("flame.fill"), habitsText(s) + QStringLiteral(" · %1-day streak").arg(s.streak),
                       TextStyle::caption2);
        text->setObjectName(QStringLiteral("habitSummary"));
        summary->addWidget(text, 1);
        summary->addWidget(waterButton(actions));
        column->addLayout(summary);
    }
    row->addLayout(column, 1);
    (void)context;
}

}  // namespace

QString familyName(WidgetFamily family) { return QString::fromLatin1(row(family).name); }
QString familyTitle(WidgetFamily family) { return QString::fromLatin1(row(family).title); }
QSize familySize(WidgetFamily family) { return row(family).size; }
// The reverse of familyName(): an exact, case-sensitive match. An unknown name gives nullopt and
// not the fallback of row(), so a bad entry is not mistaken for a small widget.
std::optional<WidgetFamily> familyNamed(const QString& name) {
    for (const FamilyRow& r : kFamilies)
        if (name == QLatin1String(r.name)) return r.family;
    return std::nullopt;
}

QStringList assistantQuestions() {
    return {QStringLiteral("What do I need to remember today?"), QStringLiteral("Plan my day"),
            QStringLiteral("Which bills are due soon?")};
}

// Without a question the link only opens the assistant; with one, "Plan my day" adds
// q=Plan%20my%20day. A percent sign is itself encoded, so 100% becomes 100%25 and strict parsing
// accepts it.
QUrl buildAssistantURL(const std::optional<QString>& question) {
    QByteArray link = "tessaly://assistant";
    // Letters, digits, the unreserved marks and the query's punctuation stay as they are.
    if (question) link += "?q=" + QUrl::toPercentEncoding(*question, "!$&'()*+,;=:@/?");
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

// Uses the stored snapshot when there is one, else the sample. isPlaceholder is set only for a
// sample outside the gallery, and lifeWidgetView() then redacts the whole view.
LifeEntry lifeEntry(const WidgetContext& context) {
    LifeEntry entry;
    entry.date = QDateTime::currentDateTimeUtc();
    if (std::optional<LifeWidgetSnapshot> stored = loadLifeSnapshot()) {
        entry.snapshot = std::move(*stored);
        return entry;
    }
    entry.snapshot = sampleLifeSnapshot();
    // In the gallery the sample shows as a demonstration; placed, it is never taken for the user's.
    entry.isPlaceholder = !context.isPreview;
    return entry;
}

// Returns a surface without a parent, which the caller takes over. The switch fills it and gathers
// the sensitive parts; redaction comes last, when the parts exist and sit in their layout.
QWidget* lifeWidgetView(const LifeEntry& entry, const WidgetContext& context, WidgetActions& actions) {
    const LifeWidgetSnapshot& s = entry.snapshot;
    auto* surface = new WidgetSurface(context.family, actions);
    surface->setObjectName(QStringLiteral("lifeWidget"));
    QList<QWidget*> sensitive;
    switch (context.family) {
    case WidgetFamily::systemMedium: {
        auto* row = new QHBoxLayout(surface);
        row->setContentsMargins(14, 12, 14, 12);
        lifeMedium(row, s, context, actions, sensitive);
        break;
    }
    case WidgetFamily::accessoryCircular: {
        auto* box = new QVBoxLayout(surface);
        box->setContentsMargins(4, 4, 4, 4);
        box->addWidget(new ScoreRing(s.lifeScore, 5, 66), 0, Qt::AlignCenter);
        break;
    }
    case WidgetFamily::accessoryRectangular: {
        auto* column = new QVBoxLayout(surface);
        column->setContentsMargins(10, 6, 10, 6);
        column->setSpacing(2);
        QLabel* headline =
            styledLabel(QStringLiteral("Life %1 · ").arg(s.lifeScore) + habitsText(s), TextStyle::headline);
        headline->setObjectName(QStringLiteral("lifeHeadline"));
        column->addWidget(headline);
        QLabel* second = styledLabel(s.nextAction.value_or(QStringLiteral("%1-day check-in streak").arg(s.streak)),
                                     TextStyle::caption);
        second->setObjectName(s.nextAction ? QStringLiteral("nextAction") : QStringLiteral("lifeStreak"));
        second->setWordWrap(true);
        // Caps the label at two lines: with a line spacing of 15 pixels it is at most 30 high,
        // however long the action is.
        second->setMaximumHeight(2 * QFontMetrics(second->font()).lineSpacing());
        column->addWidget(second);
        if (s.nextAction) sensitive << second;
        column->addStretch(1);
        break;
    }
    case WidgetFamily::systemSmall: {
        auto* column = new QVBoxLayout(surface);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        column->addWidget(new ScoreRing(s.lifeScore, 6, 64));
        column->addStretch(1);
        QWidget* habits =
            symbolText(QStringLiteral("checkmark.circle.fill"), habitsText(s), TextStyle::caption, QFont::DemiBold);
        habits->setObjectName(QStringLiteral("lifeHabits"));
        column->addWidget(habits);
        // A habit name needs both the permission to show details and a habit left; otherwise the
        // streak fills the place.
        if (s.showDetails && !s.remainingHabits.isEmpty()) {
            QLabel* next = styledLabel(QStringLiteral("Next: ") + s.remainingHabits.first(), TextStyle::caption2,
                                       QFont::Normal, true);
            next->setObjectName(QStringLiteral("lifeNextHabit"));
            column->addWidget(next);
            sensitive << next;
        } else {
            QLabel* streak =
                styledLabel(QStringLiteral("%1-day streak").arg(s.streak), TextStyle::caption2, QFont::Normal, true);
            streak->setObjectName(QStringLiteral("lifeStreak"));
            column->addWidget(streak);
        }
        break;
    }
    case WidgetFamily::control:  // the life widget is offered in no control family
        break;
    }
    // The placeholder case comes first: redactAll() takes the whole surface, so the sensitive
    // parts need no separate pass. With real data only the gathered parts are hidden, and only
    // when privacyReduced is set.
    if (entry.isPlaceholder)
        redactAll(surface);
    else if (context.privacyReduced)
        for (QWidget* part : sensitive) redact(surface, part);
    return surface;
}

// The small family shows one question and makes the whole surface its link. Otherwise each
// question gets a button with its own link, and the surface itself links to the assistant without
// a question.
QWidget* assistantWidgetView(const WidgetContext& context, WidgetActions& actions) {
    auto* surface = new WidgetSurface(context.family, actions);
    surface->setObjectName(QStringLiteral("assistantWidget"));
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    column->addWidget(symbolText(QStringLiteral("sparkles"), QStringLiteral("Ask Tessaly"), TextStyle::caption,
                                 QFont::Bold, assistantAccent()));
    const QStringList questions = assistantQuestions();
    if (context.family == WidgetFamily::systemSmall) {
        column->addStretch(1);
        QLabel* question = styledLabel(questions.first(), TextStyle::subheadline, QFont::Medium);
        question->setWordWrap(true);
        question->setObjectName(QStringLiteral("question0"));
        column->addWidget(question);
        column->addStretch(1);
        column->addWidget(symbolText(QStringLiteral("arrow.up.circle.fill"), QStringLiteral("Ask"), TextStyle::caption,
                                     QFont::Bold, assistantAccent()));
        surface->setLink(buildAssistantURL(questions.first()));
        return surface;
    }
    QColor fill = assistantAccent();
    fill.setAlphaF(0.12f);
    for (qsizetype i = 0; i < questions.size(); ++i) {
        auto* link = new QPushButton(questions[i]);
        link->setObjectName(QStringLiteral("question%1").arg(i));
        link->setFont(ts::design::textStyleFont(TextStyle::caption));
        link->setIcon(
            ts::design::symbolIcon(QStringLiteral("arrow.up.right"), ts::design::secondaryLabel(link->palette()), 12));
        // Right-to-left layout puts the icon to the right of the text.
        link->setLayoutDirection(Qt::RightToLeft);
        link->setCursor(Qt::PointingHandCursor);
        // HexArgb keeps the 0.12 alpha in the colour; the plain hex form would drop it and give a
        // solid background.
        link->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: none;"
                                           " border-radius: 8px; background: %1; }")
                                .arg(fill.name(QColor::HexArgb)));
        const QUrl url = buildAssistantURL(questions[i]);
        QObject::connect(link, &QPushButton::clicked, [&actions, url] { actions.openLink(url); });
        column->addWidget(link);
    }
    column->addStretch(1);
    surface->setLink(buildAssistantURL());
    return surface;
}

// A single row of icon and text without buttons; the surface's link is its one action, and it
// carries no question.
QWidget* assistantControlView(WidgetActions& actions) {
    auto* surface = new WidgetSurface(WidgetFamily::control, actions);
    surface->setObjectName(QStringLiteral("askAssistantControl"));
    surface->setAccessibleName(QStringLiteral("Ask Tessaly"));
    surface->setToolTip(QStringLiteral("Opens the assistant."));
    surface->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(14, 0, 14, 0);
    row->addWidget(symbolText(QStringLiteral("sparkles"), QStringLiteral("Ask Tessaly"), TextStyle::subheadline,
                              QFont::DemiBold, assistantAccent()),
                   0, Qt::AlignCenter);
    surface->setLink(buildAssistantURL());
    return surface;
}

// The host checks new placements against this list and watches these kinds for reloads. A kind
// here needs a branch in timeline(), or its window stays empty, and a family here needs a case in
// the kind's view builder.
QList<WidgetDescription> TessalyWidgetsBundle::widgets() const {
    using F = WidgetFamily;
    return {
        {QString::fromLatin1(kLifeKind),
         QStringLiteral("Life Score"),
         QStringLiteral("Your Life Score, today's habits and the next best action. Details hide while your screen is "
                        "locked."),
         {F::systemSmall, F::systemMedium, F::accessoryCircular, F::accessoryRectangular}},
        {QString::fromLatin1(kGlanceKind),
         QStringLiteral("Glance"),
         QStringLiteral("What needs you next, at a glance. Details hide while your screen is locked."),
         {F::systemSmall, F::systemMedium}},
        {QString::fromLatin1(kAssistantKind),
         QStringLiteral("Ask Tessaly"),
         QStringLiteral("Ask your private assistant a question in one tap."),
         {F::systemSmall, F::systemMedium}},
        {QString::fromLatin1(kAssistantControlKind),
         QStringLiteral("Ask Tessaly"),
         QStringLiteral("Opens the assistant."),
         {F::control}},
    };
}

// The life and glance views carry a reload date counted from now. The assistant ones show fixed
// content and carry none, so the host sets no timer for them. An unknown kind gives nullopt, and
// the host then leaves the window as it is.
std::optional<WidgetTimeline> TessalyWidgetsBundle::timeline(const QString& kind, const WidgetContext& context,
                                                             WidgetActions& actions) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (kind == QLatin1String(kLifeKind))
        return WidgetTimeline{lifeWidgetView(lifeEntry(context), context, actions), now.addSecs(lifeReloadSeconds)};
    if (kind == QLatin1String(kGlanceKind))
        return WidgetTimeline{glanceWidgetView(glanceEntry(context), context, actions),
                              now.addSecs(glanceReloadSeconds)};
    if (kind == QLatin1String(kAssistantKind))
        return WidgetTimeline{assistantWidgetView(context, actions), std::nullopt};
    if (kind == QLatin1String(kAssistantControlKind))
        return WidgetTimeline{assistantControlView(actions), std::nullopt};
    return std::nullopt;
}

}  // namespace tessaly_widgets
