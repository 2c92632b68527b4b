/*
 * Holds the career documents as one list, read at once on construction and on reload(), and
 * written whole after each filing. load() sorts by time of change, while fileGenerated() puts its
 * document in front without sorting. The front entry matters beyond display: the job alerts take
 * skills from its text when they find none elsewhere.
 */
#include "Tessaly/Career/CareerDocuments.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDir>
#include <algorithm>

CareerDocumentStore& CareerDocumentStore::shared() {
    static auto* instance =
        new CareerDocumentStore(defaultPath(), ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

QString CareerDocumentStore::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/documents.json"));
}

CareerDocumentStore::CareerDocumentStore(QString filePath, ts::FileProtection& protection, SecureStore* reloads,
                                         QObject* parent)
    : QObject(parent),
      m_file(std::move(filePath), protection, QStringLiteral("CareerDocumentStore"), TSAppLogger::Category::career) {
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void CareerDocumentStore::load() {
    std::optional<QList<CareerDocument>> loaded;
    // The returned flag tells the file whether the bytes decoded. If they did not, or nothing was
    // read, `loaded` stays empty and so does the list.
    m_file.read([&](const QByteArray& bytes) {
        loaded = ts::json::decode<QList<CareerDocument>>(bytes);
        return loaded.has_value();
    });
    m_documents = loaded.value_or(QList<CareerDocument>());
    // Stable, so documents changed at the same moment keep their order from the file.
    std::stable_sort(m_documents.begin(), m_documents.end(),
                     [](const CareerDocument& a, const CareerDocument& b) { return a.modifiedAt > b.modifiedAt; });
}

void CareerDocumentStore::reload() {
    load();
    Q_EMIT changed();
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
    // A copy with the id of the stored document; changing it does not change the list.
    return document;
}

void CareerDocumentStore::save() {
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(m_documents, &error);
    m_file.write(bytes, error);
}

#include "moc_CareerDocuments.cpp"
