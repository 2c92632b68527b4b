#pragma once
// The user's career documents (resume texts and saved AI-written texts), kept sealed in
// "Career/documents.json" in the data folder; generated texts are filed here from the
// action bar under them.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <optional>

enum class CareerDocumentKind { imported, formatted, generated, edited };

template <>
struct ts::EnumTable<CareerDocumentKind> {
    using E = CareerDocumentKind;
    static constexpr std::array cases{
        EnumCase<E>{E::imported, "Imported", "Imported"},
        EnumCase<E>{E::formatted, "AI Formatted", "AI Formatted"},
        EnumCase<E>{E::generated, "AI Generated", "AI Generated"},
        EnumCase<E>{E::edited, "My Resume", "My Resume"},
    };
};

struct CareerDocument {
    QUuid id = QUuid::createUuid();
    QString title;
    CareerDocumentKind kind = CareerDocumentKind::generated;
    QString body;
    std::optional<QString> sourceFileName;
    QString targetRole;
    QDateTime createdAt;
    QDateTime modifiedAt;
    std::optional<QString> styleID;
    bool operator==(const CareerDocument&) const = default;
};
TS_JSON_FIELDS(CareerDocument, id, title, kind, body, sourceFileName, targetRole, createdAt, modifiedAt, styleID)

class CareerDocumentStore : public QObject {
    Q_OBJECT
public:
    static CareerDocumentStore& shared();
    // <data folder>/Career/documents.json
    static QString defaultPath();
    // Reads the file (a plain one written before sealing too); an undecodable file is kept
    // aside and the store starts empty. Read again when a locked file opens and after a
    // restore (through `reloads`, when given).
    CareerDocumentStore(QString filePath, ts::FileProtection& protection, SecureStore* reloads = nullptr,
                        QObject* parent = nullptr);

    // Newest change first, as loaded; filed documents go in front.
    const QList<CareerDocument>& documents() const { return m_documents; }
    const QString& filePath() const { return m_file.path(); }
    // Files a generated text as a new document ("Untitled Resume" without a title) and saves.
    CareerDocument fileGenerated(const QString& text, const QString& title, const QDateTime& now);
    // Writes the list; a failure is logged and the list in memory stays.
    void save();
    // Reads the file again.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load();

    SealedRecordFile m_file;
    QList<CareerDocument> m_documents;
};
