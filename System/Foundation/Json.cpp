/*
 * Converts dates, UUIDs, integers, Base64 data and URLs between their C++ and JSON forms, and
 * whole JSON values to and from bytes. Each decoder checks the JSON type before it looks at the
 * content, and reports a refusal through the Coder it was handed, so the message carries the path
 * of the field being read. The Coder is the one piece of state shared between the calls; the byte
 * functions at the end work without it.
 */
#include "System/Foundation/Json.h"

#include <QJsonParseError>

namespace ts::json {

double toReferenceSeconds(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch() - kReferenceEpochMSecs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds) {
    // Few milliseconds are exact binary fractions, so the product can land just below the whole
    // number and a plain cast would lose one. 1.5 gives 1500, which is 978307201500 ms after 1970.
    const double ms = std::round(seconds * 1000.0);
    // Outside about three million years either way (or not finite): no date, and no
    // undefined conversion to an integer.
    if (!(std::fabs(ms) < 1e17)) return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms) + kReferenceEpochMSecs, Qt::UTC);
}

QString uuidText(const QUuid& id) {
    // Written digit by digit: every record's id goes through here when a list is encoded.
    static constexpr char digits[] = "0123456789ABCDEF";
    // The bytes come in the order the text shows them, so hyphens before bytes 4, 6, 8 and 10 fall
    // at text positions 8, 13, 18 and 23.
    const QByteArray bytes = id.toRfc4122();
    QString text(36, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = u'-';
        // A signed char would turn bytes from 0x80 up into negative indexes. 0xAF gives 10 and 15,
        // so "AF".
        const auto byte = static_cast<unsigned char>(bytes[i]);
        *out++ = QLatin1Char(digits[byte >> 4]);
        *out++ = QLatin1Char(digits[byte & 15]);
    }
    return text;
}

std::optional<QUuid> parseUuid(QStringView text) {
    // QUuid::fromString also takes text in braces and answers malformed text with a null UUID, so
    // the exact shape is checked first.
    if (text.size() != 36) return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar ch = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (ch != u'-') return std::nullopt;
        } else if (!std::isxdigit(ch.unicode() < 128 ? static_cast<int>(ch.unicode()) : 0)) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

bool Coder::fail(const QString& message) {
    // Only the first failure is kept, with the path as it stands now: "items.2.title: expected a
    // string". Callers may pop the path afterwards without changing the message.
    if (m_error.isEmpty()) m_error = m_path.isEmpty() ? message : m_path.join(u'.') + QStringLiteral(": ") + message;
    return false;
}

bool decodeInteger(const QJsonValue& j, qint64& out, qint64 min, qint64 max, Coder& c) {
    if (!j.isDouble()) return c.fail(QStringLiteral("expected an integer"));
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger returns the sentinel when the number is not whole or does not fit. The double then
    // tells which: 2.5 is named in the message, 1e30 is out of range.
    const qint64 i = j.toInteger(sentinel);
    if (i == sentinel) {
        const double d = j.toDouble();
        if (std::trunc(d) != d) return c.fail(QStringLiteral("expected an integer, found %1").arg(d));
        return c.fail(QStringLiteral("integer out of range"));
    }
    if (i < min || i > max) return c.fail(QStringLiteral("integer out of range"));
    out = i;
    return true;
}

bool Codec<QUuid>::decode(const QJsonValue& j, QUuid& out, Coder& c) {
    if (!j.isString()) return c.fail(QStringLiteral("expected a UUID string"));
    auto id = parseUuid(j.toString());
    if (!id) return c.fail(QStringLiteral("invalid UUID"));
    out = *id;
    return true;
}

QJsonValue Codec<QDateTime>::encode(const QDateTime& v, Coder& c) {
    if (!v.isValid()) {
        c.fail(QStringLiteral("invalid date"));
        return QJsonValue();
    }
    return toReferenceSeconds(v);
}

bool Codec<QDateTime>::decode(const QJsonValue& j, QDateTime& out, Coder& c) {
    if (!j.isDouble()) return c.fail(QStringLiteral("expected a date number"));
    out = fromReferenceSeconds(j.toDouble());
    if (!out.isValid()) return c.fail(QStringLiteral("date out of range"));
    return true;
}

bool Codec<QByteArray>::decode(const QJsonValue& j, QByteArray& out, Coder& c) {
    if (!j.isString()) return c.fail(QStringLiteral("expected Base64 text"));
    // The abort option makes stray characters an error; by default Qt skips them and decodes the
    // rest.
    auto r = QByteArray::fromBase64Encoding(j.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return c.fail(QStringLiteral("invalid Base64"));
    out = *r;
    return true;
}

bool Codec<QUrl>::decode(const QJsonValue& j, QUrl& out, Coder& c) {
    if (!j.isString()) return c.fail(QStringLiteral("expected a URL string"));
    QUrl u(j.toString(), QUrl::StrictMode);
    if (!u.isValid() || j.toString().isEmpty()) return c.fail(QStringLiteral("invalid URL"));
    out = u;
    return true;
}

QByteArray toBytes(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A top-level fragment: write it inside an array and drop the brackets.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The compact form puts no spaces inside the brackets, so cutting one byte at each end is
    // exact: ["ab"] becomes "ab".
    return wrapped.mid(1, wrapped.size() - 2);
}

std::optional<QJsonValue> fromBytes(const QByteArray& bytes, QString* error) {
    QJsonParseError pe{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error == QJsonParseError::NoError) {
        if (doc.isObject()) return QJsonValue(doc.object());
        return QJsonValue(doc.array());
    }
    // Top-level fragments (a string, number, Boolean or null).
    const QByteArray trimmed = bytes.trimmed();
    // Text that opens a bracket or brace has already failed as a document. The size check below
    // refuses "1,2", which parses as two elements once wrapped.
    if (!trimmed.isEmpty() && !trimmed.startsWith('[') && !trimmed.startsWith('{')) {
        QJsonParseError pe2{};
        QJsonDocument wrapped = QJsonDocument::fromJson('[' + trimmed + ']', &pe2);
        if (pe2.error == QJsonParseError::NoError && wrapped.array().size() == 1) return wrapped.array().at(0);
    }
    // The error is that of the first parse, so its offset counts in the caller's bytes and not in
    // the wrapped copy.
    if (error) *error = QStringLiteral("invalid JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset);
    return std::nullopt;
}

}  // namespace ts::json
