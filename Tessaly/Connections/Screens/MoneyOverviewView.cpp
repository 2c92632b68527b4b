/*
 * Shows a finance page computed from expenses, bills, subscriptions and budget plans, and opens
 * detail screens in front of it in a stack. Each refresh() reads the stores into one summary,
 * takes the mode from the preferences and replaces the whole content widget, so nothing inside
 * that widget may hold state that has to outlive a change. Store signals, the readers' callback
 * and the mode buttons all end in refresh(). The stack keeps the overview at index 0 and at most
 * one pushed page after it. A budget tracker link that comes too early is remembered in a
 * process-wide flag, which the next view built consumes.
 */
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"

#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AccessibleRoles.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Documents/Screens/BudgetTrackerViews.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/Screens/LifeAdminViews.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace ts::design;
using money_overview::currencyText;

namespace {

// A link that came before the Finance section was built opens the tracker once it is.
bool& budgetTrackerPending() {
    // A flag and not a count: several early links still open the tracker once.
    static bool pending = false;
    return pending;
}

// An invalid colour, which is the default, leaves the label's palette untouched; a valid one goes
// into the label's own palette. Wrapping is turned off here, so a caller with a long text has to
// turn it on again afterwards.
QLabel* styledLabel(const QString& text, TextStyle style, const QColor& color = {},
                    QFont::Weight weight = QFont::Normal) {
    auto* label = plainTextLabel(text, style, weight);
    label->setWordWrap(false);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}

// A titled group of rows on a card; `name` names the card for tests.
QVBoxLayout* addSection(QVBoxLayout* column, const QString& name, const QString& header) {
    // The heading sits in the column above the card, not inside it, and takes the card's name plus
    // "Header": "leakRadar" gives "leakRadarHeader". With an empty header only the card is added.
    // The returned layout is the card's own, so rows added to it land on the card.
    if (!header.isEmpty()) {
        auto* heading = plainTextLabel(header, TextStyle::subheadline, QFont::DemiBold);
        heading->setObjectName(name + QStringLiteral("Header"));
        QPalette pal = heading->palette();
        pal.setColor(QPalette::WindowText, secondaryLabel(heading->palette()));
        heading->setPalette(pal);
        column->addWidget(heading);
    }
    auto* card = new TSCard(14);
    card->setObjectName(name);
    auto* rows = new QVBoxLayout(card);
    rows->setSpacing(8);
    column->addWidget(card);
    return rows;
}

QPushButton* linkButton(const QString& name, const QString& text, const QString& symbol, bool enabled) {
    auto* button = new QPushButton(symbolIcon(symbol, brandPrimary(), 18), literalText(text));
    button->setObjectName(name);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    button->setEnabled(enabled);
    if (!enabled) button->setToolTip(QStringLiteral("Not available yet"));
    return button;
}

// A link button that opens the screen of a "tessaly://HOST" link.
QPushButton* screenLinkButton(const QString& name, const QString& text, const QString& symbol, const QString& host) {
    QPushButton* button = linkButton(name, text, symbol, true);
    QObject::connect(button, &QPushButton::clicked, button,
                     [host] { ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://") + host)); });
    return button;
}

// The switch has no default, so a compiler can warn when a new tint is left out here; the return
// after it serves only values outside the enumerators. tintName() has to be extended together with
// this.
QColor tintColor(money_overview::BarTint tint) {
    switch (tint) {
    case money_overview::BarTint::green: return systemGreen();
    case money_overview::BarTint::orange: return systemOrange();
    case money_overview::BarTint::red: return systemRed();
    }
    return systemGreen();
}

// The budget bar carries this name in its "tint" property, so the chosen tint can be read back
// without comparing colours. A value outside the enumerators gives an empty string.
QString tintName(money_overview::BarTint tint) {
    switch (tint) {
    case money_overview::BarTint::green: return QStringLiteral("green");
    case money_overview::BarTint::orange: return QStringLiteral("orange");
    case money_overview::BarTint::red: return QStringLiteral("red");
    }
    return {};
}

}  // namespace

// ---- chart ----------------------------------------------------------------------------

EfficiencyChart::EfficiencyChart(QList<money_overview::EfficiencyMonth> series, QWidget* parent)
    : QWidget(parent), m_series(std::move(series)) {
    setObjectName(QStringLiteral("efficiencyChart"));
    setMinimumHeight(114);
    QStringList description;
    // A screen reader gets the figures that paintEvent() draws as text. Both cut the share with
    // int() instead of rounding, so 0.875 is 87% in either place; change the two expressions
    // together or they will disagree.
    for (const auto& month : m_series)
        description << month.name + u' ' + QString::number(int(month.share * 100)) + u'%';
    setAccessibleDescription(description.join(QStringLiteral(", ")));
}

void EfficiencyChart::paintEvent(QPaintEvent*) {
    // Also keeps the width calculation below from dividing by zero.
    if (m_series.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = int(m_series.size());
    const double gap = 10;
    // The bars share what is left after the gaps between them. Six months in 350 pixels leave 350
    // - 50 = 300, so each bar is 50 wide and they start at 0, 60, 120 and so on.
    const double width = (rect().width() - gap * (n - 1)) / n;
    QFont small = designFont(10, QFont::DemiBold);
    QFont name = designFont(10);
    const int labelHeight = 14;
    for (int i = 0; i < n; ++i) {
        const auto& month = m_series.at(i);
        const double x = i * (width + gap);
        // A full share is 82 pixels high, and the floor of 12 keeps a month with little or nothing
        // saved visible. A share of 0.5 gives 41, while 0.1 would give 8.2 and is raised to 12, so
        // very small shares look alike and only the percentage tells them apart.
        const double barHeight = std::max(month.share * 82.0, 12.0);
        const double nameTop = rect().height() - labelHeight;
        // Laid out from the bottom up: the name, a gap of 4, the bar, another gap of 4, the
        // percentage. At a height of 114 the name starts at 100 and the bar ends at 96; a share of
        // 0.5 then puts the bar's top at 55 and the percentage between 37 and 51.
        const QRectF bar(x, nameTop - 4 - barHeight, width, barHeight);
        QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
        fill.setColorAt(0, systemGreen());
        fill.setColorAt(1, systemTeal());
        QPainterPath path;
        path.addRoundedRect(bar, 6, 6);
        p.fillPath(path, fill);
        p.setFont(small);
        p.setPen(systemGreen());
        p.drawText(QRectF(x, bar.top() - 4 - labelHeight, width, labelHeight), Qt::AlignCenter,
                   QString::number(int(month.share * 100)) + u'%');
        p.setFont(name);
        p.setPen(secondaryLabel(palette()));
        p.drawText(QRectF(x, nameTop, width, labelHeight), Qt::AlignCenter, month.name);
    }
}

// ---- view -----------------------------------------------------------------------------

MoneyOverviewView::MoneyOverviewView(QWidget* parent)
    : MoneyOverviewView(Stores{&ExpenseTracker::shared(),
                               &LifeAdminAgent::shared(),
                               workspace::Readers::shared(),
                               &ts::Preferences::standard(),
                               {},
                               {},
                               {},
                               {}},
                        parent) {}

// The pointers and functions in the stores may be null: the matching connection is then skipped,
// and refresh() works with empty lists or the system clock instead. The view does not delete the
// stores it points to, so they have to outlive it.
MoneyOverviewView::MoneyOverviewView(Stores stores, QWidget* parent) : QWidget(parent), m_stores(std::move(stores)) {
    setObjectName(QStringLiteral("MoneyOverviewView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    m_overview = new QWidget;
    auto* column = new QVBoxLayout(m_overview);
    column->setContentsMargins(24, 8, 24, 0);
    column->setSpacing(10);
    column->addWidget(plainTextLabel(QStringLiteral("Finance"), TextStyle::title, QFont::Bold));

    // The segment row.
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("modePicker"));
    segments->setAccessibleName(QStringLiteral("Finance View"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QStringList names{QStringLiteral("Overview"), QStringLiteral("Flex & Leaks"), QStringLiteral("Progress")};
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(literalText(names.at(i)));
        button->setObjectName(QStringLiteral("mode.%1").arg(i));
        button->setCheckable(true);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        // It is also the mode number that is stored, so reordering the names changes what a saved
        // mode means.
        connect(button, &QPushButton::clicked, this, [this, i] { setFinanceMode(i); });
        row->addWidget(button);
        m_modes.append(button);
    }
    ts::design::markAsTabs(segments, {m_modes.begin(), m_modes.end()});
    row->addStretch();
    column->addWidget(segments);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::StrongFocus);  // the keyboard scrolls the overview
    markSectionFocus(scroll);
    auto* holder = new QWidget;
    m_overviewColumn = new QVBoxLayout(holder);
    m_overviewColumn->setContentsMargins(0, 0, 0, 16);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    m_stack->addWidget(m_overview);

    const auto update = [this] { refresh(); };
    if (m_stores.expenses) connect(m_stores.expenses, &ExpenseTracker::changed, this, update);
    if (m_stores.admin) connect(m_stores.admin, &LifeAdminAgent::changed, this, update);
    if (m_stores.preferences)
        connect(m_stores.preferences, &ts::Preferences::changed, this, [this](const QString& key) {
            // Other keys do not affect this page, and rebuilding all of it for each of them would
            // be wasted work. Listening to the key also lets the page follow a mode that was set
            // from elsewhere.
            if (key == modeKey) refresh();
        });
    if (m_stores.readers.onChange) {
        // This callback is a plain function with no receiver whose destruction would disconnect
        // it. The QPointer becomes null when the view is destroyed, so a call that comes later
        // does nothing.
        QPointer<MoneyOverviewView> self(this);
        m_stores.readers.onChange([self] {
            if (self) self->refresh();
        });
    }
    // Has to come after the mode buttons and m_overviewColumn are set up, because refresh() checks
    // the buttons and adds the content to that column.
    refresh();
    // The exchange clears the flag while reading it, so one early link opens the tracker in one
    // view and views built later start on the overview.
    if (std::exchange(budgetTrackerPending(), false)) showBudgetTracker();
}

int MoneyOverviewView::financeMode() const {
    // The mode has no copy in the view; the preferences are its only home. Without preferences it
    // is 0, the plain overview, whatever button is clicked.
    return m_stores.preferences ? int(m_stores.preferences->integerValue(modeKey, 0)) : 0;
}

void MoneyOverviewView::setFinanceMode(int mode) {
    if (m_stores.preferences) m_stores.preferences->set(modeKey, qint64(mode));
    // Needed even if the stored mode stays the same: a click toggles a checkable button, so
    // clicking the current mode would leave it unchecked until refresh() sets the buttons again.
    refresh();
}

void MoneyOverviewView::refresh() {
    // One instant is read here and used for the summary, the flex calculator and the efficiency
    // series, so a refresh that runs across midnight or a month's end cannot mix two periods.
    const QDateTime now = m_stores.clock ? m_stores.clock() : QDateTime::currentDateTimeUtc();
    const QList<Subscription> subscriptions =
        m_stores.admin ? m_stores.admin->activeSubscriptions() : QList<Subscription>();
    const QList<workspace::BudgetPlan> plans =
        m_stores.readers.budgetPlans ? m_stores.readers.budgetPlans() : QList<workspace::BudgetPlan>();
    // A missing store counts as an empty list, so the page still builds with zero totals. The
    // subscriptions and plans fetched above are used again by the mode cards below, which keeps
    // those cards and the summary on the same data.
    m_summary = MoneySummary::make(m_stores.expenses ? m_stores.expenses->expenses() : QList<Expense>(),
                                   m_stores.admin ? m_stores.admin->bills() : QList<Bill>(), subscriptions,
                                   &MoneySummary::monthlyCost, plans, now);
    const int mode = financeMode();
    for (int i = 0; i < m_modes.size(); ++i) m_modes.at(i)->setChecked(i == mode);

    // There is no content yet on the first call. Later the old widget is detached at once, so that
    // it vanishes and lookups by object name no longer find it, but it is deleted only when the
    // event loop gets to it. A button in it whose click led to this refresh can thus finish its
    // handler.
    if (m_content) {
        m_overviewColumn->removeWidget(m_content);
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("financeContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Modes 1 and 2 put cards of their own above the summary, links and lists that follow for
    // every mode. Mode 0, or any other stored value, shows just those common parts.
    if (mode == 1) {
        const money_overview::FlexCalculator flex = money_overview::flexCalculator(m_summary, subscriptions, now);
        QVBoxLayout* rows =
            addSection(column, QStringLiteral("flexCalculator"), QStringLiteral("Flex & Sinking-Fund Calculator"));
        // The name goes on the amount label, not on the caption, so a lookup finds the value. The
        // invalid colour for a row that is not strong tells styledLabel() to keep the normal text
        // colour.
        const auto amountRow = [rows](const QString& name, const QString& label, const QString& value, bool strong) {
            auto* line = new QHBoxLayout;
            const QColor color = strong ? systemGreen() : QColor();
            const QFont::Weight weight = strong ? QFont::Bold : QFont::Normal;
            line->addWidget(styledLabel(label, TextStyle::subheadline, color, weight));
            line->addStretch();
            auto* amount = styledLabel(value, TextStyle::subheadline, color, weight);
            amount->setObjectName(name);
            line->addWidget(amount);
            rows->addLayout(line);
        };
        amountRow(QStringLiteral("fixedMonthlyBills"), QStringLiteral("Fixed Monthly Bills"),
                  currencyText(flex.fixedMonthlyBills), false);
        amountRow(QStringLiteral("sinkingFund"), QStringLiteral("Non-Monthly Sinking Fund (Annual ÷ 12)"),
                  currencyText(flex.sinkingFund), false);
        amountRow(QStringLiteral("safeToSpend"), QStringLiteral("Safe to Spend Today"),
                  money_overview::safeToSpendText(flex), true);
        QVBoxLayout* radar =
            addSection(column, QStringLiteral("leakRadar"), QStringLiteral("Subscription Leak & Price-Hike Radar"));
        radar->addWidget(screenLinkButton(QStringLiteral("link.scanStatement"),
                                          QStringLiteral("Scan Statement for Subscription Leaks & Price Hikes"),
                                          QStringLiteral("waveform.path.ecg"), QStringLiteral("recurring-charges")));
    } else if (mode == 2) {
        QVBoxLayout* chart = addSection(column, QStringLiteral("efficiency"),
                                        QStringLiteral("6-Month Savings & Flex Budget Efficiency (%)"));
        const QList<money_overview::EfficiencyMonth> series = money_overview::efficiencySeries(plans, now);
        // The chart paints nothing for an empty series, so a sentence takes its place and the card
        // is not left blank.
        if (series.isEmpty()) {
            auto* none = styledLabel(QStringLiteral("No budget plans in the last six months. Plan a month's budget "
                                                    "to see how much of it you keep."),
                                     TextStyle::subheadline, secondaryLabel(palette()));
            none->setObjectName(QStringLiteral("efficiencyEmpty"));
            none->setWordWrap(true);
            chart->addWidget(none);
        } else {
            chart->addWidget(new EfficiencyChart(series));
        }
        QVBoxLayout* research = addSection(column, QStringLiteral("research"),
                                           QStringLiteral("🔬 Evidence-based: research on mental accounting"));
        auto* note = styledLabel(
            QStringLiteral("Keeping fixed bills, a non-monthly sinking fund (annual renewals ÷ 12) and a daily "
                           "safe-to-spend allowance apart avoids the budget fallacy, in which irregular annual "
                           "charges derail monthly savings."),
            TextStyle::caption, secondaryLabel(palette()));
        note->setWordWrap(true);
        research->addWidget(note);
    }

    // Summary: three tiles, the budget bar, the reimbursable line.
    QVBoxLayout* summary = addSection(column, QStringLiteral("summarySection"), {});
    auto* tiles = new QGridLayout;
    double dueTotal = 0;
    // Adds up the same list that "Coming Up" shows below, so the tile equals the sum of those
    // rows. With nothing due the tile shows a zero amount and the section is left out.
    for (const MoneySummary::Due& due : m_summary.upcoming) dueTotal += due.amount;
    // Capturing by reference is fine because the lambda is used only within this call. The index
    // is the grid column, and an equal stretch for each column makes the three tiles share the
    // width.
    const auto tile = [&](int index, const QString& name, double value, const QString& label,
                          std::optional<money_overview::ChangeLine> change) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* valueLabel = styledLabel(currencyText(value), TextStyle::headline);
        valueLabel->setObjectName(QStringLiteral("tile.%1.value").arg(name));
        valueLabel->setAlignment(Qt::AlignHCenter);
        cell->addWidget(valueLabel);
        auto* caption = styledLabel(label, TextStyle::caption2, secondaryLabel(palette()));
        caption->setAlignment(Qt::AlignHCenter);
        cell->addWidget(caption);
        // Only a tile that gets a change line has a third row. The stretch after it takes up the
        // spare height in the shorter tiles, so the values stay level along the top.
        if (change) {
            auto* line = styledLabel(change->text, TextStyle::caption2,
                                     change->highlight ? systemOrange() : secondaryLabel(palette()));
            line->setObjectName(QStringLiteral("tile.%1.change").arg(name));
            line->setAlignment(Qt::AlignHCenter);
            cell->addWidget(line);
        }
        cell->addStretch();
        tiles->addLayout(cell, 0, index);
        tiles->setColumnStretch(index, 1);
    };
    tile(0, QStringLiteral("spent"), m_summary.spentThisMonth, QStringLiteral("Spent this month"),
         money_overview::changeLine(m_summary.spentThisMonth, m_summary.spentLastMonth));
    tile(1, QStringLiteral("due"), dueTotal, QStringLiteral("Due in 30 days"), std::nullopt);
    tile(2, QStringLiteral("subscriptions"), m_summary.subscriptionsMonthly, QStringLiteral("Subscriptions / mo"),
         std::nullopt);
    summary->addLayout(tiles);
    // The whole block is left out when budgetBar() returns nothing to show.
    if (const auto bar = money_overview::budgetBar(m_summary)) {
        auto* budget = new QWidget;
        budget->setObjectName(QStringLiteral("budgetBar"));
        auto* lines = new QVBoxLayout(budget);
        lines->setContentsMargins(0, 4, 0, 0);
        lines->setSpacing(4);
        // The work budget (the Budgets screen's plan), not the household planner's: the label
        // says so, and says which spending it counts.
        auto* text = styledLabel(QStringLiteral("Work budget: ") + currencyText(bar->actual) + QStringLiteral(" of ") +
                                     currencyText(bar->total),
                                 TextStyle::subheadline);
        text->setObjectName(QStringLiteral("budgetText"));
        lines->addWidget(text);
        // Chooses the explanation by comparing two figures. With 400 spent this month and 450 on
        // the plan's items, the items are named as the basis; with 300 on the items, the month's
        // spending is named and the 300 is added for comparison. Missing item figures count as 0,
        // and equal figures name the items.
        const double items = m_summary.budgetItemsSpent.value_or(0);
        auto* basis =
            styledLabel(items >= m_summary.spentThisMonth
                            ? QStringLiteral("Spent as recorded on the plan's items")
                            : QStringLiteral("Spent this month; the plan's items record ") + currencyText(items),
                        TextStyle::caption, secondaryLabel(palette()));
        basis->setObjectName(QStringLiteral("budgetBasis"));
        basis->setWordWrap(true);
        lines->addWidget(basis);
        auto* progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("budgetProgress"));
        // A thousand steps instead of a hundred make the bar move in tenths of a percent: a
        // fraction of 0.4567 gives 456. QProgressBar ignores values outside its range, so the
        // fraction has to lie between 0 and 1.
        progress->setRange(0, 1000);
        progress->setValue(int(bar->fraction * 1000));
        progress->setTextVisible(false);
        progress->setFixedHeight(8);
        progress->setProperty("tint", tintName(bar->tint));
        const QColor gray = secondaryLabel(palette());
        const QString track =
            QStringLiteral("rgba(%1, %2, %3, 0.18)").arg(gray.red()).arg(gray.green()).arg(gray.blue());
        // The arg() overload with two strings fills both places in one pass, so the track colour
        // put in first is not searched for placeholders. The track is the secondary text colour at
        // 18% opacity, and the chunk takes the tint.
        progress->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 4px; background: %1; }"
                                               "QProgressBar::chunk { border-radius: 4px; background: %2; }")
                                    .arg(track, tintColor(bar->tint).name()));
        lines->addWidget(progress);
        summary->addWidget(budget);
    }
    // Nothing to claim means no line at all, rather than one that shows a zero amount.
    if (m_summary.reimbursable > 0) {
        auto* line = new QHBoxLayout;
        auto* symbol = new SymbolLabel(QStringLiteral("arrow.uturn.backward.circle"));
        symbol->setColor(brandPrimary());
        line->addWidget(symbol);
        auto* text =
            styledLabel(currencyText(m_summary.reimbursable) + QStringLiteral(" of reimbursable expenses to claim"),
                        TextStyle::subheadline);
        text->setObjectName(QStringLiteral("reimbursableLine"));
        line->addWidget(text, 1);
        summary->addLayout(line);
    }

    // Links to the money screens; those not built yet stay disabled.
    QVBoxLayout* links = addSection(column, QStringLiteral("linksSection"), {});
    links->addWidget(screenLinkButton(QStringLiteral("link.budgetPlanner"),
                                      QStringLiteral("Household budget planner: plan the month & safe-to-spend"),
                                      QStringLiteral("chart.pie.fill"), QStringLiteral("budget-planner")));
    links->addWidget(screenLinkButton(
        QStringLiteral("link.recurringCharges"), QStringLiteral("Find recurring charges in a statement"),
        QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), QStringLiteral("recurring-charges")));
    links->addWidget(
        screenLinkButton(QStringLiteral("link.connectHub"), QStringLiteral("Renewals, calendars & connections"),
                         QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("organize")));

