#pragma once
// The files browser's models: the five library folders with their counts and the space
// used, and the files of one folder with search and the file actions (delete to the
// trash, move, rename, add copies). Listing and copying run off the UI thread.
#include "Tessaly/Platform/LibraryFolders.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace library {

enum Role {
    PathRole = Qt::UserRole + 1,  // file path (files) or folder raw value (folders)
    SubtitleRole,                 // folder subtitle or file detail line
    SymbolRole,                   // symbol name
    TrailingRole,                 // the folder's file count
};

// The symbol of a file type by its extension (any case); "doc" for anything else.
QString fileSymbol(const QString& extension);
// "PDF · 1.2 MB · 3 Jan 2026, 14:05": extension in capitals, size, modified date.
QString fileDetailLine(const StoredFile& file);
// The other folders, in order.
QList<CorvaneFolder> moveTargets(CorvaneFolder current);
// "<size> used. These folders are …": the footer of the folders list.
QString usedSpaceFooter(qint64 bytes);

}  // namespace library

// The five folders with the number of files in each; refresh() tidies the library and
// reads the counts and the total again, off the UI thread.
class LibraryOverviewModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryOverviewModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QCoro::Task<void> refresh();
    std::optional<qint64> usedBytes() const { return m_used; }
    CorvaneFolder folderAt(int row) const;

Q_SIGNALS:
    void refreshed();

private:
    QList<int> m_counts;
    std::optional<qint64> m_used;
};

class LibraryFolderModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit LibraryFolderModel(CorvaneFolder folder, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    CorvaneFolder folder() const { return m_folder; }
    const QList<StoredFile>& files() const { return m_files; }
    // The files whose name holds the query, case-insensitively (all for an empty query).
    const QList<StoredFile>& filteredFiles() const { return m_filtered; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool hasLoaded() const { return m_loaded; }
    StoredFile fileAt(int row) const { return m_filtered.value(row); }

    // Reads the folder again; refreshed() when the list is in.
    QCoro::Task<void> reload();
    // Moves the file to the desktop trash; where there is none, deletes it for good only when
    // `confirmPermanent` agrees (no answer means no).
    void remove(const StoredFile& file, const std::function<bool(const StoredFile&)>& confirmPermanent);
    void move(const StoredFile& file, CorvaneFolder folder);
    void rename(const StoredFile& file, const QString& newName);
    // Copies the picked files in under unique names, off the UI thread, then reloads.
    QCoro::Task<void> importPicked(QStringList paths);

    // The message of the last failed action; empty when none is waiting.
    const QString& error() const { return m_error; }
    void clearError() { m_error.clear(); }

Q_SIGNALS:
    void refreshed();
    void errorOccurred(const QString& message);

private:
    void setError(const QString& message);
    void applyFilter();

    CorvaneFolder m_folder;
    QList<StoredFile> m_files;
    QList<StoredFile> m_filtered;
    QString m_query;
    QString m_error;
    bool m_loaded = false;
    quint64 m_generation = 0;
};
