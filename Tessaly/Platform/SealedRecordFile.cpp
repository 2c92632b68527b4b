#include "Tessaly/Platform/SealedRecordFile.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoreApplication>
#include <QPointer>

SealedRecordFile::SealedRecordFile(QString path, ts::FileProtection& protection, QString owner,
                                   TSAppLogger::Category category)
    : m_path(std::move(path)), m_protection(protection), m_owner(std::move(owner)), m_category(category) {}

std::optional<QByteArray> SealedRecordFile::read(const std::function<bool(const QByteArray&)>& decodes) {
    m_locked = false;
    const ts::ProtectedRead file = m_protection.readFile(m_path);
    switch (file.status) {
    case ts::ProtectedRead::Status::notFound: return std::nullopt;
    case ts::ProtectedRead::Status::locked:
    case ts::ProtectedRead::Status::failed:
        m_locked = true;
        TSAppLogger::shared().logWarning(m_owner + QStringLiteral(": file unreadable for now: ") + file.message,
                                         m_category);
        return std::nullopt;
    case ts::ProtectedRead::Status::ok:
        if (decodes(file.data)) return file.data;
        break;
    case ts::ProtectedRead::Status::damaged: break;
    }
    // Kept aside, so the next save cannot lose what it holds.
    if (!ts::paths::keepAside(m_path)) m_locked = true;
    TSAppLogger::shared().logWarning(m_owner + QStringLiteral(": file could not be decoded; kept aside"), m_category);
    return std::nullopt;
}

bool SealedRecordFile::write(const std::optional<QByteArray>& bytes, const QString& encodeError) {
    QString error = encodeError;
    if (m_locked)
        error = QStringLiteral("the file could not be read, so it is not replaced");
    else if (bytes && m_protection.writeFile(m_path, *bytes, &error))
        return true;
    TSAppLogger::shared().logError(m_owner + QStringLiteral(" save failed: ") + error, m_category);
    return false;
}

void SealedRecordFile::reloadWhenReadable(QObject* owner, SecureStore* reloads, std::function<void()> reload) {
    // The key listener outlives the owner: it checks the guard on the main thread.
    m_protection.addKeyListener([this, guard = QPointer<QObject>(owner), reload] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this, guard, reload] {
                if (guard && m_locked) reload();
            });
    });
    if (reloads)
        reloads->registerReloader([guard = QPointer<QObject>(owner), reload] {
            if (guard) reload();
        });
}