    if (!m_summary.upcoming.isEmpty()) {
        QVBoxLayout* rows = addSection(column, QStringLiteral("comingUp"), QStringLiteral("Coming Up"));
        int index = 0;
        for (const MoneySummary::Due& due : m_summary.upcoming) {
            auto* line = new QHBoxLayout;
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            texts->addWidget(styledLabel(due.name, TextStyle::subheadline));
            // The kind decides the colour as well as the text: isOverdueKind() tests the very
            // string shown here, so rewording a kind where the summary is made also affects which
            // rows turn red.
            auto* kind = styledLabel(
                due.kind + QStringLiteral(" · ") + ts::Formatters::date(due.date, ts::DatePlace::row),
                TextStyle::caption, money_overview::isOverdueKind(due.kind) ? systemRed() : secondaryLabel(palette()));
            // Rows are named by position, "due.0.kind" for the first, because names of bills may
            // repeat. The positions follow the summary's order and can shift with each refresh.
            kind->setObjectName(QStringLiteral("due.%1.kind").arg(index));
            texts->addWidget(kind);
            line->addLayout(texts);
            line->addStretch();
            auto* amount = styledLabel(currencyText(due.amount), TextStyle::subheadline);
            line->addWidget(amount);
            rows->addLayout(line);
            ++index;
        }
    }
    if (!m_summary.byCategory.isEmpty()) {
        QVBoxLayout* rows = addSection(column, QStringLiteral("byCategory"), QStringLiteral("This Month by Category"));
        for (const MoneySummary::Category& category : m_summary.byCategory) {
            auto* line = new QHBoxLayout;
            line->addWidget(styledLabel(category.name, TextStyle::subheadline));
            line->addStretch();
            auto* amount =
                styledLabel(currencyText(category.amount), TextStyle::subheadline, secondaryLabel(palette()));
            amount->setObjectName(QStringLiteral("category.") + category.name);
            line->addWidget(amount);
            rows->addLayout(line);
        }
    }

