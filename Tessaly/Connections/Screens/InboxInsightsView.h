#pragma once
// "Inbox Insights": the connected inboxes after triage: four counters, the suggested
// actions drawn from the inbox, and the recent messages by class, each with "Add task"
// and "Open". Refresh (F5) fetches the mail again. Everything shown is the hub's
// published e-mail digest; the screen keeps only which tasks it added during this visit.
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/Screens/SignalRow.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QProgressBar;
class QToolButton;
class SecretaryManager;

namespace inbox_insights {

// A class with a section of its own, in screen order; "FYI" has none.
struct ClassSection {
    EmailTriage::Category category;
    QString title;
    QString symbol;
    int limit;
};
const QList<ClassSection>& classSections();
// The section's messages in digest order, cut to its limit.
QList<EmailTriage> sectionRows(const EmailDigest& digest, const ClassSection& section);
// Deadlines and career mail make high-priority tasks.
bool isHighPriority(EmailTriage::Category category);
// The message's web link when it is an http or https address; other schemes (IMAP
// "message:" links, anything a service sent) are never handed to the system.
std::optional<QUrl> openableWebLink(const EmailMessage& message);
// The name, or the address when the name is empty.
QString senderText(const EmailMessage& message);
// The reason, and " · due <date>" when a due date was found.
QString reasonLine(const EmailTriage& triage);

}  // namespace inbox_insights

// The messages of one class as painted rows.
class InboxMessageModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SenderRole = Qt::UserRole + 1,
        DateTextRole,
        ReasonRole,
        UnreadRole,
        HasTaskRole,
        AddedRole,
        CanOpenRole,
        IdRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<EmailTriage> rows, QSet<QString> added, QDateTime now);
    void markAdded(const QString& messageID);
    const QList<EmailTriage>& rows() const { return m_rows; }

private:
    QList<EmailTriage> m_rows;
    QSet<QString> m_added;
    QDateTime m_now;
};

// Paints a message row; clicks on its buttons go to `onAdd` and `onOpen`.
class InboxMessageDelegate : public ts::design::PaintedRowDelegate {
public:
    InboxMessageDelegate(std::function<void(const QString&)> onAdd, std::function<void(const QString&)> onOpen,
                         QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where "Add task" and "Open" sit in a row drawn in `rect` (empty when absent).
    static std::pair<QRect, QRect> buttonRects(const QRect& rect, const QModelIndex& index);

private:
    std::function<void(const QString&)> m_onAdd;
    std::function<void(const QString&)> m_onOpen;
};

class InboxInsightsView : public QWidget {
    Q_OBJECT
public:
    using LinkOpener = std::function<void(const QUrl&)>;
    using Clock = std::function<QDateTime()>;

    explicit InboxInsightsView(ConnectionsHub& hub = ConnectionsHub::shared(), SecretaryManager* secretary = nullptr,
                               QWidget* parent = nullptr);

    void setLinkOpener(LinkOpener opener) { m_open = std::move(opener); }
    // The instant relative dates count from (the system clock by default).
    void setClock(Clock clock);

    // The value label of a counter ("Unread", "Need reply", "Deadlines", "Noise").
    QLabel* counter(const QString& label) const;
    SignalList* suggestionsList() const { return m_suggestions; }
    QWidget* suggestionsSection() const { return m_suggestionsSection; }
    // The list of a class's section, and the section (hidden when the class is empty).
    QListView* sectionList(EmailTriage::Category category) const;
    QWidget* section(EmailTriage::Category category) const;
    QWidget* emptyState() const { return m_empty; }
    const QSet<QString>& added() const { return m_added; }
    bool isRefreshing() const { return m_refreshing; }

    // "Add task" of a message: its suggested task as a secretary task, once per visit.
    bool addTask(const QString& messageID);
    // "Open": hands the message's http or https link to the system.
    bool openMessage(const QString& messageID);

public Q_SLOTS:
    // Fetches the mail again; the indicator shows until the hub is done.
    void refresh();
    // Opens the add-account sheet over the screen (the empty state's "Add Email Account").
    class AddEmailAccountSheet* addEmailAccount();

private:
    void rebuild();
    std::optional<EmailTriage> triage(const QString& messageID) const;
    void setRefreshing(bool refreshing);
    void showMenu(QListView* list, const QPoint& pos);

    ConnectionsHub& m_hub;
    SecretaryManager* m_secretary;
    LinkOpener m_open;
    Clock m_clock;
    QSet<QString> m_added;
    bool m_refreshing = false;
    QToolButton* m_refresh;
    QProgressBar* m_progress;
    QHash<QString, QLabel*> m_counters;
    QWidget* m_empty;
    QLabel* m_emptyText;
    class QPushButton* m_addAccount;
    QPointer<class AddEmailAccountSheet> m_accountSheet;
    QWidget* m_suggestionsSection;
    SignalList* m_suggestions;
    QHash<int, QWidget*> m_sections;
    QHash<int, QListView*> m_lists;
    QHash<int, InboxMessageModel*> m_models;
};

// The insight screens of a "tessaly://connected-apps/..." link, given its path segments:
// ["inbox"] opens Inbox Insights and ["whole-picture"] the Holistic Picture, each in a
// window of its own over `parent`; false for any other path.
bool openInsightScreenLink(const QStringList& path, QWidget* parent);
