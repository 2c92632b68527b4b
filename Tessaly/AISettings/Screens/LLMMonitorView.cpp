/*
 * Shows the usage records held by an LLMUsageTracker as a page with four tabs, and lets the user
 * choose a period, export a text snapshot or clear the records. A change of tab, period, clock or
 * records ends in rebuild, which builds a new page for the current tab and lets the scroll area
 * delete the old one. Widgets in a page therefore show figures taken when it was built and are
 * never updated in place. The helpers at the top return widgets without a parent, which the caller
 * must hand to a layout.
 */
#include "Tessaly/AISettings/Screens/LLMMonitorView.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMUsageTracker.h"
#include "Tessaly/AISettings/LLMMonitorFigures.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QActionGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace design = ts::design;
namespace figures = ts::aisettings::monitor;
using design::TextStyle;

namespace {

// The plain-text format matters because provider names, models and error messages come from the
// records: by default a QLabel guesses the format and would render a string that looks like HTML
// as markup. Without a colour argument the QColor is invalid, and the label keeps the palette it
// inherits.
QLabel* text(const QString& value, TextStyle style, QFont::Weight weight = QFont::Normal, QColor color = {}) {
    auto* label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setFont(design::textStyleFont(style, weight));
    if (color.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
    return label;
}

// The helpers have no widget whose palette they could read, so this uses the default one. A label
// fixes the colour when it is built and does not follow later palette changes until the next
// rebuild.
QColor secondary() { return design::secondaryLabel(QPalette()); }

design::SymbolLabel* symbol(const QString& name, const QColor& color, double size) {
    auto* icon = new design::SymbolLabel(name);
    icon->setPointSize(size);
    icon->setColor(color);
    return icon;
}

// A card that holds a column of the given spacing.
design::TSCard* box(int spacing, QVBoxLayout** column) {
    // The card owns the layout, so the pointer handed back through column is valid only while the
    // card lives. Callers fill the card through that pointer and place the card itself in their
    // own layout.
    auto* card = new design::TSCard(16);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    *column = layout;
    return card;
}

// Symbol, bold value and a small secondary title, centred on a card.
QWidget* summaryCard(const QString& icon, const QColor& color, const QString& value, const QString& title) {
    QVBoxLayout* column;
    auto* card = box(6, &column);
    column->addWidget(symbol(icon, color, 22), 0, Qt::AlignHCenter);
    auto* shown = text(value, TextStyle::headline, QFont::Bold);
    // Each summary card gives its value label this same name, so a lookup has to start from the
    // card, whose own name ends in its title, as in "summaryCard.Total Tokens".
    shown->setObjectName(QStringLiteral("summaryValue"));
    column->addWidget(shown, 0, Qt::AlignHCenter);
    column->addWidget(text(title, TextStyle::caption2, QFont::Normal, secondary()), 0, Qt::AlignHCenter);
    card->setObjectName(QStringLiteral("summaryCard.") + title);
    return card;
}

// Title, space, value, on the colour at 6 %.
QWidget* metricRow(const QString& title, const QString& value, const QColor& color) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("metricRow.") + title);
    QColor tint = color;
    tint.setAlphaF(0.06);
    row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                           .arg(row->objectName(), tint.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(text(title, TextStyle::caption, QFont::Normal, secondary()));
    layout->addStretch();
    layout->addWidget(text(value, TextStyle::caption, QFont::DemiBold, color));
    return row;
}

QWidget* legendItem(const QColor& color, const QString& label) {
    auto* item = new QWidget;
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* dot = new QLabel;
    QPixmap pixmap(8, 8);
    // A new QPixmap has undefined contents. Without this fill, the corners around the circle could
    // show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(0, 0, 8, 8);
    // Painting ends before the label takes its copy of the pixmap, so the copy holds the finished
    // dot.
    painter.end();
    dot->setPixmap(pixmap);
    layout->addWidget(dot);
    layout->addWidget(text(label, TextStyle::caption2, QFont::Normal, secondary()));
    return item;
}

// The symbol, the message and a card around them.
QWidget* emptyState(const QString& icon, const QString& message) {
    QVBoxLayout* column;
    auto* card = box(12, &column);
    card->setObjectName(QStringLiteral("monitorEmptyState"));
    // Replaces the zero margins that box set, which gives the lone message more room than the
    // content of an ordinary card.
    column->setContentsMargins(40, 40, 40, 40);
    column->addWidget(symbol(icon, secondary(), design::scaledFont(40).pixelSize()), 0, Qt::AlignHCenter);
    column->addWidget(text(message, TextStyle::subheadline, QFont::Normal, secondary()), 0, Qt::AlignHCenter);
    return card;
}

// The normal tone leaves the switch and gets the blue after it, so every path returns a colour.
// The legend under the throughput chart repeats these three colours by hand and must change with
// them.
QColor barColor(figures::BarTone tone) {
    switch (tone) {
    case figures::BarTone::failed: return design::systemRed();
    case figures::BarTone::high: return design::systemOrange();
    case figures::BarTone::normal: break;
    }
    return design::systemBlue();
}

// Grey returns early as an opaque palette colour and ignores the fill's opacity. Red and blue go
// on to take that opacity, so one hue can show several levels.
QColor cellColor(figures::CellFill fill, const QPalette& palette) {
    QColor color;
    switch (fill.tone) {
    case figures::CellTone::grey: return design::secondaryBackground(palette);
    case figures::CellTone::red: color = design::systemRed(); break;
    case figures::CellTone::blue: color = design::systemBlue(); break;
    }
    color.setAlphaF(fill.opacity);
    return color;
}

// The last 30 days with records as bars scaled to the period's busiest day.
class ThroughputChart : public QWidget {
public:
    // The chart keeps its own copy of the period, because painting happens after overviewTab has
    // returned and its local list is gone.
    explicit ThroughputChart(QList<DailyUsageSummary> period) : m_period(std::move(period)) {
        setObjectName(QStringLiteral("throughputChart"));
        setMinimumHeight(110);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qint64 maxTokens = 0;
        // The peak is taken over the whole period, not just the bars drawn. With a 90-day list, a
        // very busy day outside the last 30 entries still makes all the visible bars lower.
        for (const auto& day : m_period) maxTokens = std::max(maxTokens, day.totalTokens);
        const int n = std::min<int>(m_period.size(), 30);
        // The bars share the full width: at 300 px with 30 days a slot is 10 px and a bar 8 px,
        // leaving a gap of 2. Below 6 px per slot the bar stays at 4 px and the gap shrinks. The
        // only place that creates the chart does so for a non-empty period, so n is at least 1.
        const double slot = double(width()) / n;
        const double barWidth = std::max(4.0, slot - 2);
        for (int i = 0; i < n; ++i) {
            // Picks the last n entries in their list order: with 90 entries and n = 30, i runs
            // over indices 60 to 89.
            const auto& day = m_period[m_period.size() - n + i];
            // At a height of 110 px the busiest day gets 100 px and a day with half its tokens 50
            // px, so 10 px stay free at the top. The minimum of 4 px keeps quiet days visible, and
            // testing for a zero peak avoids dividing by it when no day has tokens.
            const double h =
                maxTokens == 0 ? 4.0 : std::max(4.0, double(day.totalTokens) / double(maxTokens) * (height() - 10));
            QPainterPath bar;
            bar.addRoundedRect(QRectF(i * slot, height() - h, barWidth, h), 2, 2);
            p.fillPath(bar, barColor(figures::barTone(day, m_period)));
        }
    }

private:
    QList<DailyUsageSummary> m_period;
};

// Seven columns, Sunday first, of day cells ending with today; today is outlined.
class HeatMap : public QWidget {
public:
    // The cells and the peak are worked out once here, since the widget is replaced on a rebuild,
    // not updated. The caller passes today in, so that the end of the grid and the outlined cell
    // rest on the same date.
    HeatMap(const QList<DailyUsageSummary>& summaries, int timeRange, QDate today)
        : m_cells(figures::calendarCells(summaries, timeRange, today)),
          m_peak(figures::peakTokens(summaries)),
          m_today(today) {
        setObjectName(QStringLiteral("tokenCalendar"));
        // Slots count from 0 across rows of seven, so the last cell gives the number of rows: slot
        // 34 gives 34 / 7 + 1 = 5 rows and 120 px, slot 35 starts a sixth row. This relies on the
        // last cell having the highest slot.
        const int rows = m_cells.isEmpty() ? 0 : m_cells.last().slot / 7 + 1;
        setMinimumHeight(rows * 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (const figures::CalendarCell& cell : m_cells) {
            // The intensity is the day's share of the peak, capped at 1: 250 tokens against a peak
            // of 1000 give 0.25.
            const double intensity = std::min(1.0, double(cell.tokens) / double(m_peak));
            QPainterPath shape;
            // The cell's place depends on the current width, so it is worked out at each paint and
            // follows a resize.
            shape.addRoundedRect(figures::calendarCellRect(cell.slot, width()), 3, 3);
            p.fillPath(shape, cellColor(figures::calendarCellColor(cell.failed, intensity), palette()));
            // The outline goes over the fill of the same shape. The pen stays set for later cells,
            // but fillPath does not use a pen, so they get no outline.
            if (cell.date == m_today) {
                p.setPen(QPen(design::primaryLabel(palette()), 1));
                p.drawPath(shape);
            }
        }
    }

private:
    QList<figures::CalendarCell> m_cells;
    qint64 m_peak;
    QDate m_today;
};

// The square's colour comes from the same two functions as a heat map cell without failures, so
// the legend follows any change to the colour scale. The palette is passed in because grey depends
// on it.
QWidget* legendSquare(double level, const QPalette& palette) {
    auto* square = new QLabel;
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 14, 14), 2, 2);
    painter.fillPath(path, cellColor(figures::calendarCellColor(false, level), palette));
    painter.end();
    square->setPixmap(pixmap);
    return square;
}

}  // namespace

