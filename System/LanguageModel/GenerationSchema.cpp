/*
 * Turns schemas into JSON Schema objects and checks JSON values against them. Both jobs recurse
 * through the same tree, in which an array type points to its element type and an object type to a
 * schema whose properties carry further types and guides. Guides sit on properties alone, so array
 * elements are walked with an empty guide list. The value check relies on each guide suiting its
 * property's type, which unsupportedGuide() establishes beforehand.
 */
#include "System/LanguageModel/GenerationSchema.h"

#include "System/LanguageModel/LanguageModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace ts {

GenerationValueType GenerationValueType::arrayOf(GenerationValueType element) {
    GenerationValueType t = of(Kind::array);
    t.element = std::make_shared<const GenerationValueType>(std::move(element));
    return t;
}

// Defined out of line because the header declares the value type while the schema type is still
// incomplete; the shared pointer breaks the cycle between the two.
GenerationValueType GenerationValueType::objectOf(GenerationSchema schema) {
    GenerationValueType t = of(Kind::object);
    t.object = std::make_shared<const GenerationSchema>(std::move(schema));
    return t;
}

namespace {

QString kindName(GenerationValueType::Kind kind) {
    using K = GenerationValueType::Kind;
    switch (kind) {
    case K::string: return QStringLiteral("string");
    case K::integer: return QStringLiteral("integer");
    case K::number: return QStringLiteral("number");
    case K::boolean: return QStringLiteral("boolean");
    case K::array: return QStringLiteral("array");
    case K::object: return QStringLiteral("object");
    }
    return {};
}

// The guides limit the outermost type only. An array of strings with count(2, 4) gives type
// "array", items of type "string", minItems 2 and maxItems 4. An object type without a schema
// falls to the else branch and yields just its type name.
QJsonObject typeSchema(const GenerationValueType& type, const QList<GenerationGuide>& guides) {
    QJsonObject out;
    if (type.kind == GenerationValueType::Kind::object && type.object) {
        out = type.object->toJsonSchema();
    } else {
        out.insert(QStringLiteral("type"), kindName(type.kind));
        if (type.kind == GenerationValueType::Kind::array && type.element)
            out.insert(QStringLiteral("items"), typeSchema(*type.element, {}));
    }
    for (const GenerationGuide& g : guides) {
        switch (g.kind) {
        case GenerationGuide::Kind::countRange:
            out.insert(QStringLiteral("minItems"), g.minimum);
            out.insert(QStringLiteral("maxItems"), g.maximum);
            break;
        case GenerationGuide::Kind::maximumCount: out.insert(QStringLiteral("maxItems"), g.maximum); break;
        case GenerationGuide::Kind::integerRange:
            out.insert(QStringLiteral("minimum"), g.minimum);
            out.insert(QStringLiteral("maximum"), g.maximum);
            break;
        case GenerationGuide::Kind::anyOf:
            out.insert(QStringLiteral("enum"), QJsonArray::fromStringList(g.choices));
            break;
        }
    }
    return out;
}

bool guideFits(const GenerationGuide& guide, GenerationValueType::Kind kind) {
    using K = GenerationValueType::Kind;
    switch (guide.kind) {
    case GenerationGuide::Kind::countRange:
    case GenerationGuide::Kind::maximumCount: return kind == K::array;
    case GenerationGuide::Kind::integerRange: return kind == K::integer;
    case GenerationGuide::Kind::anyOf: return kind == K::string;
    }
    return false;
}

// Looks through arrays for an object type, since only a schema's properties can hold guides; a
// plain type has nothing to report.
std::optional<QString> unsupportedIn(const GenerationValueType& type) {
    if (type.kind == GenerationValueType::Kind::object && type.object) return type.object->unsupportedGuide();
    if (type.kind == GenerationValueType::Kind::array && type.element) return unsupportedIn(*type.element);
    return std::nullopt;
}

// Returns the first violation found, depth first, or nothing. The path grows on the way down, so a
// message can read "Trip.days[1].title is missing".
std::optional<QString> valueViolation(const QString& path, const GenerationValueType& type,
                                      const QList<GenerationGuide>& guides, const QJsonValue& v) {
    using K = GenerationValueType::Kind;
    // An absent key reads as undefined and is treated like an explicit null. This comes before the
    // type check so that an optional value may be null whatever its kind.
    if (v.isUndefined() || v.isNull()) {
        if (type.optional) return std::nullopt;
        return path + QStringLiteral(" is missing");
    }
    bool typeOk = false;
    switch (type.kind) {
    case K::string: typeOk = v.isString(); break;
    case K::integer:
        // JSON numbers arrive as doubles, so a whole value counts as an integer: 3.0 passes and
        // 3.5 fails. The finite test is needed because truncating infinity gives infinity again.
        typeOk = v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble();
        break;
    case K::number: typeOk = v.isDouble(); break;
    case K::boolean: typeOk = v.isBool(); break;
    case K::array: typeOk = v.isArray(); break;
    case K::object: typeOk = v.isObject(); break;
    }
    // Must precede the guides: toArray() and toString() return empty results for a value of
    // another type, and the limits would then be tested against those.
    if (!typeOk) return path + QStringLiteral(" is not of type ") + kindName(type.kind);

    for (const GenerationGuide& g : guides) {
        switch (g.kind) {
        case GenerationGuide::Kind::countRange: {
            const qsizetype n = v.toArray().size();
            // Both ends are allowed: with count(2, 4), four elements pass and five are reported as
            // outside 2...4.
            if (n < g.minimum || n > g.maximum)
                return path + QStringLiteral(" has %1 elements, outside %2...%3").arg(n).arg(g.minimum).arg(g.maximum);
            break;
        }
        case GenerationGuide::Kind::maximumCount:
            if (v.toArray().size() > g.maximum)
                return path + QStringLiteral(" has more than %1 elements").arg(g.maximum);
            break;
        case GenerationGuide::Kind::integerRange: {
            const double d = v.toDouble();
            if (d < static_cast<double>(g.minimum) || d > static_cast<double>(g.maximum))
                return path + QStringLiteral(" is outside %1...%2").arg(g.minimum).arg(g.maximum);
            break;
        }
        case GenerationGuide::Kind::anyOf:
            if (!g.choices.contains(v.toString())) return path + QStringLiteral(" is not one of the choices");
            break;
        }
    }
    if (type.kind == K::array && type.element) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            if (auto bad = valueViolation(path + QStringLiteral("[%1]").arg(i), *type.element, {}, a.at(i))) return bad;
    }
    if (type.kind == K::object && type.object) {
        const QJsonObject o = v.toObject();
        // Follows the declared order, so of several bad properties the one declared first is
        // reported.
        for (const auto& p : type.object->properties)
            if (auto bad = valueViolation(path + u'.' + p.name, p.type, p.guides, o.value(p.name))) return bad;
    }
    return std::nullopt;
}

}  // namespace

