/*
 * Builds the hub from one static table: the constructor walks sections() and turns each section
 * into a heading, a card of rows and an optional footer line. The view reaches the stores, the
 * digest planner and the link opener through Hooks, and tests each function for emptiness before
 * calling it. A click runs from a row's button to openRow, which finds the table row again by its
 * key and passes its link to the open hook, showing a notice if that fails. A store's changed()
 * signal leads to refresh(), which reads both counts and the stored switch afresh.
 */
#include "Tessaly/Organizer/Screens/OrganizeHubView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"
#include "Tessaly/Sources/SourceHub.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

using namespace ts::design;

namespace organize_hub {

QString attentionText(int count) {
    if (count == 0) return QStringLiteral("Passports, licences, insurance, warranties and more, with early reminders");
    return QString::number(count) + QStringLiteral(" need") + (count == 1 ? QStringLiteral("s") : QString()) +
           QStringLiteral(" attention soon");
}

// The plural s sits on the noun here, so the test is the reverse of the one in attentionText,
// where the verb takes it: 1 gives "1 event" but "1 needs".
QString eventsText(int count) {
    if (count == 0) return QStringLiteral("School, team, holiday and collection calendars by link");
    return QString::number(count) + QStringLiteral(" event") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" in the next 2 weeks");
}

namespace {
// The one scheduler slot of the process, created on first use so that registration doesn't depend
// on the order of static initialisation. It starts empty, so callers test it before calling.
std::function<void()>& digestScheduler() {
    static std::function<void()> schedule;
    return schedule;
}
}  // namespace

// Replaces whatever was registered before. The slot is read at each toggle of the switch, so
// registering after a hub has been built still takes effect for that hub.
void setDigestScheduler(std::function<void()> schedule) { digestScheduler() = std::move(schedule); }

}  // namespace organize_hub