SnapshotPreviewView::SnapshotPreviewView(QString snapshot, QWidget* parent)
    : QDialog(parent), m_text(std::move(snapshot)) {
    setObjectName(QStringLiteral("SnapshotPreviewView"));
    setWindowTitle(QStringLiteral("LLM Snapshot"));
    // The dialog deletes itself once closed, and Done counts as closing too, so nobody needs to
    // delete it and a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* view = new QPlainTextEdit(m_text);
    view->setObjectName(QStringLiteral("snapshotText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = design::textStyleFont(TextStyle::caption);
    // The family name may not exist on every system. The style hint then tells Qt to choose some
    // other fixed-pitch font, which keeps any columns in the text aligned.
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    view->setFont(mono);
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("snapshotDone"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    m_copy = new QPushButton;
    m_copy->setObjectName(QStringLiteral("snapshotCopy"));
    m_copy->setShortcut(QKeySequence::Copy);
    connect(m_copy, &QPushButton::clicked, this, &SnapshotPreviewView::copy);
    buttons->addWidget(done);
    buttons->addStretch();
    buttons->addWidget(m_copy);
    layout->addLayout(buttons);
    // The button was created without text or icon. This call gives it both, so it must come after
    // m_copy is assigned.
    setCopied(false);
    resize(560, 520);
}

// Copies the whole snapshot from m_text, whatever part of the view is selected.
void SnapshotPreviewView::copy() {
    copyToPasteboard(m_text);
    setCopied(true);
    // Each press has its own reset; none is cancelled.
    QTimer::singleShot(2000, this, [this] { setCopied(false); });
}

// The only place that changes the flag, the label and the icon, so the three cannot disagree.
void SnapshotPreviewView::setCopied(bool copied) {
    m_copied = copied;
    m_copy->setText(copied ? QStringLiteral("Copied!") : QStringLiteral("Copy"));
    m_copy->setIcon(design::symbolIcon(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                       palette().color(QPalette::ButtonText), 16));
}

LLMMonitorView::LLMMonitorView(QWidget* parent) : LLMMonitorView(LLMUsageTracker::shared(), parent) {}

// The tracker is kept by reference and not owned, so it must outlive the view.
LLMMonitorView::LLMMonitorView(LLMUsageTracker& tracker, QWidget* parent) : QWidget(parent), m_tracker(tracker) {
    setObjectName(QStringLiteral("LLMMonitorView"));
    setWindowTitle(QStringLiteral("LLM Monitor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("monitorTabs"));
    m_tabs->setAccessibleName(QStringLiteral("Tab"));
    for (const char* title : {"Overview", "Calendar", "Providers", "Failures"})
        m_tabs->addTab(QString::fromLatin1(title));
    m_tabs->setExpanding(false);
    // Connected only after the tabs are added, because adding the first tab already emits
    // currentChanged, and a rebuild at that point would need m_scroll, which is created further
    // down.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { setTab(index); });
    bar->addWidget(m_tabs, 1);

    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("monitorMenu"));
    m_menuButton->setIcon(design::symbolIcon(QStringLiteral("ellipsis.circle"), design::systemBlue(), 20));
    m_menuButton->setToolTip(QStringLiteral("More"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menuButton);
    auto* exportAction = menu->addAction(design::symbolIcon(QStringLiteral("camera.fill"), design::systemBlue(), 16),
                                         QStringLiteral("Export Snapshot"), this, &LLMMonitorView::exportSnapshot);
    exportAction->setObjectName(QStringLiteral("exportSnapshotAction"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    auto* ranges = menu->addMenu(QStringLiteral("Time Range"));
    m_ranges = new QActionGroup(this);
    for (const auto& range : figures::kTimeRanges) {
        auto* action = ranges->addAction(QString::fromLatin1(range.title));
        action->setObjectName(QStringLiteral("timeRange.%1").arg(range.days));
        action->setCheckable(true);
        action->setChecked(range.days == m_timeRange);
        action->setData(range.days);
        // Action groups are exclusive by default, so choosing one range unchecks the others.
        m_ranges->addAction(action);
        // The handler listens to triggered, which setChecked does not emit, so setTimeRange can
        // update the check marks without calling itself again. The days are captured by value
        // because range ends with each pass of the loop.
        connect(action, &QAction::triggered, this, [this, days = range.days] { setTimeRange(days); });
    }
    menu->addSeparator();
    auto* clearAction = menu->addAction(design::symbolIcon(QStringLiteral("trash"), design::systemRed(), 16),
                                        QStringLiteral("Clear All Data"), this, &LLMMonitorView::clearAllData);
    clearAction->setObjectName(QStringLiteral("clearAllDataAction"));
    m_menuButton->setMenu(menu);
    // The export action belongs to the view as well as to the menu, so its shortcut works while
    // the menu is closed.
    addActions({exportAction});
    bar->addWidget(m_menuButton);
    layout->addLayout(bar);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("monitorScroll"));
    // The page is resized with the scroll area. The chart and the heat map work out their bars and
    // cells from their width, so they depend on this to fill the window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always shown, the width left for the page does not change between short and
    // long tabs.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_scroll, 1);
    QPalette background = palette();
    background.setColor(QPalette::Window, design::groupedBackground(background));
    setPalette(background);
    // A child widget does not paint its own background by default. Without this the colour set
    // above would not show when the view sits inside the window made by open.
    setAutoFillBackground(true);

    // Connected near the end because rebuild needs m_scroll and the other controls to exist. The
    // direct call that follows fills the first page, as no signal has arrived yet.
    connect(&m_tracker, &LLMUsageTracker::recordsChanged, this, &LLMMonitorView::rebuild);
    rebuild();
}

// The page on screen was built with the earlier clock, so a new one takes effect only through a
// rebuild.
void LLMMonitorView::setClockForTesting(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
    rebuild();
}

// Called both by the tab bar and from code. A call from code moves the tab bar, whose signal calls
// this again, and the first test ends that second call because m_tab is already set. Setting m_tab
// before touching the tab bar is what makes this work.
void LLMMonitorView::setTab(int tab) {
    if (tab == m_tab) return;
    m_tab = tab;
    // The tab bar has indices 0 to 3, so other values are clamped for it. With tab 0 showing,
    // setTab(9) selects index 3, whose signal sets m_tab to 3, and the failures page is shown.
    if (m_tabs->currentIndex() != std::clamp(tab, 0, 3)) m_tabs->setCurrentIndex(std::clamp(tab, 0, 3));
    rebuild();
}

void LLMMonitorView::setTimeRange(int days) {
    m_timeRange = days;
    // Needed when the call does not come from the menu. The days stored in each action decide
    // which one is checked, and a value that matches none leaves all of them unchecked.
    for (QAction* action : m_ranges->actions()) action->setChecked(action->data().toInt() == days);
    rebuild();
}

void LLMMonitorView::exportSnapshot() {
    // The text is taken now, so the preview does not change when new records arrive while it is
    // open.
    m_snapshot = new SnapshotPreviewView(m_tracker.snapshotText(), this);
    // Opens the dialog as window-modal and returns at once, so the code after this call does not
    // wait for it to close.
    m_snapshot->open();
}

void LLMMonitorView::clearAllData() {
    m_tracker.setRecords({});
    m_tracker.save();
    // Redraws directly, so the empty page does not depend on the tracker having sent
    // recordsChanged.
    rebuild();
}

// Returns the view, not the window around it. The window owns the view and deletes itself on
// closing, so the returned pointer is valid only until then.
LLMMonitorView* LLMMonitorView::open(QWidget* parent) {
    // The new window is tied to the parent's top-level window, not to the widget passed in.
    // Without a parent it stands alone.
    auto* window = new QDialog(parent ? parent->window() : nullptr);
    window->setObjectName(QStringLiteral("LLMMonitorWindow"));
    window->setWindowTitle(QStringLiteral("LLM Monitor"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new LLMMonitorView;
    layout->addWidget(view);
    window->resize(640, 760);
    ts::design::closeWithKeys(window);
    window->show();
    return view;
}

// The tab bar and the menu lie outside the page, so a handler of theirs that leads here never
// deletes the widget that sent its signal. Keep controls that cause a rebuild out of the page for
// the same reason.
void LLMMonitorView::rebuild() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("monitorPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    QWidget* content = nullptr;
    switch (m_tab) {
    case figures::overview: content = overviewTab(); break;
    case figures::calendar: content = calendarTab(); break;
    case figures::providers: content = providersTab(); break;
    // Any index other than the first three shows the failures, so content is never null when it is
    // added to the column.
    default: content = failuresTab(); break;
    }
    column->addWidget(content);
    column->addStretch();
    // Setting a new widget also moves the scroll bars back to the start, so each rebuild shows the
    // page from its top.
    m_scroll->setWidget(page);  // deletes the previous page
    m_page = page;
}

QWidget* LLMMonitorView::overviewTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("monitorOverview"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // The six cards at the top cover all records the tracker holds. The chosen time range affects
    // only the throughput and the metrics further down.
    const auto& records = m_tracker.records();
    const double rate = m_tracker.successRate();
    const qint64 failures = m_tracker.failureCount();
    auto* cards = new QGridLayout;
    cards->setSpacing(12);
    QWidget* summary[] = {
        summaryCard(QStringLiteral("arrow.up.arrow.down"), design::systemBlue(), QString::number(records.size()),
                    QStringLiteral("Total Requests")),
        summaryCard(QStringLiteral("character.cursor.ibeam"), design::systemPurple(),
                    figures::formatTokens(m_tracker.totalTokens()), QStringLiteral("Total Tokens")),
        summaryCard(QStringLiteral("checkmark.circle.fill"),
                    rate >= 95.0 ? design::systemGreen() : design::systemOrange(), figures::formatPercent(rate),
                    QStringLiteral("Success Rate")),
        summaryCard(QStringLiteral("speedometer"), design::systemCyan(),
                    QString::number(m_tracker.averageLatency()) + QStringLiteral("ms"), QStringLiteral("Avg Latency")),
        summaryCard(QStringLiteral("dollarsign.circle.fill"), design::systemTeal(),
                    figures::formatCost(m_tracker.totalCost()), QStringLiteral("Est. Total Cost")),
        summaryCard(QStringLiteral("xmark.circle.fill"), failures == 0 ? design::systemGreen() : design::systemRed(),
                    QString::number(failures), QStringLiteral("Failures")),
    };
    // Two cards per row: index 3 goes to row 1, column 1. A card added to the array also needs a
    // higher limit here.
    for (int i = 0; i < 6; ++i) cards->addWidget(summary[i], i / 2, i % 2);
    column->addLayout(cards);

    // Today.
    QVBoxLayout* today;
    auto* todayBox = box(8, &today);
    todayBox->setObjectName(QStringLiteral("monitorToday"));
    today->addWidget(text(QStringLiteral("Today"), TextStyle::headline));
    auto* figuresRow = new QHBoxLayout;
    figuresRow->setSpacing(16);
    const int todayFailed = figures::todayFailures(records, now());
    struct Figure {
        QString value;
        const char* label;
        QColor color;
    };
    const Figure todayFigures[] = {
        {QString::number(m_tracker.todayRequestCount()), "Requests", design::systemBlue()},
        {figures::formatTokens(m_tracker.todayTokens()), "Tokens", design::systemPurple()},
        {QString::number(todayFailed), "Failures", todayFailed == 0 ? design::systemGreen() : design::systemRed()},
    };
    // This stretch and the one after the loop share the spare width, which keeps the three figures
    // centred.
    figuresRow->addStretch();
    for (int i = 0; i < 3; ++i) {
        // A divider goes before every figure but the first, so there are two between three
        // figures.
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::VLine);
            divider->setFixedHeight(40);
            figuresRow->addWidget(divider);
        }
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        auto* value = text(todayFigures[i].value, TextStyle::title2, QFont::Bold, todayFigures[i].color);
        value->setObjectName(QStringLiteral("today.") + QString::fromLatin1(todayFigures[i].label));
        cell->addWidget(value, 0, Qt::AlignHCenter);
        cell->addWidget(
            text(QString::fromLatin1(todayFigures[i].label), TextStyle::caption, QFont::Normal, secondary()), 0,
            Qt::AlignHCenter);
        figuresRow->addLayout(cell);
    }
    figuresRow->addStretch();
    today->addLayout(figuresRow);
    column->addWidget(todayBox);

    // Throughput.
    const QList<DailyUsageSummary> period = m_tracker.dailySummaries(m_timeRange);
    QVBoxLayout* chart;
    auto* chartBox = box(8, &chart);
    chartBox->setObjectName(QStringLiteral("monitorThroughput"));
    chart->addWidget(text(QStringLiteral("Throughput (Last %1d)").arg(m_timeRange), TextStyle::headline));
    // One summary list feeds both this card and the metrics below, so the two always cover the
    // same days and show their "No data yet" message together.
    if (period.isEmpty()) {
        chart->addWidget(text(QStringLiteral("No data yet"), TextStyle::subheadline, QFont::Normal, secondary()));
    } else {
        chart->addWidget(new ThroughputChart(period));
        auto* legend = new QHBoxLayout;
        legend->setSpacing(16);
        legend->addWidget(legendItem(design::systemBlue(), QStringLiteral("Normal")));
        legend->addWidget(legendItem(design::systemOrange(), QStringLiteral("High Usage")));
        legend->addWidget(legendItem(design::systemRed(), QStringLiteral("Has Failures")));
        legend->addStretch();
        chart->addLayout(legend);
    }
    column->addWidget(chartBox);

    // Performance metrics over the period.
    QVBoxLayout* metrics;
    auto* metricsBox = box(10, &metrics);
    metricsBox->setObjectName(QStringLiteral("monitorMetrics"));
    metrics->addWidget(text(QStringLiteral("Performance Metrics"), TextStyle::headline));
    if (period.isEmpty()) {
        metrics->addWidget(text(QStringLiteral("No data yet"), TextStyle::subheadline, QFont::Normal, secondary()));
    } else {
        // The latency shown is the mean of the daily means and does not weigh days by their
        // requests: a day of 1 request at 100 ms and a day of 99 at 300 ms give 200 ms. The
        // division is on integers and drops the fraction, and the branch above keeps the number of
        // days from being zero.
        qint64 latencySum = 0, peakTokens = 0, peakRequests = 0;
        double cost = 0;
        for (const auto& day : period) {
            latencySum += day.avgLatencyMs;
            peakTokens = std::max(peakTokens, day.totalTokens);
            peakRequests = std::max(peakRequests, day.totalRequests);
            cost += day.totalCost;
        }
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        grid->addWidget(
            metricRow(QStringLiteral("Avg Latency"), QString::number(latencySum / period.size()) + QStringLiteral("ms"),
                      design::systemCyan()),
            0, 0);
        grid->addWidget(
            metricRow(QStringLiteral("Peak Tokens/Day"), figures::formatTokens(peakTokens), design::systemPurple()), 0,
            1);
        grid->addWidget(
            metricRow(QStringLiteral("Peak Requests/Day"), QString::number(peakRequests), design::systemBlue()), 1, 0);
        grid->addWidget(metricRow(QStringLiteral("Period Cost"), figures::formatCost(cost), design::systemTeal()), 1,
                        1);
        metrics->addLayout(grid);
    }
    column->addWidget(metricsBox);
    return tab;
}

QWidget* LLMMonitorView::calendarTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("monitorCalendar"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const QList<DailyUsageSummary> summaries = m_tracker.dailySummaries(m_timeRange);
    // Read once and handed to the heat map, so the grid does not change its idea of today while it
    // is shown.
    const QDate today = figures::localDay(now());

    column->addWidget(text(QStringLiteral("Token Usage Calendar"), TextStyle::headline));
    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(4);
    // The order must match the heat map, whose columns start with Sunday. The equal stretch gives
    // the seven letters columns of the same width, so they stand above the cells.
    for (const char* day : {"S", "M", "T", "W", "T", "F", "S"})
        weekdays->addWidget(text(QString::fromLatin1(day), TextStyle::caption2, QFont::Medium, secondary()), 1,
                            Qt::AlignHCenter);
    column->addLayout(weekdays);
    column->addWidget(new HeatMap(summaries, m_timeRange, today));

    auto* legend = new QHBoxLayout;
    legend->setSpacing(4);
    legend->addStretch();
    legend->addWidget(text(QStringLiteral("Less"), TextStyle::caption2, QFont::Normal, secondary()));
    // Each level goes through the colour rule of the cells, so the row from "Less" to "More" shows
    // shades a day can have.
    for (double level : figures::kLegendLevels) legend->addWidget(legendSquare(level, palette()));
    legend->addWidget(text(QStringLiteral("More"), TextStyle::caption2, QFont::Normal, secondary()));
    legend->addStretch();
    column->addLayout(legend);

    QVBoxLayout* details;
    auto* card = box(8, &details);
    card->setObjectName(QStringLiteral("dailyDetails"));
    details->addWidget(text(QStringLiteral("Daily Details"), TextStyle::subheadline, QFont::DemiBold));
    // Walks back from the end of the list and stops after ten days: 12 summaries give indices 11
    // to 2, 3 give 2 to 0. With none, i starts at -1 and the card holds only its title.
    for (int i = int(summaries.size()) - 1; i >= 0 && i >= int(summaries.size()) - 10; --i) {
        const auto& day = summaries[i];
        auto* row = new QHBoxLayout;
        auto* date = text(ts::Formatters::withSkeleton(day.date, QStringLiteral("MMMd")), TextStyle::caption,
                          QFont::Normal, secondary());
        // A fixed width makes the usage lines start at the same place in every row, however long
        // the date is.
        date->setFixedWidth(50);
        row->addWidget(date);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto* usage = text(
            QStringLiteral("%1 req • %2 tokens").arg(day.totalRequests).arg(figures::formatTokens(day.totalTokens)),
            TextStyle::caption);
        usage->setObjectName(QStringLiteral("dailyUsage"));
        lines->addWidget(usage);
        // Days without failures get one line, so their rows are lower than the others.
        if (day.failures >= 1)
            lines->addWidget(text(QStringLiteral("%1 failures").arg(day.failures), TextStyle::caption2, QFont::Normal,
                                  design::systemRed()));
        row->addLayout(lines);
        row->addStretch();
        row->addWidget(
            text(figures::formatCost(day.totalCost), TextStyle::caption, QFont::Normal, design::systemTeal()));
        details->addLayout(row);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        details->addWidget(divider);
    }
    column->addWidget(card);
    return tab;
}

QWidget* LLMMonitorView::providersTab() {
    const QList<ProviderStats> stats = m_tracker.providerStats(m_timeRange);
    // Without statistics for the period, the empty card takes the place of the whole tab, and no
    // tab widget is created.
    if (stats.isEmpty()) return emptyState(QStringLiteral("cpu"), QStringLiteral("No provider data yet"));
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("monitorProviders"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (const auto& provider : stats) {
        QVBoxLayout* card;
        // The trailing underscore is needed: a variable named box would hide the function box in
        // its own initialiser, and the line would not compile.
        auto* box_ = box(10, &card);
        box_->setObjectName(QStringLiteral("providerCard.") + provider.provider);
        auto* header = new QHBoxLayout;
        header->addWidget(symbol(figures::providerSymbol(provider.provider), design::systemBlue(), 18));
        header->addWidget(text(provider.provider, TextStyle::subheadline, QFont::DemiBold));
        header->addStretch();
        header->addWidget(
            text(QStringLiteral("%1 req").arg(provider.totalRequests), TextStyle::caption, QFont::Normal, secondary()));
        card->addLayout(header);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        card->addWidget(divider);
        auto* cells = new QGridLayout;
        cells->setVerticalSpacing(8);
        const struct {
            QString value;
            const char* label;
            QColor color;
        } values[] = {
            {figures::formatTokens(provider.totalTokens), "Tokens", design::systemPurple()},
            {QString::number(provider.avgLatencyMs) + QStringLiteral("ms"), "Avg Latency", design::systemCyan()},
            {figures::formatPercent(figures::successPercent(provider)), "Success",
             figures::successIsGood(provider) ? design::systemGreen() : design::systemOrange()},
        };
        // The three cells go side by side in row 0, and the limit must match the number of entries
        // in values.
        for (int i = 0; i < 3; ++i) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto* value = text(values[i].value, TextStyle::subheadline, QFont::Bold, values[i].color);
            value->setObjectName(QStringLiteral("provider.") + QString::fromLatin1(values[i].label));
            cell->addWidget(value, 0, Qt::AlignHCenter);
            cell->addWidget(text(QString::fromLatin1(values[i].label), TextStyle::caption2, QFont::Normal, secondary()),
                            0, Qt::AlignHCenter);
            cells->addLayout(cell, 0, i);
        }
        card->addLayout(cells);
        auto* footer = new QHBoxLayout;
        // The failure count appears only when there is one. The stretch after it keeps the cost at
        // the right edge in both cases.
        if (provider.failures >= 1) {
            footer->addWidget(symbol(QStringLiteral("xmark.circle"), design::systemRed(), 12));
            footer->addWidget(text(QStringLiteral("%1 failures").arg(provider.failures), TextStyle::caption2,
                                   QFont::Normal, design::systemRed()));
        }
        footer->addStretch();
        footer->addWidget(text(QStringLiteral("Est. Cost: ") + figures::formatCost(provider.totalCost),
                               TextStyle::caption2, QFont::Normal, design::systemTeal()));
        card->addLayout(footer);
        column->addWidget(box_);
    }
    return tab;
}

QWidget* LLMMonitorView::failuresTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("monitorFailures"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The totals, the groups and the recent failures on this tab do not use the time range, so
    // choosing another period leaves them as they are.
    const auto& records = m_tracker.records();
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    tiles->addWidget(summaryCard(QStringLiteral("xmark.octagon.fill"), design::systemRed(),
                                 QString::number(figures::failureTotal(records)), QStringLiteral("Total Failures")));
    tiles->addWidget(summaryCard(QStringLiteral("chart.bar.xaxis"), design::systemOrange(),
                                 figures::formatPercent(100.0 - m_tracker.successRate()),
                                 QStringLiteral("Failure Rate")));
    column->addLayout(tiles);

    const auto groups = figures::failureGroups(records);
    // With no failures the card is left out altogether, so its title never stands over an empty
    // list.
    if (!groups.isEmpty()) {
        QVBoxLayout* list;
        auto* card = box(8, &list);
        card->setObjectName(QStringLiteral("failuresByProvider"));
        list->addWidget(text(QStringLiteral("Failures by Provider"), TextStyle::headline));
        for (const auto& group : groups) {
            auto* row = new QHBoxLayout;
            auto* icon = symbol(figures::providerSymbol(group.provider), design::systemRed(), 16);
            // Symbols differ in width. A fixed 24 px makes the provider names start on one line.
            icon->setFixedWidth(24);
            row->addWidget(icon);
            row->addWidget(text(group.provider, TextStyle::subheadline));
            row->addStretch();
            row->addWidget(
                text(QString::number(group.count), TextStyle::subheadline, QFont::Bold, design::systemRed()));
            list->addLayout(row);
        }
        column->addWidget(card);
    }

    const QList<LLMUsageRecord> recent = m_tracker.recentFailures(20);
    // The tiles above stay in place and show the totals. Only the list is replaced by the empty
    // card, and the early return skips its title.
    if (recent.isEmpty()) {
        column->addWidget(emptyState(QStringLiteral("checkmark.seal.fill"), QStringLiteral("No failures recorded")));
        return tab;
    }
    column->addWidget(text(QStringLiteral("Recent Failures"), TextStyle::headline));
    for (const auto& record : recent) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("failureCard"));
        QColor tint = design::systemRed();
        // The alpha has to be set before the colour is written into the style sheet, and the
        // HexArgb form is what carries it there. The plain form of name would drop it and give a
        // solid red.
        tint.setAlphaF(0.05);
        // The selector names the card because QLabel is itself a QFrame: a rule for QFrame alone
        // would also give the labels inside the card the tint and the rounded corners.
        card->setStyleSheet(QStringLiteral("QFrame#failureCard { background: %1; border-radius: 8px; }")
                                .arg(tint.name(QColor::HexArgb)));
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(8, 8, 8, 8);
        lines->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->addWidget(symbol(QStringLiteral("xmark.circle.fill"), design::systemRed(), 12));
        head->addWidget(text(record.provider, TextStyle::caption, QFont::DemiBold));
        head->addWidget(text(QStringLiteral("/ ") + record.model, TextStyle::caption2, QFont::Normal, secondary()));
        head->addStretch();
        head->addWidget(text(ts::Formatters::withSkeleton(record.timestamp, QStringLiteral("MMMdjmm")),
                             TextStyle::caption2, QFont::Normal, secondary()));
        lines->addLayout(head);
        // A record can lack an error message. The card then goes straight from the heading to the
        // latency, without an empty line between them.
        if (record.errorMessage) {
            // Keeps at most the first 150 characters, so a long reply from a provider cannot fill
            // the card.
            auto* error = text(record.errorMessage->left(150), TextStyle::caption2, QFont::Normal, design::systemRed());
            error->setObjectName(QStringLiteral("failureError"));
            error->setWordWrap(true);
            // Limits the wrapped message to two lines: with a line spacing of 15 px the label is
            // at most 32 px high, and further text is cut off. The metrics come from the label's
            // own font, so the limit follows the text size.
            error->setMaximumHeight(error->fontMetrics().lineSpacing() * 2 + 2);
            lines->addWidget(error);
        }
        lines->addWidget(text(QStringLiteral("Latency: %1ms").arg(record.latencyMs), TextStyle::caption2, QFont::Normal,
                              secondary()));
        column->addWidget(card);
    }
    return tab;
}

#include "moc_LLMMonitorView.cpp"