QJsonObject GenerationSchema::toJsonSchema() const {
    QJsonObject out;
    out.insert(QStringLiteral("type"), QStringLiteral("object"));
    if (!typeName.isEmpty()) out.insert(QStringLiteral("title"), typeName);
    if (description) out.insert(QStringLiteral("description"), *description);
    QJsonObject props;
    QJsonArray required;
    QJsonArray order;
    for (const Property& p : properties) {
        QJsonObject s = typeSchema(p.type, p.guides);
        // Inserted after typeSchema() so that the property's own description replaces one that a
        // nested object schema brought along.
        if (p.description) s.insert(QStringLiteral("description"), *p.description);
        props.insert(p.name, s);
        order.append(p.name);
        // Optional properties stay listed under "properties" and are left out of "required" alone.
        if (!p.type.optional) required.append(p.name);
    }
    out.insert(QStringLiteral("properties"), props);
    out.insert(QStringLiteral("required"), required);
    // JSON objects carry no order; the declared order is kept beside them.
    out.insert(QStringLiteral("x-order"), order);
    out.insert(QStringLiteral("additionalProperties"), false);
    return out;
}

// Checks a property's own guides before descending into its type, and stops at the first misfit.
// An integer range on a string property "name" of "Trip" gives "Trip.name: the guide cannot limit
// a value of type string".
std::optional<QString> GenerationSchema::unsupportedGuide() const {
    for (const Property& p : properties) {
        for (const GenerationGuide& g : p.guides)
            if (!guideFits(g, p.type.kind))
                return QStringLiteral("%1.%2: the guide cannot limit a value of type %3")
                    .arg(typeName, p.name, kindName(p.type.kind));
        if (auto inner = unsupportedIn(p.type)) return inner;
    }
    return std::nullopt;
}

GeneratedContent GeneratedContent::properties(const QList<std::pair<QString, QJsonValue>>& properties,
                                              std::optional<GenerationID> id) {
    QJsonObject o;
    // A repeated name replaces the earlier value, so the last one wins.
    for (const auto& [name, value] : properties) o.insert(name, value);
    return GeneratedContent(o, id);
}

// Null counts as absent, in line with value() and optionalValue(). Content that is not an object
// converts to an empty one and so has no property.
bool GeneratedContent::has(const QString& property) const {
    const QJsonValue v = m_value.toObject().value(property);
    return !v.isUndefined() && !v.isNull();
}

QString GeneratedContent::jsonString() const {
    if (m_value.isObject()) return QString::fromUtf8(QJsonDocument(m_value.toObject()).toJson(QJsonDocument::Compact));
    if (m_value.isArray()) return QString::fromUtf8(QJsonDocument(m_value.toArray()).toJson(QJsonDocument::Compact));
    // A JSON document takes only an object or array as its root, so any other value is wrapped in
    // an array and the brackets are cut off again: 5 becomes [5], then 5.
    QJsonArray wrap{m_value};
    const QString text = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

std::optional<QString> GeneratedContent::violation(const GenerationSchema& schema, const QJsonValue& value) {
    // Wrapping the schema as an object type lets the root go through the same recursion as nested
    // objects. It is not optional, so a null root is a violation.
    GenerationValueType root = GenerationValueType::objectOf(schema);
    return valueViolation(schema.typeName.isEmpty() ? QStringLiteral("value") : schema.typeName, root, {}, value);
}

// Kept out of the header, where GenerationError is only forward declared and cannot be
// constructed.
void GeneratedContent::throwDecoding(const QString& property, const QString& what) {
    throw GenerationError(GenerationError::Kind::decodingFailure,
                          QStringLiteral("property \"%1\": %2").arg(property, what));
}

}  // namespace ts