namespace {

// One line of the hub. The strings are literals that the row points to and doesn't own. Those that
// are shown are decoded as UTF-8, while key, symbol, colour and link are decoded as Latin-1 and
// should stay ASCII.
struct Row {
    // Must be unique across all sections, since findRow stops at the first match. It also forms
    // the button's object name, as in "row:trips".
    const char* key;
    const char* title;
    const char* symbol;
    const char* color;
    // Empty for the two rows whose text refresh() writes from the live counts.
    const char* subtitle;
    // Null marks the row that carries the digest switch instead of opening a screen.
    const char* link;  // host of the screen's link
};
struct Section {
    const char* header;
    // Null leaves out the line under the card.
    const char* footer;
    QList<Row> rows;
};

// Built once and kept for the program's run, so the row pointers that findRow returns stay valid.
// The table must keep a "renewals" row, a "calendars" row and exactly one row without a link:
// refresh() uses the widgets made from them without a null test, and a second linkless row would
// take over m_digest.
const QList<Section>& sections() {
    static const QList<Section> table{
        {"Money",
         "Most people underestimate what they pay for subscriptions. The statement is analysed on this device and "
         "never "
         "saved.",
         {{"recurringCharges", "Find Recurring Charges", "arrow.triangle.2.circlepath.circle.fill", "green",
           "Import a bank or card statement (CSV) to uncover subscriptions, price rises and forgotten trials",
           "recurring-charges"}}},
        {"Deadlines",
         nullptr,
         {{"renewals", "Renewals & Documents", "calendar.badge.exclamationmark", "orange", "", "renewals"},
          {"calendars", "Subscribed Calendars", "calendar.badge.plus", "blue", "", "subscribed-calendars"}}},
        {"Never forget",
         "Digests respect quiet hours and only list what's due, overdue or happening.",
         {{"digest", "Morning & Evening Digest", "bell.badge", "indigo",
           "7:45 — what not to forget today · 8:00 pm — get tomorrow ready", nullptr},
          {"things", "Where Is It?", "magnifyingglass", "brown",
           "Remember where you keep passports, spare keys and important papers", "things"}}},
        {"Health, money & time off",
         nullptr,
         {{"medications", "Medications", "pills.fill", "red", "Dose reminders, taken/skipped log and refill warnings",
           "medications"},
          {"budget", "Budget Planner", "chart.pie.fill", "green",
           "Plan the month, see safe-to-spend per day, fund savings goals", "budget-planner"},
          {"trips", "Trips", "airplane", "blue", "Itinerary, packing, budget and a prep countdown with passport checks",
           "travel"},
          {"weekend", "Weekend Planner", "sun.max.fill", "yellow",
           "Ideas that fit the forecast, your budget and the kids", "weekend-planner"}}},
        {"Home",
         nullptr,
         {{"chores", "Chores", "person.3.sequence.fill", "purple",
           "Recurring chores that rotate fairly between household members", "chores"},
          {"lists", "Lists", "checklist", "mint",
           "Groceries, packing, moving and emergency-kit lists to reuse and share", "lists"}}},
        {"Connections",
         nullptr,
         {{"sources", "Sources & Quick Links", "point.3.connected.trianglepath.dotted", "teal",
           "Recalls, local news, pages to watch, and the apps and Shortcuts you use", "sources"}}},
    };
    return table;
}

// A row that is one button: its label's layout sets its size; hover and focus show.
class HubRowButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // Before setLayout() has run there is no layout, and the invalid size tells Qt that there is
    // no recommendation.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Passes the layout's answer on, so a row whose text wraps can grow taller as the window
    // narrows; -1 is Qt's value for no preference.
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    // Paints just the wash behind the row; the symbol and texts are child widgets that paint
    // themselves on top. At rest nothing is drawn, so the card shows through.
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !hasFocus() && !isDown()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = palette().color(QPalette::Highlight);
        // Pressed is the stronger state and wins over hover and focus: 18% against 8% opacity.
        wash.setAlphaF(isDown() ? 0.18f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
    // Return and Enter open the row too, as Space does.
    void keyPressEvent(QKeyEvent* event) override {
        // click() emits clicked() as the mouse does, so both routes end in openRow. Returning here
        // leaves the event accepted, which keeps it from reaching the parent as well.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    // paintEvent depends on underMouse(), so entering and leaving each ask for a repaint; without
    // it the wash could appear late or linger.
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

// Exact, case-sensitive search that gives null for an unknown key. Both loops bind references, so
// the address returned lies in the static table and not in a copy.
const Row* findRow(const QString& key) {
    for (const Section& section : sections())
        for (const Row& row : section.rows)
            if (key == QLatin1String(row.key)) return &row;
    return nullptr;
}

}  // namespace

OrganizeHubView::Hooks OrganizeHubView::storeHooks(RenewalStore& renewals, SourceHub& sources,
                                                   std::function<QDateTime()> clock) {
    // Guarded pointers, because the hooks can outlive the stores: once a store is destroyed its
    // count reads 0.
    const QPointer<RenewalStore> r(&renewals);
    const QPointer<SourceHub> h(&sources);
    // The clock is asked at every count, not once here, so the two-week window moves along with
    // time.
    const auto now = [clock] { return clock ? clock() : QDateTime::currentDateTimeUtc(); };
    Hooks hooks;
    hooks.attention = [r] { return r ? int(r->needsAttention().size()) : 0; };
    // The 14 days belong with the words "next 2 weeks" in eventsText; change them together.
    hooks.events = [h, now] { return h ? int(h->upcomingEvents(14, now()).size()) : 0; };
    hooks.observed = {&renewals, &sources};
    return hooks;
}

// The other constructor has finished, its first refresh() included, before these three hooks are
// set. That works because building the rows uses just the counts and the observed stores, while
// these three are looked up when the user acts.
OrganizeHubView::OrganizeHubView(QWidget* parent)
    : OrganizeHubView(storeHooks(RenewalStore::shared(), SourceHub::shared()), ts::Preferences::standard(), parent) {
    m_hooks.scheduleDigests = [] {
        if (organize_hub::digestScheduler()) organize_hub::digestScheduler()();
    };
    m_hooks.askPermission = [] { ensureNotificationPermission(true); };
    // The sources' screens open through their own links.
    m_hooks.open = [this](const QString& link) {
        // The second opener is tried only if the first returns false.
        return ts::app::openScreenLink(QUrl(link)) || openSourcesLink(QUrl(link), this);
    };
}

// The preferences are held by reference and must outlive the view. Any hook may be empty.
OrganizeHubView::OrganizeHubView(Hooks hooks, ts::Preferences& preferences, QWidget* parent)
    : QWidget(parent), m_hooks(std::move(hooks)), m_preferences(preferences) {
    setObjectName(QStringLiteral("OrganizeHubView"));
    QVBoxLayout* column = money_ui::scrollingPage(this, QStringLiteral("Organize"), 6);
    m_notice = money_ui::captionLabel({}, QStringLiteral("hubNotice"));
    m_notice->hide();
    column->addWidget(m_notice);
    for (const Section& section : sections()) {
        const QString header = QString::fromUtf8(section.header);
        m_sections << header;
        auto* card = new TSCard(10);
        card->setObjectName(QStringLiteral("section:") + header);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 0, 0, 0);
        column->addWidget(money_ui::headerLabel(header));
        for (const Row& row : section.rows) {
            const QString key = QString::fromLatin1(row.key);
            auto* label = new FeatureRowLabel(
                QString::fromLatin1(row.symbol), QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle),
                namedColor(QString::fromLatin1(row.color), palette()), DisplaySettingsManager::shared());
            // These two subtitle labels are kept so that refresh() can rewrite them.
            if (key == u"renewals") m_attention = label->subtitleLabel();
            if (key == u"calendars") m_events = label->subtitleLabel();
            auto* line = new QHBoxLayout;
            line->addWidget(label, 1);
            // The switch row is laid straight into the card with no button around it, so clicking
            // its text opens nothing.
            if (!row.link) {
                m_digest = new QCheckBox;
                m_digest->setObjectName(QStringLiteral("digestSwitch"));
                m_digest->setAccessibleName(QString::fromUtf8(row.title));
                line->addWidget(m_digest);
                rows->addLayout(line);
                continue;
            }
            auto* open = new HubRowButton;
            open->setObjectName(QStringLiteral("row:") + key);
            open->setAccessibleName(QString::fromUtf8(row.title));
            open->setFocusPolicy(Qt::StrongFocus);
            open->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            open->setLayout(line);
            line->setContentsMargins(4, 6, 4, 6);
            // The key is captured by value, as the loop's variable is gone by the time of a click.
            connect(open, &QPushButton::clicked, this, [this, key] { openRow(key); });
            rows->addWidget(open);
        }
        column->addWidget(card);
        if (section.footer) column->addWidget(money_ui::captionLabel(QString::fromUtf8(section.footer)));
    }
    column->addStretch();
    connect(m_digest, &QCheckBox::toggled, this, &OrganizeHubView::setDigest);
    // The stores are known here only as QObject, so the connection is by signal name and resolved
    // at run time; each observed object has to declare changed() without arguments.
    for (QObject* store : std::as_const(m_hooks.observed))
        if (store) connect(store, SIGNAL(changed()), this, SLOT(refresh()));
    refresh();
}

