/*
 * Builds the page of connected mail accounts, calendars and links to further screens, and keeps it
 * in step with the hub. The constructor lays out the fixed widgets once; rebuild() then fills the
 * provider rows, the two lists and the subtitles from the hub's state, and runs again on the hub's
 * changed and signalsChanged. User actions go to the hub, some through small coroutines whose
 * completion handlers are empty, so the page learns of their outcome from those signals. List rows
 * are plain items painted by a delegate from their roles, and a click on a row's menu button comes
 * back to the page as a signal with the account's id.
 */
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/HealthSection.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace connections_ui {

// A link that openScreenLink takes stops there. Of the rest, web links go to the desktop, and a
// link with another scheme, such as file:, is dropped without a message.
LinkOpener defaultLinkOpener() {
    return [](const QUrl& url) {
        if (ts::app::openScreenLink(url)) return;
        if (url.scheme() == u"https" || url.scheme() == u"http") QDesktopServices::openUrl(url);
    };
}

// Before the first sync the result is empty, so callers can append it without a check. The
// separator is part of the suffix for the same reason. Passing now in lets rebuild() measure all
// IMAP rows from one instant.
QString syncSuffix(const std::optional<QDateTime>& lastSync, const QDateTime& now) {
    if (!lastSync) return {};
    return QStringLiteral(" · synced ") + ts::Formatters::relativeDate(*lastSync, now);
}

// Each arg() fills the lowest numbered marker still left, so the calls must keep the order of the
// wording: sizes 2, 0 and 5 give "2 need a reply · 0 deadlines · 5 bills".
QString inboxCountsSubtitle(const EmailDigest& digest) {
    return QStringLiteral("%1 need a reply · %2 deadlines · %3 bills")
        .arg(digest.items(EmailTriage::Category::needsReply).size())
        .arg(digest.items(EmailTriage::Category::deadline).size())
        .arg(digest.items(EmailTriage::Category::bill).size());
}

// 2.5 meeting hours and three days without a block give "2.5 h of meetings this week · 3 days
// without focus time".
QString calendarSubtitle(const CalendarDigest& digest) {
    return QString::asprintf("%.1f", digest.meetingHours()) + QStringLiteral(" h of meetings this week · ") +
           QString::number(digest.daysWithoutFocusBlock().size()) + QStringLiteral(" days without focus time");
}

// The digest counts for nothing while no platform is connected; the row then advertises what can
// be connected instead of showing zeros.
QString socialSubtitle(const QMap<SocialPlatform, SocialPlatformData>& social, const SocialDigest& digest) {
    if (social.isEmpty()) return QStringLiteral("Instagram, X, LinkedIn, TikTok, YouTube, Bluesky & more");
    return QStringLiteral("%1 connected · %2 actions in 30 days").arg(social.size()).arg(digest.total30);
}

// Exactly one calendar takes the singular; 0 and 3 both end in "calendars".
QString calendarRowSubtitle(const CalendarAccountInfo& account) {
    return account.kind + QStringLiteral(" · ") + QString::number(account.calendars) + QStringLiteral(" calendar") +
           (account.calendars == 1 ? QString() : QStringLiteral("s"));
}

// A provider needs a client ID to be offered, but one that already has an account stays listed
// without it, so that the account can still be seen and disconnected. The order of the braces is
// the order on screen.
QList<MailProvider> offeredProviders(const ConnectionsHub& hub) {
    QList<MailProvider> offered;
    for (MailProvider provider : {MailProvider::gmail, MailProvider::outlook})
        if (hub.clientID(provider) || hub.mailAccounts().contains(provider)) offered << provider;
    return offered;
}

// paint() and editorEvent() both use this rectangle, so the drawn button and the clickable area
// stay together; both must pass the full row, not the inset one. For a 320 x 50 row at the origin
// right() is 319, so the square starts at x 285, y 11 and leaves 7 pixels free on its right.
QRect ConnectionRowDelegate::menuRect(const QRect& row) {
    return QRect(row.right() - 34, row.top() + (row.height() - 28) / 2, 28, 28);
}

// Draws the symbol, a title over a caption, and the menu button if the row has one. Everything it
// shows comes from the item's roles, so a row changes by setting its data.
void ConnectionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    painter->save();
    const QRect r = option.rect.adjusted(10, 4, -10, -4);
    const QColor tint = colours.accent(index.data(ColorRole).value<QColor>());
    const QRect iconRect(r.left(), r.top() + (r.height() - 20) / 2, 24, 20);
    drawSymbol(*painter, iconRect, index.data(SymbolRole).toString(), 20, tint);
    const bool menu = index.data(MenuRole).toBool();
    // The text stops 6 pixels before the menu button, or at the inset edge without one. In a 320
    // pixel row starting at 0 the text begins at 42 and is 237 wide with a button, 267 without.
    const int right = menu ? menuRect(option.rect).left() - 6 : r.right();
    const QRect text(r.left() + 32, r.top(), right - r.left() - 32, r.height());
    const QFont titleFont =
        textStyleFont(TextStyle::subheadline, index.data(StrongRole).toBool() ? QFont::Medium : QFont::Normal);
    const QFont captionFont = textStyleFont(TextStyle::caption);
    const QFontMetrics tm(titleFont), cm(captionFont);
    // Title, a 2 pixel gap and caption are centred as one block: with 42 pixels of height and
    // fonts of 18 and 14, the title starts (42 - 18 - 2 - 14) / 2 = 4 pixels down.
    const int top = text.top() + (text.height() - tm.height() - 2 - cm.height()) / 2;
    painter->setFont(titleFont);
    painter->setPen(colours.primary());
    // Long addresses are cut with an ellipsis at the right; drawn in full they would run under the
    // menu button.
    painter->drawText(QRect(text.left(), top, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      tm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->setFont(captionFont);
    painter->setPen(colours.secondary());
    painter->drawText(QRect(text.left(), top + tm.height() + 2, text.width(), cm.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      cm.elidedText(index.data(SubtitleRole).toString(), Qt::ElideRight, text.width()));
    // The symbol is inset by 4 on each side, so a 20 pixel drawing sits in a 28 pixel click
    // target.
    if (menu)
        drawSymbol(*painter, menuRect(option.rect).adjusted(4, 4, -4, -4), u"ellipsis.circle", 20,
                   colours.accent(systemBlue()));
    painter->restore();
}

// Must follow the layout in paint(): two font heights, the gap of 2, and 14 for the 4 pixel insets
// plus some air. Fonts of 18 and 14 give 34 + 14 = 48; the floor of 28 keeps room for the menu
// button when the fonts are small.
QSize ConnectionRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const int h = QFontMetrics(textStyleFont(TextStyle::subheadline)).height() + 2 +
                  QFontMetrics(textStyleFont(TextStyle::caption)).height();
    return {320, std::max(h, 28) + 14};
}

// Takes the left button's release over the menu square and leaves every other event, the press
// included, to the base class. A row without MenuRole has no such square, so its clicks pass
// through whole.
bool ConnectionRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease && index.data(MenuRole).toBool()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // position() is in the viewport's coordinates, like option.rect, so the two can be
        // compared; the signal carries the global position because a popup menu needs that.
        if (mouse->button() == Qt::LeftButton && menuRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT menuRequested(index.data(IdRole).toString(), mouse->globalPosition().toPoint());
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// The row is returned to be shown or hidden and the label comes back through text, which must not
// be null. The row has no parent yet: the layout it is added to takes it over. The label starts
// empty and is named after the row, "errorRowText" for "errorRow".
QWidget* errorRow(const QString& objectName, QLabel** text) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"));
    symbol->setColor(systemOrange());
    symbol->setPointSize(14);
    line->addWidget(symbol, 0, Qt::AlignTop);
    *text = plainTextLabel({}, TextStyle::caption);
    (*text)->setObjectName(objectName + QStringLiteral("Text"));
    QPalette orange = (*text)->palette();
    orange.setColor(QPalette::WindowText, systemOrange());
    (*text)->setPalette(orange);
    line->addWidget(*text, 1);
    return row;
}

}  // namespace connections_ui

using namespace connections_ui;

namespace {

// Each link is handed to m_open when its row is clicked. The default opener relies on
// openScreenLink to accept it: this scheme is not a web one, so a path that isn't accepted there
// opens nothing.
constexpr const char* kInboxInsightsRowLink = "tessaly://connected-apps/inbox";
constexpr const char* kCalendarInsightsRowLink = "tessaly://connected-apps/calendar";
constexpr const char* kSocialRowLink = "tessaly://connected-apps/social";
constexpr const char* kWholePictureRowLink = "tessaly://connected-apps/whole-picture";

// The fixed appearance of a sign-in provider; providerRow() swaps the subtitle for the account's
// address once there is one.
struct SignInProviderLook {
    QString title;
    QString symbol;
    QColor color;
    QString subtitle;  // while not connected
};

// Whatever isn't gmail gets the Outlook look, so a further provider needs its own branch here as
// well as a place in offeredProviders().
SignInProviderLook signInProviderLook(MailProvider provider) {
    if (provider == MailProvider::gmail)
        return {QStringLiteral("Gmail"), QStringLiteral("envelope.fill"), systemRed(),
                QStringLiteral("Google Workspace & Gmail")};
    return {QStringLiteral("Outlook"), QStringLiteral("envelope.badge.fill"), systemBlue(),
            QStringLiteral("Outlook.com, Hotmail & Microsoft 365")};
}

// The object name is built from the visible text ("header:Email"), so rewording a header also
// changes the name it can be found by.
QLabel* appsHeader(const QString& text) {
    QLabel* label = plainTextLabel(text, TextStyle::headline, QFont::DemiBold);
    label->setObjectName(QStringLiteral("header:") + text);
    return label;
}

// The grey comes from a palette role instead of a fixed colour, so the caption follows a change of
// palette.
QLabel* appsCaption(const QString& text, const QString& name) {
    QLabel* label = plainTextLabel(text, TextStyle::caption);
    label->setObjectName(name);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The scroll bars are off because fitAppsList() makes the list as tall as its rows and the page
// around it does the scrolling. A view owns neither its model nor its delegate: the delegate is
// therefore a child of the list, and the caller must keep the model alive.
QListView* appsRowList(const QString& name, QStandardItemModel* model) {
    auto* list = new QListView;
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(new ConnectionRowDelegate(list));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setMouseTracking(true);
    return list;
}

// Call it after each refill, as nothing here listens to the model. A frame of 1 and three rows of
// 48 give 2 + 144 = 146 pixels; an empty list gets the minimum of 4 and is hidden.
void fitAppsList(QListView* list) {
    int h = 2 * list->frameWidth();
    const QAbstractItemModel* model = list->model();
    for (int r = 0; r < model->rowCount(); ++r) h += list->sizeHintForRow(r);
    list->setFixedHeight(std::max(h, 2 * list->frameWidth() + 2));
    list->setVisible(model->rowCount() > 0);
}

// The hub is still in use after the coroutine has suspended, so it must outlive the run; the same
// holds for the coroutines below. Keeping the task in a local holds it in this frame until the
// await is over.
QCoro::Task<> syncAllMail(ConnectionsHub* hub) {
    QCoro::Task<> syncing = hub->syncMail();
    co_await std::move(syncing);
}

// The calendar is read after the mail sync has ended, not beside it. An exception from the sync
// leaves the coroutine at the await, and the calendar is then not read.
QCoro::Task<> refreshMailAndCalendar(ConnectionsHub* hub) {
    QCoro::Task<> syncing = hub->syncMail();
    co_await std::move(syncing);
    hub->loadCalendarDigest();
}

// Whether anything is old enough to fetch is the hub's decision; the page asks each time it is
// shown.
QCoro::Task<> refreshHubIfStale(ConnectionsHub* hub) {
    QCoro::Task<> refreshing = hub->refreshIfStale();
    co_await std::move(refreshing);
}

QCoro::Task<> signInProvider(ConnectionsHub* hub, MailProvider provider) {
    QCoro::Task<> connecting = hub->connectProvider(provider);
    co_await std::move(connecting);
}

// Asks for calendar access, then publishes the answer and reads the calendar whatever it was.
QCoro::Task<> askCalendarAccess(ConnectionsHub* hub, CalendarManager* calendar) {
    // Stays false unless the request answers yes. The request is started inside the try as well,
    // so a throw at the start and one during the wait both count as a refusal.
    bool granted = false;
    try {
        QCoro::Task<bool> asking = calendar->requestAccess();
        granted = co_await std::move(asking);
    } catch (...) {
        granted = false;
    }
    // The answer is set before the read starts, so the hub already holds the new state while it
    // loads the digest.
    hub->setCalendarAuthorized(granted);
    hub->loadCalendarDigest();
}

}  // namespace

// A service given in services replaces the shared instance, each one independently of the others.
// The widgets are built in the order they appear on the page, and those that rebuild() touches are
// kept as members.
LifeConnectionsView::LifeConnectionsView(ConnectionsHub& hub, Services services, QWidget* parent)
    : QWidget(parent),
      m_hub(hub),
      m_calendar(services.calendar ? *services.calendar : CalendarManager::shared()),
      m_healthService(services.health ? *services.health : HealthDataService::shared()),
      m_display(services.display ? *services.display : DisplaySettingsManager::shared()),
      m_open(defaultLinkOpener()),
      m_openFolder([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("LifeConnectionsView"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QLabel* title = plainTextLabel(QStringLiteral("Connected Apps"), TextStyle::title2, QFont::Bold);
    title->setObjectName(QStringLiteral("title"));
    top->addWidget(title, 1);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("busySpinner"));
    // An empty range turns the bar into a moving busy indicator; rebuild() shows it while the hub
    // is busy.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedWidth(90);
    top->addWidget(m_busy);
    auto* refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &LifeConnectionsView::refresh);
    top->addWidget(refreshButton);
    outer->addLayout(top);

    auto* scroll = new QScrollArea;
    // The body takes the width of the scroll area, which lets the long captions wrap instead of
    // widening the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(6);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // 1. The hub's last error.
    m_errorSection = errorRow(QStringLiteral("errorRow"), &m_errorText);
    column->addWidget(m_errorSection);

    // 2. Email
    column->addWidget(appsHeader(QStringLiteral("Email")));
    // Providers are real widgets and not list items, because their rows hold buttons. rebuild()
    // clears and refills this column, so don't keep a pointer to a row beyond the next hub change.
    auto* panel = new QFrame;
    m_providerPanel = panel;
    panel->setObjectName(QStringLiteral("providerPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    m_providerPanel->setBackgroundRole(QPalette::Base);
    m_providerPanel->setAutoFillBackground(true);
    m_providerColumn = new QVBoxLayout(m_providerPanel);
    m_providerColumn->setContentsMargins(0, 2, 0, 2);
    m_providerColumn->setSpacing(2);
    column->addWidget(m_providerPanel);
    // Owned by the page, since the list view doesn't take over its model.
    m_imap = new QStandardItemModel(this);
    m_imapList = appsRowList(QStringLiteral("imapList"), m_imap);
    column->addWidget(m_imapList);
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), systemBlue()),
                                QStringLiteral("Add Email Account"));
    add->setObjectName(QStringLiteral("addEmailButton"));
    add->setToolTip(QStringLiteral("Add Email Account (Ctrl+N)"));
    connect(add, &QPushButton::clicked, this, [this] { addEmailAccount(); });
    column->addWidget(add, 0, Qt::AlignLeft);
    m_inboxRow = navigationRow(QStringLiteral("inboxInsightsRow"), QStringLiteral("tray.and.arrow.down.fill"),
                               QStringLiteral("Inbox Insights"), systemBlue(),
                               QString::fromLatin1(kInboxInsightsRowLink), &m_inboxLabel);
    column->addWidget(m_inboxRow);
    column->addWidget(appsCaption(
        QStringLiteral("Read-only: Tessaly reads the sender, subject and a short preview of the last 3 weeks of your "
                       "inbox to find replies, deadlines and bills. It never sends, deletes or marks mail as read, and "
                       "full emails are never stored."),
        QStringLiteral("emailFooter")));

    // 3. Health
    column->addSpacing(8);
    m_health = new AppleHealthSection(m_healthService);
    column->addWidget(m_health);

    // 4. Calendars
    column->addSpacing(8);
    column->addWidget(appsHeader(QStringLiteral("Calendars")));
    m_noCalendarAccess = new QWidget;
    m_noCalendarAccess->setObjectName(QStringLiteral("noCalendarAccess"));
    auto* noAccess = new QVBoxLayout(m_noCalendarAccess);
    noAccess->setContentsMargins(0, 0, 0, 0);
    auto* allow = new QPushButton(symbolIcon(QStringLiteral("calendar.badge.plus"), systemBlue()),
                                  QStringLiteral("Allow Calendar Access"));
    allow->setObjectName(QStringLiteral("allowCalendarButton"));
    connect(allow, &QPushButton::clicked, this, &LifeConnectionsView::allowCalendarAccess);
    noAccess->addWidget(allow, 0, Qt::AlignLeft);
    noAccess->addWidget(
        appsCaption(QStringLiteral("Google, Outlook, iCloud and Exchange calendars synced into Tessaly's "
                                   "calendar folder all appear in Tessaly."),
                    QStringLiteral("calendarAccessHint")));
    column->addWidget(m_noCalendarAccess);
    m_calendarAccess = new QWidget;
    m_calendarAccess->setObjectName(QStringLiteral("calendarAccess"));
    auto* access = new QVBoxLayout(m_calendarAccess);
    access->setContentsMargins(0, 0, 0, 0);
    m_calendars = new QStandardItemModel(this);
    m_calendarList = appsRowList(QStringLiteral("calendarList"), m_calendars);
    // Undoes the custom menu policy from appsRowList(): calendar rows have no actions, and their
    // items don't set MenuRole either, so no button is drawn.
    m_calendarList->setContextMenuPolicy(Qt::NoContextMenu);
    access->addWidget(m_calendarList);
    // Sits inside the access half, so it takes both granted access and the absence of a Google
    // account for it to be seen.
    m_googleHint = new QWidget;
    m_googleHint->setObjectName(QStringLiteral("googleCalendarHint"));
    auto* google = new QVBoxLayout(m_googleHint);
    google->setContentsMargins(0, 0, 0, 0);
    auto* addGoogle =
        new QPushButton(symbolIcon(QStringLiteral("plus.circle"), systemBlue()), QStringLiteral("Add Google Calendar"));
    addGoogle->setObjectName(QStringLiteral("addGoogleCalendarButton"));
    addGoogle->setToolTip(QStringLiteral("Opens the calendar folder"));
    // The folder is looked up at the click, so a folder changed since the page was built is the
    // one opened. It goes through m_openFolder because the default m_open doesn't pass file links
    // to the desktop.
    connect(addGoogle, &QPushButton::clicked, this,
            [this] { m_openFolder(QUrl::fromLocalFile(m_calendar.eventStore().folder())); });
    google->addWidget(addGoogle, 0, Qt::AlignLeft);
    google->addWidget(
        appsCaption(QStringLiteral("Sync your Google calendar into this folder and turn on its calendars. It "
                                   "appears here automatically."),
                    QStringLiteral("googleCalendarText")));
    access->addWidget(m_googleHint);
    access->addWidget(navigationRow(QStringLiteral("calendarInsightsRow"),
                                    QStringLiteral("calendar.day.timeline.leading"),
                                    QStringLiteral("Calendar Insights"), systemIndigo(),
                                    QString::fromLatin1(kCalendarInsightsRowLink), &m_calendarLabel));
    column->addWidget(m_calendarAccess);

    // 5. The whole picture
    column->addSpacing(8);
    column->addWidget(appsHeader(QStringLiteral("See the Whole Picture")));
    column->addWidget(navigationRow(QStringLiteral("socialRow"), QStringLiteral("person.3.sequence.fill"),
                                    QStringLiteral("Social & Digital Life"), systemPink(),
                                    QString::fromLatin1(kSocialRowLink), &m_socialLabel));
    // A local is enough here: this subtitle is set once, while the other rows keep their label as
    // a member for rebuild() to update.
    FeatureRowLabel* wholeLabel = nullptr;
    QPushButton* whole = navigationRow(QStringLiteral("holisticRow"), QStringLiteral("circle.hexagongrid.fill"),
                                       QStringLiteral("Holistic Picture"), systemPurple(),
                                       QString::fromLatin1(kWholePictureRowLink), &wholeLabel);
    wholeLabel->subtitleLabel()->setText(
        QStringLiteral("Scores across work, life, focus, communication & digital wellbeing, with an AI results plan"));
    column->addWidget(whole);
    column->addStretch(1);

    // The cast holds because appsRowList() installs this delegate type; a different delegate there
    // would make it invalid.
    auto* delegate = static_cast<ConnectionRowDelegate*>(m_imapList->itemDelegate());
    // Queued: the menu's actions rebuild the rows, which must not happen inside the view's mouse handling.
    connect(delegate, &ConnectionRowDelegate::menuRequested, this, &LifeConnectionsView::showIMAPMenu,
            Qt::QueuedConnection);
    // The second way to the same menu, by right click or menu key. An item view reports the
    // position in viewport coordinates, hence the mapping through the viewport; a click below the
    // last row finds no index and opens nothing.
    connect(m_imapList, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_imapList->indexAt(pos);
        if (index.isValid()) showIMAPMenu(index.data(IdRole).toString(), m_imapList->viewport()->mapToGlobal(pos));
    });

    auto* refreshKey = new QAction(QStringLiteral("Refresh"), this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    connect(refreshKey, &QAction::triggered, this, &LifeConnectionsView::refresh);
    auto* newKey = new QAction(QStringLiteral("Add Email Account"), this);
    newKey->setShortcut(QKeySequence::New);
    connect(newKey, &QAction::triggered, this, [this] { addEmailAccount(); });
    auto* deleteKey = new QAction(QStringLiteral("Disconnect"), this);
    deleteKey->setObjectName(QStringLiteral("disconnectAction"));
    deleteKey->setShortcut(QKeySequence::Delete);
    connect(deleteKey, &QAction::triggered, this, &LifeConnectionsView::removeSelectedIMAP);
    // The shortcuts work while the focus is on the page or one of its children, so the same keys
    // stay free elsewhere in the window. An action's shortcut takes effect only once the action is
    // added to a widget.
    for (QAction* a : {refreshKey, newKey, deleteKey}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    // A hub change that emits both signals runs rebuild() twice; as it starts from scratch each
    // time, the second run gives the same page.
    connect(&m_hub, &ConnectionsHub::changed, this, &LifeConnectionsView::rebuild);
    connect(&m_hub, &ConnectionsHub::signalsChanged, this, &LifeConnectionsView::rebuild);
    // The first fill. It has to come last, because it uses nearly every member created above
    // without checking for null.
    rebuild();
}

namespace {

// A flat button as tall as its content (the label's subtitle may wrap).
class ConnectedAppsNavigationRow : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The button has no text or icon of its own, so the inherited hint would ignore the label
    // inside. These overrides use layout() unchecked: the row must get its layout before anything
    // asks for its size, as navigationRow() does.
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
};

}  // namespace

// Creates a row that opens link, and hands its label back through label, which must not be null,
// so that the subtitle can be set later. The row has no parent until the caller adds it to a
// layout.
QPushButton* LifeConnectionsView::navigationRow(const QString& name, const QString& symbol, const QString& title,
                                                const QColor& color, const QString& link, FeatureRowLabel** label) {
    auto* row = new ConnectedAppsNavigationRow;
    // The parent layout asks for heightForWidth() only if the policy says so; without the flag a
    // wrapped subtitle would be cut off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    row->setObjectName(name);
    row->setFlat(true);
    // The button itself has no text, so a screen reader would have nothing to announce without
    // this.
    row->setAccessibleName(title);
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 6, 10, 6);
    *label = new FeatureRowLabel(symbol, title, {}, color, m_display);
    (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(*label, 1);
    auto* chevron = new SymbolLabel(QStringLiteral("chevron.right"));
    chevron->setColor(systemGray());
    chevron->setPointSize(14);
    // Like the label, the chevron lets mouse events through, so a click anywhere on the row
    // reaches the button beneath.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(chevron);
    // The URL is copied into the handler, but m_open is read at the click, so an opener replaced
    // later also serves the rows that already exist.
    const QUrl url(link);
    connect(row, &QPushButton::clicked, this, [this, url] { m_open(url); });
    return row;
}

// Makes a new row from the hub's current state. A connected account shows "address · synced …" and
// a menu; if it needs a new sign-in, the reason stands in place of the sync time and "Sign in
// again" is added before the menu. Without an account the row shows the provider's own subtitle
// and "Connect".
QWidget* LifeConnectionsView::providerRow(MailProvider provider) {
    const SignInProviderLook look = signInProviderLook(provider);
    const bool connected = m_hub.mailAccounts().contains(provider);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("providerRow:") + ts::rawValue(provider));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 4, 10, 4);
    auto* symbol = new SymbolLabel(look.symbol);
    symbol->setColor(look.color);
    symbol->setFixedWidth(24);
    line->addWidget(symbol);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    QLabel* title = plainTextLabel(look.title, TextStyle::subheadline, QFont::Medium);
    title->setObjectName(QStringLiteral("providerTitle"));
    stack->addWidget(title);
    // A reason counts only together with an account, so one left over for a provider that is no
    // longer connected doesn't show.
    const std::optional<QString> signInReason = connected && m_hub.signInNeeded().contains(provider)
                                                    ? std::optional(m_hub.signInNeeded().value(provider))
                                                    : std::nullopt;
    QString subtitle = look.subtitle;
    if (signInReason)
        subtitle = m_hub.mailAccounts().value(provider) + QStringLiteral(" · ") + *signInReason;
    else if (connected)
        subtitle =
            m_hub.mailAccounts().value(provider) + syncSuffix(m_hub.lastEmailSync(), QDateTime::currentDateTimeUtc());
    stack->addWidget(appsCaption(subtitle, QStringLiteral("providerSubtitle")));
    line->addLayout(stack, 1);
    // Signing in again needs a client ID, just as "Connect" does. Without one the reason is still
    // shown, but with no button.
    if (signInReason && m_hub.clientID(provider)) {
        auto* again = new QPushButton(QStringLiteral("Sign in again"));
        again->setObjectName(QStringLiteral("signInAgain"));
        again->setAccessibleName(QStringLiteral("Sign in to ") + look.title + QStringLiteral(" again"));
        connect(again, &QPushButton::clicked, this, [this, provider] { connectProvider(provider); });
        line->addWidget(again);
    }
    if (connected) {
        auto* more = new QToolButton;
        more->setObjectName(QStringLiteral("providerMenu"));
        more->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), systemBlue()));
        more->setAccessibleName(QStringLiteral("More options"));
        more->setToolTip(QStringLiteral("More options"));
        more->setAutoRaise(true);
        more->setPopupMode(QToolButton::InstantPopup);
        // Hides the small arrow Qt adds to a tool button with a menu; the ellipsis already says
        // it.
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        // The menu belongs to its button and the button to the row, so all three go together when
        // rebuild() clears the column.
        auto* menu = new QMenu(more);
        QAction* sync = menu->addAction(symbolIcon(QStringLiteral("arrow.clockwise"), systemBlue()),
                                        QStringLiteral("Sync Now"), this, &LifeConnectionsView::syncNow);
        sync->setObjectName(QStringLiteral("syncNow"));
        QAction* disconnect =
            menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), systemRed()), QStringLiteral("Disconnect"), this,
                            [this, provider] { disconnectProvider(provider); });
        disconnect->setObjectName(QStringLiteral("disconnect"));
        more->setMenu(menu);
        line->addWidget(more);
        // A right click on the row lists the row's own actions. They are the same two objects as
        // in the button's menu, so both ways behave alike.
        row->setContextMenuPolicy(Qt::ActionsContextMenu);
        row->addActions({sync, disconnect});
    } else if (m_hub.clientID(provider)) {
        auto* connectButton = new QPushButton(QStringLiteral("Connect"));
        connectButton->setObjectName(QStringLiteral("connectProvider"));
        connectButton->setAccessibleName(QStringLiteral("Connect ") + look.title);
        connect(connectButton, &QPushButton::clicked, this, [this, provider] { connectProvider(provider); });
        line->addWidget(connectButton);
    }
    return row;
}

