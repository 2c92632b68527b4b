#pragma once
// The application's side of the share inbox: the list of items waiting there, refreshed
// on request (start, activation, the "share" link) and shortened as the user takes
// items in or throws them away in the Shared Items sheet. It never reads the folder by
// itself; what taking an item in means is the sheet's caller's business. A refresh lists
// the folder and reads what is new on a worker: a capture file already read, of the same
// size and time, is not read again.
#include "Tessaly/Sync/ShareInbox.h"

#include <QAbstractListModel>
#include <QObject>

struct PendingCapture {
    ShareCapture capture;
    std::optional<QString> fileURL;  // the side file, for file-like captures

    QUuid id() const { return capture.id; }
    // The title when present and not empty; for a link, its host; else the payload.
    QString displayTitle() const;
    // The symbol of the kind.
    QString icon() const { return ts::symbolName(capture.kind); }
    // The kind's raw value, capitalised ("Url", "Pdf").
    QString kindText() const { return ts::displayText(capture.kind); }
};

class ShareInboxCoordinator : public QObject {
    Q_OBJECT
public:
    using PendingCapture = ::PendingCapture;

    explicit ShareInboxCoordinator(QString appGroup, QObject* parent = nullptr);
    // The coordinator of the application's root view.
    static ShareInboxCoordinator& shared();
    // The application group whose container holds the inbox.
    static QString defaultAppGroup();

    const QString& appGroup() const { return m_appGroup; }
    const QList<PendingCapture>& pending() const { return m_pending; }

    // Reads the inbox again on a worker; the list is replaced in one step when the read is
    // back (pendingChanged). A refresh asked for while one is out runs after it.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }
    // Removes the capture from the inbox and every entry with its id from the list.
    void consume(const PendingCapture& item);

Q_SIGNALS:
    void pendingChanged();

private:
    struct Known {
        CorvaneShareInbox::ListedCapture listed;
        std::optional<ShareInboxEntry> entry;  // none: the file did not read
    };
    void take(QList<Known> known);

    QString m_appGroup;
    QList<PendingCapture> m_pending;
    QList<Known> m_known;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
};

// The waiting items as a list model for the sheet's rows.
class ShareInboxModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindTextRole = Qt::UserRole + 1, IconRole, IdRole };
    explicit ShareInboxModel(ShareInboxCoordinator& coordinator, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const PendingCapture* item(int row) const;

private:
    ShareInboxCoordinator& m_coordinator;
    QList<PendingCapture> m_items;
};
