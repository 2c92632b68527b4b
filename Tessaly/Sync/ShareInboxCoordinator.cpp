/*
 * Keeps a picture of the inbox folder in memory and hands it to the sheet's list. refresh lists
 * and reads on a worker, take puts the result in place and emits pendingChanged, and the model
 * then copies the list anew. consume deletes the files and shortens m_pending and m_known
 * together, since the next refresh reuses what m_known holds.
 */
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Foundation/WorkerPool.h"

#include <QUrl>
#include <algorithm>
#include <utility>

QString PendingCapture::displayTitle() const {
    if (capture.title && !capture.title->isEmpty()) return *capture.title;
    if (capture.kind == ShareCaptureKind::url) {
        const QUrl url(capture.payload, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty()) return url.host();
    }
    return capture.payload;
}

ShareInboxCoordinator::ShareInboxCoordinator(QString appGroup, QObject* parent)
    : QObject(parent), m_appGroup(std::move(appGroup)) {}

ShareInboxCoordinator& ShareInboxCoordinator::shared() {
    static ShareInboxCoordinator instance(defaultAppGroup());
    return instance;
}

QString ShareInboxCoordinator::defaultAppGroup() {
    return QStringLiteral("group.") + QString::fromLatin1(ts::kDefaultBundleIdentifier);
}

void ShareInboxCoordinator::refresh() {
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    ts::readOnWorker(
        this,
        [group = m_appGroup, before = m_known] {
            // Runs on the worker with copies of the group and of m_known, and touches no member of
            // the coordinator.
            QList<Known> known;
            for (const CorvaneShareInbox::ListedCapture& listed : CorvaneShareInbox::list(group)) {
                // A file that did not read (the data key was not at hand) is tried again.
                const auto same = std::find_if(before.cbegin(), before.cend(),
                                               [&](const Known& k) { return k.entry && k.listed.sameFileAs(listed); });
                known.append(same != before.cend() ? *same : Known{listed, CorvaneShareInbox::read(listed)});
            }
            return known;
        },
        [](ShareInboxCoordinator& self, QList<Known> known) { self.take(std::move(known)); });
}

void ShareInboxCoordinator::take(QList<Known> known) {
    m_known = std::move(known);
    QList<ShareInboxEntry> entries;
    for (const Known& k : std::as_const(m_known))
        if (k.entry) entries.append(*k.entry);
    CorvaneShareInbox::sortOldestFirst(entries);
    QList<PendingCapture> fresh;
    for (const ShareInboxEntry& entry : std::as_const(entries)) fresh.append(PendingCapture{entry.capture, entry.file});
    m_pending = std::move(fresh);
    // Cleared before the signal, so that a slot which calls refresh starts a read at once.
    m_refreshing = false;
    Q_EMIT pendingChanged();
    // The flag is reset before the call: however many requests came in meanwhile, they lead to one
    // further read.
    if (std::exchange(m_refreshAgain, false)) refresh();
}

void ShareInboxCoordinator::consume(const PendingCapture& item) {
    CorvaneShareInbox::consume(item.capture, m_appGroup);
    // The id is copied first because `item` may be an entry of m_pending itself, which the removal
    // moves or destroys.
    const QUuid id = item.id();
    m_pending.removeIf([&](const PendingCapture& p) { return p.id() == id; });
    m_known.removeIf([&](const Known& k) { return k.entry && k.entry->capture.id == id; });
    Q_EMIT pendingChanged();
}

ShareInboxModel::ShareInboxModel(ShareInboxCoordinator& coordinator, QObject* parent)
    : QAbstractListModel(parent), m_coordinator(coordinator), m_items(coordinator.pending()) {
    connect(&coordinator, &ShareInboxCoordinator::pendingChanged, this, [this] {
        beginResetModel();
        m_items = m_coordinator.pending();
        endResetModel();
    });
}

int ShareInboxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

// The pointer holds only until the next pendingChanged, which replaces m_items. Code that waits in
// between needs a copy of the item.
const PendingCapture* ShareInboxModel::item(int row) const {
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

QVariant ShareInboxModel::data(const QModelIndex& index, int role) const {
    const PendingCapture* p = index.isValid() ? item(index.row()) : nullptr;
    if (!p) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return p->displayTitle();
    case KindTextRole: return p->kindText();
    case IconRole: return p->icon();
    case IdRole: return p->id();
    default: return {};
    }
}

#include "moc_ShareInboxCoordinator.cpp"