// Reads everything again instead of working out what changed. State that lives in the widgets
// alone is lost, except the current IMAP row, which is carried over by its id.
void LifeConnectionsView::rebuild() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    m_busy->setVisible(m_hub.isBusy());
    m_errorSection->setVisible(m_hub.lastError().has_value());
    m_errorText->setText(m_hub.lastError().value_or(QString()));

    ts::design::clearLayout(m_providerColumn);
    const QList<MailProvider> offered = offeredProviders(m_hub);
    for (MailProvider provider : offered) m_providerColumn->addWidget(providerRow(provider));
    // Without this an empty frame would remain when no provider is offered.
    m_providerPanel->setVisible(!offered.isEmpty());

    // Must be read before clear(), which drops the current index. The id is kept and not the row
    // number, because accounts may have moved; with no current row the string is empty.
    const QString current = m_imapList->currentIndex().data(IdRole).toString();
    m_imap->clear();
    for (const IMAPAccount& account : m_hub.imapAccounts()) {
        auto* item = new QStandardItem(account.email);
        item->setEditable(false);
        item->setData(account.id, IdRole);
        item->setData(QString(account.providerLabel() + syncSuffix(m_hub.lastEmailSync(), now)), SubtitleRole);
        item->setData(QStringLiteral("envelope.fill"), SymbolRole);
        item->setData(account.preset == IMAPPreset::gmail ? systemRed() : systemBlue(), ColorRole);
        item->setData(true, StrongRole);
        // Makes the delegate draw the menu button and accept clicks on it.
        item->setData(true, MenuRole);
        // makeIMAPMenu() reads this text back as the accessible name of the menu.
        item->setData(QString(QStringLiteral("Options for ") + account.email), Qt::AccessibleDescriptionRole);
        m_imap->appendRow(item);
    }
    // On an empty list the start index is invalid and the match finds nothing. If the current
    // account is gone no row becomes current, so Delete has no target until the user picks
    // another.
    const QModelIndexList kept = m_imap->match(m_imap->index(0, 0), IdRole, current, 1, Qt::MatchExactly);
    if (!current.isEmpty() && !kept.isEmpty()) m_imapList->setCurrentIndex(kept.first());
    // Only now are all rows in the model, and the height is summed over them.
    fitAppsList(m_imapList);

    m_inboxRow->setVisible(m_hub.hasAnyConnection());
    m_inboxLabel->subtitleLabel()->setText(inboxCountsSubtitle(m_hub.emailDigest()));

    // Exactly one of the two halves is visible: the request for access, or the calendars with
    // their insights.
    const bool authorized = m_hub.calendarAuthorized();
    m_noCalendarAccess->setVisible(!authorized);
    m_calendarAccess->setVisible(authorized);
    // The list is filled whether or not access is granted; without it the hidden half around it
    // keeps the rows out of sight.
    m_calendars->clear();
    bool anyGoogle = false;
    for (const CalendarAccountInfo& account : m_hub.calendarAccounts()) {
        auto* item = new QStandardItem(account.title);
        item->setEditable(false);
        item->setData(account.id(), IdRole);
        item->setData(calendarRowSubtitle(account), SubtitleRole);
        item->setData(account.isGoogle ? QStringLiteral("g.circle.fill") : QStringLiteral("calendar"), SymbolRole);
        item->setData(account.isGoogle ? systemRed() : brandPrimary(), ColorRole);
        m_calendars->appendRow(item);
        anyGoogle = anyGoogle || account.isGoogle;
    }
    fitAppsList(m_calendarList);
    // One Google account among the calendars is enough to remove the hint.
    m_googleHint->setVisible(!anyGoogle);
    m_calendarLabel->subtitleLabel()->setText(calendarSubtitle(m_hub.calendarDigest()));
    m_socialLabel->subtitleLabel()->setText(socialSubtitle(m_hub.social(), m_hub.socialDigest()));
}

