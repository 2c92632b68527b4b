#pragma once
// The state and actions of the backup and restore screen, without widgets: the
// password rules of "Back Up Now" and "Restore", building the backup on a worker
// thread, writing it where the user chose, reading a picked file and restoring it.
// Every outcome ends in one message line; nothing is stored when the screen closes.
#include "Tessaly/Platform/BackupService.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class SecureStore;
namespace ts {
class FileProtection;
}

class BackupRestoreModel : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 8;

    static const QString savedMessage;
    static const QString unreadableFileMessage;
    static QString restoredMessage(int count);

    // The application's folders, store and file protection.
    explicit BackupRestoreModel(QObject* parent = nullptr);
    BackupRestoreModel(BackupService::Roots roots, SecureStore& store, ts::FileProtection& protection,
                       QObject* parent = nullptr);

    QString password() const { return m_password; }
    QString confirm() const { return m_confirm; }
    bool includeDocuments() const { return m_includeDocuments; }
    bool working() const { return m_working; }
    bool hasRestoreData() const { return m_restoreData.has_value(); }
    QString restorePassword() const { return m_restorePassword; }
    std::optional<QString> message() const { return m_message; }

    void setPassword(const QString& text);
    void setConfirm(const QString& text);
    void setIncludeDocuments(bool on);
    void setRestorePassword(const QString& text);

    // At least 8 user-perceived characters, typed the same twice, and no backup running.
    bool canBackUp() const;
    bool canRestore() const { return m_restoreData && !m_restorePassword.isEmpty(); }

    // Starts building the backup on a worker thread; exportReady or a message follows.
    void backUp();
    // The exporter's end: the bytes written to `path`, or the reason they were not.
    // A cancelled exporter calls nothing.
    void exportTo(const QString& path);
    // The importer picked a file (a cancelled importer calls nothing).
    void filePicked(const QString& path);
    // Decrypts, parses and restores the picked file on this thread, then runs the
    // store's reloaders.
    void restore();

    // The name offered to the exporter.
    static QString suggestedFileName() { return BackupService::defaultFileName(); }

Q_SIGNALS:
    void changed();
    // The backup is built: the screen shows the exporter.
    void exportReady();

private:
    void setMessage(std::optional<QString> text);
    BackupService::Roots m_roots;
    SecureStore& m_store;
    ts::FileProtection& m_protection;
    QString m_password;
    QString m_confirm;
    bool m_includeDocuments = false;
    bool m_working = false;
    std::optional<QByteArray> m_exportDoc;
    std::optional<QByteArray> m_restoreData;
    QString m_restorePassword;
    std::optional<QString> m_message;
};
