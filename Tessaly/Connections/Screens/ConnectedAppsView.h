#pragma once
// Connected Apps: the mail accounts (Gmail and Outlook by browser sign-in, IMAP accounts
// by app password), the health data section, the calendars of the calendar folder and
// the ways into the inbox, calendar, social and whole-picture screens. Everything shown
// is the hub's published state; every change goes through the hub.
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QWidget>
#include <functional>

class AppleHealthSection;
class CalendarManager;
class DisplaySettingsManager;
class FeatureRowLabel;
class HealthDataService;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace connections_ui {

// Roles of the painted connection rows.
enum Role {
    IdRole = Qt::UserRole + 1,  // IMAP account id, or the calendar account's id
    SubtitleRole,               // the caption line under the title
    SymbolRole,                 // design symbol name
    ColorRole,                  // QColor of the symbol
    StrongRole,                 // bool: title at medium weight
    MenuRole,                   // bool: the row ends in an options button
};

// Opens a link: the app's own links through its link handling, others in the browser.
using LinkOpener = std::function<void(const QUrl&)>;
LinkOpener defaultLinkOpener();

// " · synced " and the relative date of the last sync; empty without one.
QString syncSuffix(const std::optional<QDateTime>& lastSync, const QDateTime& now);
// "2 need a reply · 1 deadlines · 0 bills".
QString inboxCountsSubtitle(const EmailDigest& digest);
// "7.5 h of meetings this week · 3 days without focus time".
QString calendarSubtitle(const CalendarDigest& digest);
// "2 connected · 57 actions in 30 days", or the platforms' names with no data.
QString socialSubtitle(const QMap<SocialPlatform, SocialPlatformData>& social, const SocialDigest& digest);
// "Google · 1 calendar", "Local · 0 calendars".
QString calendarRowSubtitle(const CalendarAccountInfo& account);
// Gmail and Outlook when the provider has a client id or is connected.
QList<MailProvider> offeredProviders(const ConnectionsHub& hub);

// Paints a connection row: the symbol in its colour, the title over the caption, and the
// options symbol at the trailing edge when the row has a menu.
class ConnectionRowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the options symbol of a row sits.
    static QRect menuRect(const QRect& row);

Q_SIGNALS:
    // The options symbol of the row with this IdRole was clicked.
    void menuRequested(const QString& id, const QPoint& globalPos);
};

// The error row of the connections screens: the message beside a warning symbol in orange.
QWidget* errorRow(const QString& objectName, QLabel** text);

}  // namespace connections_ui

// What Connected Apps reads beside the hub; the shared instances where null.
struct ConnectionsScreenServices {
    CalendarManager* calendar = nullptr;
    HealthDataService* health = nullptr;
    DisplaySettingsManager* display = nullptr;
};

class LifeConnectionsView : public QWidget {
    Q_OBJECT
public:
    using Services = ConnectionsScreenServices;
    explicit LifeConnectionsView(ConnectionsHub& hub = ConnectionsHub::shared(), Services services = {},
                                 QWidget* parent = nullptr);

    ConnectionsHub& hub() const { return m_hub; }
    QStandardItemModel* imapModel() const { return m_imap; }
    QStandardItemModel* calendarModel() const { return m_calendars; }
    QListView* imapList() const { return m_imapList; }
    AppleHealthSection* healthSection() const { return m_health; }
    void setLinkOpener(connections_ui::LinkOpener opener) { m_open = std::move(opener); }
    // Replaces the open action of "Add Google Calendar" (the calendar folder).
    void setFolderOpener(connections_ui::LinkOpener opener) { m_openFolder = std::move(opener); }

    // The add-account sheet, opened modally; returns it.
    AddEmailAccountSheet* addEmailAccount();
    AddEmailAccountSheet* sheet() const { return m_sheet; }
    // Syncs the mail, then reads the calendar again.
    void refresh();
    void connectProvider(MailProvider provider);
    void syncNow();
    void disconnectProvider(MailProvider provider);
    void disconnectIMAP(const QString& accountID);
    void allowCalendarAccess();
    // The menu of an IMAP row (also its context menu): Sync Now and Disconnect; none for
    // an account that is gone. The caller owns it.
    QMenu* makeIMAPMenu(const QString& accountID);
    void showIMAPMenu(const QString& accountID, const QPoint& globalPos);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* providerRow(MailProvider provider);
    QPushButton* navigationRow(const QString& name, const QString& symbol, const QString& title, const QColor& color,
                               const QString& link, FeatureRowLabel** label);
    void removeSelectedIMAP();

    ConnectionsHub& m_hub;
    CalendarManager& m_calendar;
    HealthDataService& m_healthService;
    DisplaySettingsManager& m_display;
    connections_ui::LinkOpener m_open;
    connections_ui::LinkOpener m_openFolder;
    QProgressBar* m_busy;
    QWidget* m_errorSection;
    QLabel* m_errorText;
    QWidget* m_providerPanel;
    QVBoxLayout* m_providerColumn;
    QListView* m_imapList;
    QStandardItemModel* m_imap;
    QPushButton* m_inboxRow;
    FeatureRowLabel* m_inboxLabel;
    AppleHealthSection* m_health;
    QWidget* m_noCalendarAccess;
    QWidget* m_calendarAccess;
    QListView* m_calendarList;
    QStandardItemModel* m_calendars;
    QWidget* m_googleHint;
    FeatureRowLabel* m_calendarLabel;
    FeatureRowLabel* m_socialLabel;
    QPointer<AddEmailAccountSheet> m_sheet;
};