// Qt also sends this event when a minimised window is restored, so the hub is asked then too.
void LifeConnectionsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QCoro::connect(refreshHubIfStale(&m_hub), this, [] {});
}

// Behind both the button and F5. Unlike showing the page, it syncs without first asking whether
// the data is stale.
void LifeConnectionsView::refresh() {
    QCoro::connect(refreshMailAndCalendar(&m_hub), this, [] {});
}

void LifeConnectionsView::connectProvider(MailProvider provider) {
    QCoro::connect(signInProvider(&m_hub, provider), this, [] {});
}

void LifeConnectionsView::syncNow() {
    QCoro::connect(syncAllMail(&m_hub), this, [] {});
}

void LifeConnectionsView::disconnectProvider(MailProvider provider) { m_hub.disconnect(provider); }

// The id is looked up when the action runs, as the accounts may have changed since the menu was
// opened. An id that is no longer there does nothing.
void LifeConnectionsView::disconnectIMAP(const QString& accountID) {
    for (const IMAPAccount& account : m_hub.imapAccounts())
        if (account.id == accountID) {
            // A copy, because account refers into the hub's list and removing the account may
            // change that list while the argument is still in use.
            const IMAPAccount removed = account;
            m_hub.removeIMAPAccount(removed);
            return;
        }
}