    QVBoxLayout* manage = addSection(column, QStringLiteral("manageSection"), QStringLiteral("Manage"));
    auto* expenses = linkButton(QStringLiteral("link.expenses"), QStringLiteral("Expenses"),
                                QStringLiteral("dollarsign.circle"), true);
    // The buttons in this group push a screen onto this view's own stack, whereas the links
    // further up go through openScreenLink() and leave it to the link's handler where the screen
    // appears.
    connect(expenses, &QPushButton::clicked, this, &MoneyOverviewView::showExpenses);
    manage->addWidget(expenses);
    auto* budgets =
        linkButton(QStringLiteral("link.budgets"), QStringLiteral("Work budgets"), QStringLiteral("chart.pie"), true);
    connect(budgets, &QPushButton::clicked, this, &MoneyOverviewView::showBudgetTracker);
    manage->addWidget(budgets);
    auto* bills = linkButton(QStringLiteral("billsAndSubscriptions"), QStringLiteral("Bills & Subscriptions"),
                             QStringLiteral("house"), true);
    connect(bills, &QPushButton::clicked, this, &MoneyOverviewView::showBillsAndSubscriptions);
    manage->addWidget(bills);
    // Takes the spare height on a tall window, so the cards stay together at the top instead of
    // spreading out.
    column->addStretch();
    m_overviewColumn->addWidget(m_content);
}

