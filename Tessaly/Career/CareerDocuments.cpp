#include "Tessaly/Career/CareerDocuments.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

CareerDocumentStore& CareerDocumentStore::shared() {
    static auto* instance =
        new CareerDocumentStore(QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/documents.json")),
                                nullptr, &ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

CareerDocumentStore::CareerDocumentStore(QString filePath, QObject* parent, ts::FileProtection* protection,
                                         SecureStore* reloads)
    : QObject(parent),
      m_file(std::move(filePath), protection ? *protection : ts::FileProtection::standard(),
             QStringLiteral("CareerDocumentStore")) {
    load();
    m_file.reloadWhenOpenable(
        this, [this] { reload(); }, reloads);
}

void CareerDocumentStore::reload() {
    load();
    Q_EMIT changed();
}

void CareerDocumentStore::load() {
    std::optional<QList<CareerDocument>> documents;
    m_file.read([&](const QByteArray& bytes) {
        documents = ts::json::decode<QList<CareerDocument>>(bytes);
        return documents.has_value();
    });
    m_documents = documents.value_or(QList<CareerDocument>());
    std::stable_sort(m_documents.begin(), m_documents.end(),
                     [](const CareerDocument& a, const CareerDocument& b) { return a.modifiedAt > b.modifiedAt; });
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
    const auto bytes = ts::json::encode(m_documents, &error);
    m_file.write(bytes, error);
}