// The shortcut covers the whole page, so the focus check matters: without it, Delete pressed on
// some other button would disconnect whichever account was last current.
void LifeConnectionsView::removeSelectedIMAP() {
    if (!m_imapList->hasFocus() || !m_imapList->currentIndex().isValid()) return;
    disconnectIMAP(m_imapList->currentIndex().data(IdRole).toString());
}

void LifeConnectionsView::allowCalendarAccess() {
    QCoro::connect(askCalendarAccess(&m_hub, &m_calendar), this, [] {});
}

// Gives nullptr if the account has no row any more. Otherwise it also makes that row current, so
// the user sees which account the menu belongs to. The menu is a child of the page and stays until
// it is deleted.
QMenu* LifeConnectionsView::makeIMAPMenu(const QString& accountID) {
    const QModelIndexList rows = m_imap->match(m_imap->index(0, 0), IdRole, accountID, 1, Qt::MatchExactly);
    if (rows.isEmpty()) return nullptr;
    m_imapList->setCurrentIndex(rows.first());
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("imapMenu"));
    menu->setAccessibleName(rows.first().data(Qt::AccessibleDescriptionRole).toString());
    QAction* sync = menu->addAction(symbolIcon(QStringLiteral("arrow.clockwise"), systemBlue()),
                                    QStringLiteral("Sync Now"), this, &LifeConnectionsView::syncNow);
    sync->setObjectName(QStringLiteral("syncNow"));
    // The id is captured by value, since the menu is still open after this function has returned.
    QAction* disconnect =
        menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), systemRed()), QStringLiteral("Disconnect"), this,
                        [this, accountID] { disconnectIMAP(accountID); });
    disconnect->setObjectName(QStringLiteral("disconnect"));
    return menu;
}

// Reached by a queued signal from the delegate, so the account may have been removed in between;
// that is the null case. popup() returns at once, and delete on close keeps used menus from piling
// up under the page.
void LifeConnectionsView::showIMAPMenu(const QString& accountID, const QPoint& globalPos) {
    QMenu* menu = makeIMAPMenu(accountID);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

// One sheet at a time: a second request brings the open one to the front and returns it. This
// depends on m_sheet reading as null once a closed sheet has deleted itself.
AddEmailAccountSheet* LifeConnectionsView::addEmailAccount() {
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return m_sheet;
    }
    m_sheet = new AddEmailAccountSheet(m_hub, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() makes the sheet modal to its window and returns at once, so the caller receives it
    // while it is still on screen.
    m_sheet->open();
    return m_sheet;
}

#include "moc_ConnectedAppsView.cpp"