// Puts a screen on a page with a back button and brings it to the front. The page becomes the
// screen's parent through the layout, so the screen must be newly made for this call and is
// destroyed along with the page.
void MoneyOverviewView::push(QWidget* screen) {
    // Index 1 is taken each time because a removal moves the later pages down; index 0, the
    // overview, is never touched. removeWidget() does not delete the page, hence deleteLater(),
    // which also lets a handler still running in the old screen return first.
    while (m_stack->count() > 1) {
        QWidget* old = m_stack->widget(1);
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("financePushed"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 4, 0, 0);
    QPushButton* back = backButton(QStringLiteral("Finance"));
    connect(back, &QPushButton::clicked, this, &MoneyOverviewView::showOverview);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(screen, 1);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

void MoneyOverviewView::showExpenses() {
    // A factory from the stores comes first, then a view on this page's own expense store, and
    // only without either the view's default constructor. The screen thus edits the same expenses
    // that the overview adds up, and their changed signal refreshes the page behind it.
    push(m_stores.makeExpenses
             ? m_stores.makeExpenses()
             : (m_stores.expenses ? new ExpenseTrackerView(*m_stores.expenses) : new ExpenseTrackerView));
}

void MoneyOverviewView::showBillsAndSubscriptions() {
    // Same order of choice as in showExpenses(). The clock is handed on too, so that the pushed
    // screen and the overview reckon due dates from the same time source.
    push(m_stores.makeBillsAndSubscriptions
             ? m_stores.makeBillsAndSubscriptions()
             : (m_stores.admin ? new LifeAdminHubView(*m_stores.admin, m_stores.clock) : new LifeAdminHubView));
}

void MoneyOverviewView::showBudgetTracker() {
    // A factory replaces the tracker completely, so none of the services below are put together
    // for it.
    if (m_stores.makeBudgetTracker) return push(m_stores.makeBudgetTracker());
    BudgetTrackerHubView::Services services = BudgetTrackerHubView::Services::application();
    // Starts from the application's services but swaps in this view's expense store if it has one;
    // otherwise the tracker and the overview could count different expenses.
    if (m_stores.expenses) services.expenses = m_stores.expenses;
    services.expenseRow = [](QObject* parent) { return new secretary::ExpenseRowDelegate(parent); };
    push(new BudgetTrackerHubView(std::move(services)));
}

void registerBudgetTrackerLink(QWidget* root) {
    // The registered handler can outlive the window, so it holds a guarded pointer. Once the root
    // is gone, the link still switches the section but opens nothing and sets no flag.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("budget-tracker"), [guard](const QUrl&) {
        // The switch comes before the search, so a finance view that is built during the switch is
        // already found. If there is still none, the flag is left for the constructor to pick up.
        AppRouter::shared().setSection(RootSection::money);
        if (!guard) return;
        if (auto* finance = guard->findChild<MoneyOverviewView*>())
            finance->showBudgetTracker();
        else
            budgetTrackerPending() = true;
    });
}

// The pushed page stays in the stack behind the overview, with its state and its memory, until the
// next push() removes it.
void MoneyOverviewView::showOverview() { m_stack->setCurrentWidget(m_overview); }

// Compares the current widget instead of counting pages, since a page remains in the stack after
// the user has gone back.
bool MoneyOverviewView::showsOverview() const { return m_stack->currentWidget() == m_overview; }

#include "moc_MoneyOverviewView.cpp"
