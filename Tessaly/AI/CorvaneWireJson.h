#pragma once
// Small readers shared by the reply and model-list parsers: members of the wrong
// type read as nothing, never as an error.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace corvane::wire {

// The elements of an array value that are objects (none for any other value).
inline QList<QJsonObject> objectsIn(const QJsonValue& value) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : value.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The member when it is a string, else the empty text.
inline QString stringIn(const QJsonObject& o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// The bytes as a JSON object, or nothing when they are not JSON or not an object.
inline std::optional<QJsonObject> decodeObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace corvane::wire
