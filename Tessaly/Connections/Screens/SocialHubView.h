#pragma once
// "Social & Digital Life": the platforms the user brings in (a data download imported
// from files or a folder, or a public handle for Bluesky and Mastodon), the last 30 days
// read from them, and the suggestions drawn from that. Everything shown is the hub's
// published state; every change is one of the hub's operations. A platform's menu (its
// circle, its context menu or Return) imports, requests the download, links a handle or
// removes the data; Refresh (F5) fetches the linked handles again.
#include "Tessaly/Connections/Screens/SignalRow.h"
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"
#include "Tessaly/Connections/SocialDigest.h"
#include "Tessaly/Connections/SocialRecords.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAbstractListModel>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ConnectionsHub;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace social_hub {

// One tile of the statistics' first row.
struct StatTile {
    QString value;
    QString label;
    std::optional<QString> detail;
    bool operator==(const StatTile&) const = default;
};

// One row of "Your last 30 days".
struct StatRow {
    enum class Kind { tiles, line, platform };
    Kind kind = Kind::line;
    QString symbol;
    QString text;      // the line, or the platform's name
    QString trailing;  // a platform's counts
    QList<StatTile> tiles;
    bool operator==(const StatRow&) const = default;
};

// Shown when either 30-day window has actions, or else when some platform is listed.
bool showsStatistics(const SocialDigest& digest);
// The signed change of the actions ("+25%"); none below 20 actions before.
std::optional<QString> changeText(const SocialDigest& digest);
// "Most active around 9:00 · busiest on Tuesday"; none without a peak hour.
std::optional<QString> peakHourText(const SocialDigest& digest);
QList<StatRow> statisticsRows(const SocialDigest& digest);

// "@me · 12 activities · synced 2 hours ago".
QString activityLine(const SocialPlatformData& data, const QDateTime& now);
// "1200 followers" when the profile has a follower count.
std::optional<QString> followersLine(const SocialPlatformData& data);
// The HTTPS page where the platform's data download is requested; none for the
// platforms linked by handle.
std::optional<QUrl> dataRequestPage(SocialPlatform platform, const SocialDataRequestHosts& hosts = {});
// The suggestions of the hub's digest as this screen asks for them: never job searching,
// with LinkedIn when its data is stored.
QList<WorkSignal> suggestions(const ConnectionsHub& hub);

}  // namespace social_hub

// The rows of "Your last 30 days".
class SocialStatisticsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // int, social_hub::StatRow::Kind
        SymbolRole,
        TrailingRole,
        TilesRole,  // QVariantList of QStringList {value, label, detail}
    };
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<social_hub::StatRow> rows);
    const QList<social_hub::StatRow>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<social_hub::StatRow> m_rows;
};

class SocialStatisticsDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The nine platforms, in case order, with what the hub holds of each.
class SocialPlatformsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PlatformRole = Qt::UserRole + 1,  // int, SocialPlatform
        SymbolRole,
        DetailRole,     // the activity line, or the instruction text without data
        FollowersRole,  // "N followers" or empty
        HasDataRole,    // bool
    };
    using QAbstractListModel::QAbstractListModel;

    void setSocial(QMap<SocialPlatform, SocialPlatformData> social, QDateTime now);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QModelIndex indexOf(SocialPlatform platform) const;

private:
    QMap<SocialPlatform, SocialPlatformData> m_social;
    QDateTime m_now;
};

// Paints a platform row and reports a click on its menu circle.
class SocialPlatformDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the menu circle of a row sits (tests click it).
    static QRect menuRect(const QRect& row);

Q_SIGNALS:
    void menuClicked(int row);
};

// The file picker of a data download: several files (ZIP, JSON, CSV, scripts, text) or
// one folder, chosen by selecting it and pressing Import.
class DataDownloadDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit DataDownloadDialog(QWidget* parent = nullptr);
    // What was chosen, once accepted.
    const QStringList& locations() const { return m_locations; }

public Q_SLOTS:
    void accept() override;

private:
    QStringList m_locations;
};

class SocialHubView : public QWidget {
    Q_OBJECT
public:
    // The hosts and examples this screen shows: settings, with public defaults.
    struct Settings {
        SocialDataRequestHosts pages;
        QString blueskyHandleDomain = QStringLiteral("bsky.social");
        QString mastodonServer = QStringLiteral("mastodon.social");
    };
    // Asks for the files or folder of a data download; none when cancelled or failed.
    using FilePicker = std::function<std::optional<QStringList>(QWidget* parent)>;
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit SocialHubView(QWidget* parent = nullptr);  // the shared hub
    explicit SocialHubView(ConnectionsHub& hub, QWidget* parent = nullptr);

    void setSettings(Settings settings) { m_settings = std::move(settings); }
    void setFilePicker(FilePicker picker) { m_pickFiles = std::move(picker); }
    void setLinkOpener(LinkOpener opener) { m_open = std::move(opener); }
    void setClock(std::function<QDateTime()> clock);

    QWidget* errorSection() const { return m_errorSection; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QWidget* statisticsSection() const { return m_statisticsSection; }
    SocialStatisticsModel* statisticsModel() const { return m_statistics; }
    SocialPlatformsModel* platformsModel() const { return m_platforms; }
    QListView* platformsList() const { return m_platformsList; }
    QWidget* suggestionsSection() const { return m_suggestionsSection; }
    const QList<WorkSignal>& shownSuggestions() const { return m_suggestions; }
    QWidget* busyOverlay() const { return m_busy; }
    QPushButton* refreshButton() const { return m_refresh; }
    bool isRefreshing() const { return m_refreshing; }

    // The platform whose file picker or handle prompt is open.
    std::optional<SocialPlatform> importing() const { return m_importing; }
    std::optional<SocialPlatform> linking() const { return m_linking; }
    const QString& handle() const { return m_handle; }
    SocialHandleDialog* handlePrompt() const { return m_prompt; }

    // The platform's menu as its circle and context menu show it (owned by the caller).
    QMenu* platformMenu(SocialPlatform platform, QWidget* parent = nullptr);
    // "Import Data Download": the picker, then one import of everything picked.
    void importDataDownload(SocialPlatform platform);
    // "Request My Data": the platform's page in the browser.
    void requestMyData(SocialPlatform platform);
    // "Connect with Handle" / "Change Handle": opens the prompt filled with the stored handle.
    SocialHandleDialog* connectWithHandle(SocialPlatform platform);
    // "Remove Data": at once, without asking.
    void removeData(SocialPlatform platform);
    // Fetches the linked handles again (F5).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeBusyOverlay();
    void showMenu(int row, const QPoint& globalPos);
    QDateTime now() const;

    ConnectionsHub& m_hub;
    Settings m_settings;
    FilePicker m_pickFiles;
    LinkOpener m_open;
    std::function<QDateTime()> m_clock;
    std::optional<SocialPlatform> m_importing;
    std::optional<SocialPlatform> m_linking;
    QString m_handle;
    QPointer<SocialHandleDialog> m_prompt;
    bool m_refreshing = false;
    QList<WorkSignal> m_suggestions;

    QWidget* m_scroll;
    QWidget* m_errorSection;
    QLabel* m_errorLabel;
    QWidget* m_statisticsSection;
    SocialStatisticsModel* m_statistics;
    QListView* m_statisticsList;
    SocialPlatformsModel* m_platforms;
    QListView* m_platformsList;
    QWidget* m_suggestionsSection;
    SignalList* m_signalRows;
    QWidget* m_busy;
    QPushButton* m_refresh;
    QWidget* m_refreshIndicator;
};
