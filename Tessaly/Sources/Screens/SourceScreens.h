#pragma once
// The screens of the information sources: the hub of all sources, one source's detail,
// the sheet that connects a source and the subscribed calendars. Lists are item models
// painted by SourceRowDelegate; every change goes through the SourceHub they are given.
#include "Tessaly/Sources/SourceHub.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QPlainTextEdit;
class QLineEdit;
class QComboBox;
class QPushButton;
class QProgressBar;
class QStackedWidget;
class QInputDialog;
class QAction;
class QToolButton;
class QVBoxLayout;
class SecretaryManager;

namespace sources_ui {

// Roles of the painted rows.
enum Role {
    IdRole = Qt::UserRole + 1,  // source UUID text, item id or preset id
    DetailRole,                 // secondary lines, "\n"-separated
    DetailErrorRole,            // bool: the detail in red
    DetailAccentRole,           // bool: the first detail line in the accent colour
    BadgeRole,                  // text of the unread capsule, or empty
    DotRole,                    // bool: the new-item dot
    StrongRole,                 // bool: semibold title
    DimmedRole,                 // bool: title in the secondary colour
    TrailingSymbolRole,         // symbol drawn at the trailing edge, or empty
};

// Opens a link outside the application (QDesktopServices unless replaced; tests).
using LinkOpener = std::function<void(const QUrl&)>;
LinkOpener defaultLinkOpener();

// The built-in suggestions, their addresses read from the preferences.
QList<SourcePreset> sourcePresets();
// The state line of a source row and whether it is an error.
std::pair<QString, bool> sourceStateLine(const SourceHub& hub, const DataSource& source,
                                         const QDateTime& now = QDateTime::currentDateTimeUtc());
// One row of "Connected" (also used by the subscribed calendars).
QStandardItem* sourceRowItem(const SourceHub& hub, const DataSource& source);
// One row of a source's item in the style of the kind.
QStandardItem* sourceItemRowItem(const SourceItem& item, SourceKind kind,
                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace sources_ui

// What the add sheet starts from.
struct AddSourceDraft {
    QUuid id = QUuid::createUuid();
    SourceKind kind = SourceKind::feed;
    QString name;
    QString input;
};

class AddSourceSheet : public QDialog {
    Q_OBJECT
public:
    AddSourceSheet(SourceHub& hub, AddSourceDraft draft, QSet<SourceKind> kinds, QWidget* parent = nullptr);

    const AddSourceDraft& draft() const { return m_draft; }
    bool isWorking() const { return m_working; }
    std::optional<QString> error() const { return m_error; }
    static QString placeholder(SourceKind kind);
    static QString hint(SourceKind kind);

public Q_SLOTS:
    void connectSource();
    // Cancelling after a failed first refresh removes the source the sheet made.
    void reject() override;

private:
    void removeFailedSource();
    void updateForKind();
    void updateControls();
    void finish(std::optional<QString> error);

    SourceHub& m_hub;
    AddSourceDraft m_draft;
    QList<SourceKind> m_kinds;
    std::optional<QString> m_error;
    std::optional<QUuid> m_failedSource;  // added, but its first refresh failed
    bool m_working = false;
    QComboBox* m_picker;
    QLabel* m_hint;
    QLabel* m_header;
    QPlainTextEdit* m_input;
    QLineEdit* m_name;
    QLabel* m_errorLabel;
    QPushButton* m_connect;
    QProgressBar* m_progress;
};

class SourceDetailView : public QWidget {
    Q_OBJECT
public:
    SourceDetailView(SourceHub& hub, QUuid sourceID, QWidget* parent = nullptr);

    QUuid sourceID() const { return m_id; }
    QString title() const;
    QStandardItemModel* itemsModel() const { return m_items; }
    QListView* itemsList() const { return m_list; }
    void setLinkOpener(sources_ui::LinkOpener opener) { m_open = std::move(opener); }

    // Marks the item read and opens its link when it is one the system may open.
    void openItem(const QString& itemID);
    void refresh();
    void markAllRead();
    // Opens the rename prompt filled with the current name.
    QInputDialog* rename();

Q_SIGNALS:
    void backRequested();

private:
    void rebuild();

    SourceHub& m_hub;
    QUuid m_id;
    sources_ui::LinkOpener m_open;
    QLabel* m_title;
    QLabel* m_type;
    QLabel* m_address;
    QLabel* m_error;
    QLabel* m_itemsHeader;
    QLabel* m_emptyText;
    QListView* m_list;
    QStandardItemModel* m_items;
    QPointer<QInputDialog> m_prompt;
};

class SourcesHubView : public QWidget {
    Q_OBJECT
public:
    explicit SourcesHubView(SourceHub& hub = SourceHub::shared(), QWidget* parent = nullptr);

    QStandardItemModel* connectedModel() const { return m_connected; }
    QStandardItemModel* quickLinksModel() const { return m_quickLinks; }
    QStandardItemModel* suggestionsModel() const { return m_suggestions; }
    void setLinkOpener(sources_ui::LinkOpener opener) { m_open = std::move(opener); }

    // Pushes the detail screen of a source; returns it.
    SourceDetailView* openSource(const QUuid& id);
    SourceDetailView* detail() const { return m_detail; }
    void back();
    // Opens the add sheet for a draft; returns it.
    AddSourceSheet* showAdd(AddSourceDraft draft);
    AddSourceSheet* sheet() const { return m_sheet; }
    // Opens the link; one it cannot open says why under the quick links.
    void openQuickLink(const QUuid& id);
    void addSuggestion(const QString& presetID);
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QListView* focusedList() const;
    std::optional<DataSource> selectedSource() const;
    void removeSelected();
    void togglePauseSelected();
    void showContextMenu(QListView* list, const QPoint& pos);

    SourceHub& m_hub;
    sources_ui::LinkOpener m_open;
    QStackedWidget* m_stack;
    QWidget* m_empty;
    QWidget* m_connectedSection;
    QWidget* m_suggestionsSection;
    QListView* m_connectedList;
    QListView* m_quickList;
    QLabel* m_quickMessage;
    QListView* m_suggestionsList;
    QStandardItemModel* m_connected;
    QStandardItemModel* m_quickLinks;
    QStandardItemModel* m_suggestions;
    QPointer<SourceDetailView> m_detail;
    QPointer<AddSourceSheet> m_sheet;
};

class CalendarFeedsView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarFeedsView(SourceHub& hub = SourceHub::shared(), SecretaryManager* secretary = nullptr,
                               QWidget* parent = nullptr);

    QStandardItemModel* calendarsModel() const { return m_calendars; }
    QStandardItemModel* eventsModel() const { return m_events; }
    QWidget* eventsSection() const { return m_eventsSection; }
    // The "Add Task"/"Added" button of an event row.
    QPushButton* addTaskButton(const QString& eventID) const;
    void addTask(const QString& eventID);
    AddSourceSheet* subscribe();
    SourceDetailView* openSource(const QUuid& id);
    SourceDetailView* detail() const { return m_detail; }
    void removeSelected();
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    SourceHub& m_hub;
    SecretaryManager* m_secretary;
    QSet<QString> m_added;
    QStackedWidget* m_stack;
    QListView* m_calendarsList;
    QStandardItemModel* m_calendars;
    QWidget* m_eventsSection;
    class QTreeView* m_eventsList;
    QStandardItemModel* m_events;
    QHash<QString, QPushButton*> m_buttons;
    QPointer<SourceDetailView> m_detail;
    QPointer<AddSourceSheet> m_sheet;
};

class QUrl;
class AppRouter;
// tessaly://sources, sources/<id>, sources/add?kind=<kind>, subscribed-calendars: opens
// the screen in a window of its own over `parent` and gives true; false for other links.
bool openSourcesLink(const QUrl& url, QWidget* parent);
