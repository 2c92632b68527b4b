#include "Tessaly/Career/CareerDocuments.h"

#include "System/Paths/Paths.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

CareerDocumentStore& CareerDocumentStore::shared() {
    static auto* instance =
        new CareerDocumentStore(QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/documents.json")));
    return *instance;
}

CareerDocumentStore::CareerDocumentStore(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath)) {
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return;
    if (auto documents = ts::json::decode<QList<CareerDocument>>(file.readAll())) {
        m_documents = std::move(*documents);
        std::stable_sort(m_documents.begin(), m_documents.end(),
                         [](const CareerDocument& a, const CareerDocument& b) { return a.modifiedAt > b.modifiedAt; });
        return;
    }
    file.close();
    // Kept aside so that the next save does not replace what could not be read.
    ts::paths::keepAside(m_path);
    TSAppLogger::shared().logWarning(QStringLiteral("Unreadable career documents were kept aside"),
                                     TSAppLogger::Category::career);
}

CareerDocument CareerDocumentStore::fileGenerated(const QString& text, const QString& title, const QDateTime& now) {
    CareerDocument document;
    document.title = title.isEmpty() ? QStringLiteral("Untitled Resume") : title;
    document.kind = CareerDocumentKind::generated;
    document.body = text;
    document.createdAt = now;
    document.modifiedAt = now;
    m_documents.prepend(document);
    Q_EMIT changed();
    save();
    return document;
}

void CareerDocumentStore::save() {
    QString error;
    const QString folder = QFileInfo(m_path).absolutePath();
    const auto bytes = ts::json::encode(m_documents, &error);
    if (bytes && !ts::paths::ensurePrivateFolder(folder)) error = QStringLiteral("could not create ") + folder;
    if (!bytes || !error.isEmpty() || !ts::paths::writeFileAtomically(m_path, *bytes, &error))
        TSAppLogger::shared().logError(QStringLiteral("CareerDocumentStore save failed: ") + error,
                                       TSAppLogger::Category::career);
}