QStringList OrganizeHubView::sectionTitles() const { return m_sections; }

// A missing count hook counts as 0, which shows the general description in place of a number.
void OrganizeHubView::refresh() {
    m_attention->setText(organize_hub::attentionText(m_hooks.attention ? m_hooks.attention() : 0));
    m_events->setText(organize_hub::eventsText(m_hooks.events ? m_hooks.events() : 0));
    // Without the blocker, setChecked() could emit toggled() and run setDigest, which would write
    // the preference, replan the digests and perhaps ask for permission merely because a store
    // changed.
    const QSignalBlocker blocker(m_digest);
    // On while the preference has never been set.
    m_digest->setChecked(m_preferences.boolValue(organize_hub::digestKey, true));
}

// The preference is written first because the scheduler plans for the value as it stands.
// Permission is asked only when switching on.
void OrganizeHubView::setDigest(bool on) {
    m_preferences.set(organize_hub::digestKey, on);
    if (m_hooks.scheduleDigests) m_hooks.scheduleDigests();
    if (on && m_hooks.askPermission) m_hooks.askPermission();
}

// An unknown key or the switch row does nothing and leaves the notice as it was.
void OrganizeHubView::openRow(const QString& key) {
    const Row* row = findRow(key);
    if (!row || !row->link) return;
    const bool opened = m_hooks.open && m_hooks.open(QStringLiteral("tessaly://") + QString::fromLatin1(row->link));
    // A successful open also clears the notice left by an earlier failure.
    m_notice->setVisible(!opened);
    if (!opened)
        m_notice->setText(QString::fromUtf8(row->title) + QStringLiteral(" isn't available in this version yet."));
}
