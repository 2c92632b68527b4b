#pragma once
// Guided generation: the schema a structured answer must follow, the guides that steer
// the model, and the structured content the model produces.
#include "System/Foundation/Json.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>

namespace ts {

// The identity of one generation; content without one gets a new one.
class GenerationID {
public:
    GenerationID() : m_id(QUuid::createUuid()) {}
    explicit GenerationID(QUuid id) : m_id(id) {}
    QUuid uuid() const { return m_id; }
    friend bool operator==(const GenerationID&, const GenerationID&) = default;
    friend size_t qHash(const GenerationID& id, size_t seed = 0) { return qHash(id.m_id, seed); }

private:
    QUuid m_id;
};

// A limit that steers the model: element counts of an array, a range of integers,
// or a fixed choice among texts.
struct GenerationGuide {
    enum class Kind { countRange, maximumCount, integerRange, anyOf };
    Kind kind = Kind::anyOf;
    qint64 minimum = 0;
    qint64 maximum = 0;
    QStringList choices;

    static GenerationGuide count(qint64 minimum, qint64 maximum) { return {Kind::countRange, minimum, maximum, {}}; }
    static GenerationGuide maximumCount(qint64 maximum) { return {Kind::maximumCount, 0, maximum, {}}; }
    static GenerationGuide range(qint64 minimum, qint64 maximum) { return {Kind::integerRange, minimum, maximum, {}}; }
    static GenerationGuide anyOf(QStringList choices) { return {Kind::anyOf, 0, 0, std::move(choices)}; }
};

struct GenerationSchema;

// The type of one generated value.
struct GenerationValueType {
    enum class Kind { string, integer, number, boolean, array, object };
    Kind kind = Kind::string;
    bool optional = false;                               // may be absent (partial forms, optional fields)
    std::shared_ptr<const GenerationValueType> element;  // arrays
    std::shared_ptr<const GenerationSchema> object;      // objects

    static GenerationValueType string() { return of(Kind::string); }
    static GenerationValueType integer() { return of(Kind::integer); }
    static GenerationValueType number() { return of(Kind::number); }
    static GenerationValueType boolean() { return of(Kind::boolean); }
    static GenerationValueType of(Kind kind) {
        GenerationValueType t;
        t.kind = kind;
        return t;
    }
    static GenerationValueType arrayOf(GenerationValueType element);
    static GenerationValueType objectOf(GenerationSchema schema);
    GenerationValueType asOptional() const {
        GenerationValueType t = *this;
        t.optional = true;
        return t;
    }
};

struct GenerationSchema {
    struct Property {
        QString name;
        std::optional<QString> description;
        GenerationValueType type;
        QList<GenerationGuide> guides;
    };

    QString typeName;
    std::optional<QString> description;
    QList<Property> properties;

    // The schema in JSON Schema form, as it is put into a prompt or handed to a model server.
    QJsonObject toJsonSchema() const;
    // The first guide applied to a value type it cannot limit, as a description; nothing when all fit.
    std::optional<QString> unsupportedGuide() const;
};

// A property of a schema written in code.
inline GenerationSchema::Property schemaProperty(const char* name, const char* description, GenerationValueType type,
                                                 QList<GenerationGuide> guides = {}) {
    return {QString::fromLatin1(name), QString::fromLatin1(description), std::move(type), std::move(guides)};
}
inline GenerationValueType textListType() { return GenerationValueType::arrayOf(GenerationValueType::string()); }

// Hashes a field of a partial form: an absent field apart from every present one.
template <typename T>
size_t qHashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

class GenerationError;

// The model's structured output: an object of named properties (or any JSON value)
// with the identity of its generation.
class GeneratedContent {
public:
    GeneratedContent() = default;
    explicit GeneratedContent(QJsonValue value, std::optional<GenerationID> id = std::nullopt)
        : m_value(std::move(value)), m_id(id.value_or(GenerationID())) {}
    // Built from named properties.
    static GeneratedContent properties(const QList<std::pair<QString, QJsonValue>>& properties,
                                       std::optional<GenerationID> id = std::nullopt);

    const QJsonValue& json() const { return m_value; }
    const GenerationID& id() const { return m_id; }
    bool has(const QString& property) const;

    // A required property: a missing or mistyped one throws GenerationError (decoding failure).
    template <typename T>
    T value(const QString& property) const {
        const QJsonValue v = m_value.toObject().value(property);
        if (v.isUndefined() || v.isNull()) throwDecoding(property, QStringLiteral("missing"));
        auto decoded = json::fromJsonValue<T>(v);
        if (!decoded) throwDecoding(property, QStringLiteral("mistyped"));
        return *decoded;
    }
    // An optional property (partial forms): absent until produced; mistyped still throws.
    template <typename T>
    std::optional<T> optionalValue(const QString& property) const {
        const QJsonValue v = m_value.toObject().value(property);
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return value<T>(property);
    }
    // The whole content decoded as a record (every key required).
    template <typename T>
    T decode() const {
        QString error;
        auto decoded = json::fromJsonValue<T>(m_value, &error);
        if (!decoded) throwDecoding(QStringLiteral("content"), error);
        return *decoded;
    }

    // A partial form (every field optional, absent until produced; nested partial elements
    // get identities of their own) with this content's identity.
    template <typename P>
    P decodePartial() const {
        P partial = decode<P>();
        partial.id = m_id;
        return partial;
    }
    // The content of a record: one property per field, named as the field.
    template <typename T>
    static GeneratedContent of(const T& value, std::optional<GenerationID> id = std::nullopt) {
        return GeneratedContent(json::toJsonValue(value).value_or(QJsonValue()), id);
    }

    // The content as JSON text (its instructions and prompt representation).
    QString jsonString() const;

    // The first way the content breaks the schema (missing or mistyped property, a guide
    // not honoured), or nothing when it satisfies it.
    static std::optional<QString> violation(const GenerationSchema& schema, const QJsonValue& value);

private:
    [[noreturn]] static void throwDecoding(const QString& property, const QString& what);
    QJsonValue m_value;
    GenerationID m_id;
};

}  // namespace ts
