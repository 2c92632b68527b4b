/*
 * Turns C++ values into JSON and back by choosing a Codec for the value's static type at compile
 * time. The entry points at the end create one Coder and call encodeValue or decodeValue; the
 * container and record codecs call these again for their elements, so nested data is walked
 * recursively with the same Coder. The Coder holds the path to the current element and the first
 * failure. An encoder returns a value even when it has failed, so an encoded result counts only
 * after ok() has been checked, while a decoder answers with a bool.
 */
#pragma once
// The one JSON coding module for records.
//
//   struct Sample { QUuid id; QString title; QDateTime created; std::optional<QString> notes; };
//   TS_JSON_FIELDS(Sample, id, title, created, notes)      // same namespace as Sample
//
//   std::optional<QByteArray> bytes = ts::json::encode(sample);
//   std::optional<Sample> back = ts::json::decode<Sample>(bytes.value());
//
// Form: keys are the field names; an absent optional is left out and reads back from
// a missing key or null; dates are seconds since 2001-01-01T00:00:00Z with fraction;
// UUIDs are upper-case hyphenated text (either case read); enumerations are their raw
// values, matched exactly; integers refuse fractions; non-finite doubles are refused.
// A field whose key differs from its name is written by hand with a visitor:
//   template <typename R, typename V> void tsVisitFields(R& r, V&& v) { v("description", r.details); }
#include "System/Foundation/ForEach.h"
#include "System/Foundation/RawEnum.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>
#include <cmath>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

namespace ts::json {

// Seconds between 1970-01-01 and 2001-01-01, the platform's reference date.
inline constexpr qint64 kReferenceEpochMSecs = 978307200000LL;

double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);
QString uuidText(const QUuid& id);
std::optional<QUuid> parseUuid(QStringView text);

// Carried by the Coder, so the choice reaches nested records too. The record codec's decode is its
// one reader; encoding is not affected.
struct Options {
    // Lenient decoding: a missing or null key keeps the field's default value.
    bool lenient = false;
};

// Carries the path being coded and the first failure.
class Coder {
public:
    explicit Coder(Options options = {}) : options(options) {}
    Options options;

    // An empty error text means success, so a message given to fail() at the top level must not be
    // empty.
    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Returns false so that a decoder can record the failure and leave in one statement.
    bool fail(const QString& message);
    // Each push needs its pop, on the failing path as well, or later messages would name the wrong
    // place. The key is a field name, a map key or an element's index.
    void push(const QString& key) { m_path.append(key); }
    void pop() { m_path.removeLast(); }

private:
    QStringList m_path;
    QString m_error;
};

// The general template has no body, so coding a type without a specialization stops at compile
// time. The second parameter is where the enable_if specializations below select groups of types.
template <typename T, typename = void>
struct Codec;  // encode(const T&, Coder&) -> QJsonValue; decode(const QJsonValue&, T&, Coder&) -> bool

// A visitor that does nothing (a named type: clang 14 misjudges a lambda here).
struct FieldProbe {
    template <typename F>
    void operator()(const char*, F&) const {}
};
// True when a call to tsVisitFields compiles for the type; nothing is run. The function is found
// through the record's own namespace, which is why the field list belongs there, and it must be
// declared before the record is first coded.
template <typename T>
concept HasFields = requires(T& t, FieldProbe probe) {
    tsVisitFields(t, probe);
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
QJsonValue encodeValue(const T& value, Coder& coder) {
    return Codec<T>::encode(value, coder);
}

template <typename T>
bool decodeValue(const QJsonValue& json, T& out, Coder& coder) {
    return Codec<T>::decode(json, out, coder);
}

// ---- scalars ---------------------------------------------------------------

template <>
struct Codec<bool> {
    static QJsonValue encode(bool v, Coder&) { return v; }
    static bool decode(const QJsonValue& j, bool& out, Coder& c) {
        if (!j.isBool()) return c.fail(QStringLiteral("expected a Boolean"));
        out = j.toBool();
        return true;
    }
};

bool decodeInteger(const QJsonValue& j, qint64& out, qint64 min, qint64 max, Coder& c);

// Takes the integer types except bool, which has its own codec and its own JSON type.
template <typename I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static QJsonValue encode(I v, Coder&) { return QJsonValue(static_cast<qint64>(v)); }
    static bool decode(const QJsonValue& j, I& out, Coder& c) {
        qint64 v = 0;
        // The limits are those of the target type: 300 is refused for an 8-bit unsigned field,
        // whose range is 0 to 255. For quint64 the upper limit is cut to the largest qint64,
        // because decodeInteger works in qint64.
        if (!decodeInteger(j, v, std::numeric_limits<I>::min(),
                           static_cast<qint64>(
                               std::min<quint64>(std::numeric_limits<I>::max(), std::numeric_limits<qint64>::max())),
                           c))
            return false;
        out = static_cast<I>(v);
        return true;
    }
};

template <typename F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static QJsonValue encode(F v, Coder& c) {
        // JSON has no form for NaN or infinity. The null returned below only fills the return
        // value; the recorded failure makes toJsonValue discard the result.
        if (!std::isfinite(static_cast<double>(v))) {
            c.fail(QStringLiteral("non-finite number"));
            return QJsonValue();
        }
        return static_cast<double>(v);
    }
    static bool decode(const QJsonValue& j, F& out, Coder& c) {
        if (!j.isDouble()) return c.fail(QStringLiteral("expected a number"));
        out = static_cast<F>(j.toDouble());
        return true;
    }
};

template <>
struct Codec<QString> {
    static QJsonValue encode(const QString& v, Coder&) { return v; }
    static bool decode(const QJsonValue& j, QString& out, Coder& c) {
        if (!j.isString()) return c.fail(QStringLiteral("expected a string"));
        out = j.toString();
        return true;
    }
};

template <>
struct Codec<QUuid> {
    static QJsonValue encode(const QUuid& v, Coder&) { return uuidText(v); }
    static bool decode(const QJsonValue& j, QUuid& out, Coder& c);
};

template <>
struct Codec<QDateTime> {
    static QJsonValue encode(const QDateTime& v, Coder& c);
    static bool decode(const QJsonValue& j, QDateTime& out, Coder& c);
};

// Data is Base64 text, as the platform's default data strategy writes it.
template <>
struct Codec<QByteArray> {
    // Base64 is pure ASCII, so nothing is lost in the Latin-1 conversion.
    static QJsonValue encode(const QByteArray& v, Coder&) { return QString::fromLatin1(v.toBase64()); }
    static bool decode(const QJsonValue& j, QByteArray& out, Coder& c);
};

// URLs are their absolute text.
template <>
struct Codec<QUrl> {
    static QJsonValue encode(const QUrl& v, Coder&) { return v.toString(QUrl::FullyEncoded); }
    static bool decode(const QJsonValue& j, QUrl& out, Coder& c);
};

// Raw JSON passes through unchanged, null included. A record field of this type therefore accepts
// null in strict mode, though a missing key still fails there.
template <>
struct Codec<QJsonValue> {
    static QJsonValue encode(const QJsonValue& v, Coder&) { return v; }
    static bool decode(const QJsonValue& j, QJsonValue& out, Coder&) {
        out = j;
        return true;
    }
};

template <>
struct Codec<QJsonObject> {
    static QJsonValue encode(const QJsonObject& v, Coder&) { return v; }
    static bool decode(const QJsonValue& j, QJsonObject& out, Coder& c) {
        if (!j.isObject()) return c.fail(QStringLiteral("expected an object"));
        out = j.toObject();
        return true;
    }
};

// ---- enumerations ------------------------------------------------------------

template <typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Gives an enumeration without a table a readable compile error in place of a failure deep
    // inside rawValue.
    static_assert(RawEnum<E>, "enumerations are coded through their EnumTable");
    static QJsonValue encode(E v, Coder&) { return QJsonValue(rawValue(v)); }
    static bool decode(const QJsonValue& j, E& out, Coder& c) {
        // Text enumerations read a JSON string, the others a whole number; neither form is
        // accepted for the other.
        if constexpr (hasTextRaw<E>) {
            if (!j.isString()) return c.fail(QStringLiteral("expected a raw value"));
            auto v = enumFromRaw<E>(j.toString());
            if (!v) return c.fail(QStringLiteral("unknown raw value \"%1\"").arg(j.toString()));
            out = *v;
        } else {
            qint64 raw = 0;
            if (!decodeInteger(j, raw, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), c))
                return false;
            auto v = enumFromRaw<E>(static_cast<EnumRawType<E>>(raw));
            // The cast to the raw type may wrap: with an 8-bit unsigned raw type 257 becomes 1 and
            // could match a real case. Comparing with the number as read refuses it.
            if (!v || raw != static_cast<qint64>(static_cast<EnumRawType<E>>(raw)))
                return c.fail(QStringLiteral("unknown raw value %1").arg(raw));
            out = *v;
        }
        return true;
    }
};

// ---- containers ----------------------------------------------------------------

template <typename T>
struct Codec<std::optional<T>> {
    // Null matters for elements of lists and maps, where an empty optional must keep its index or
    // key. Fields of records do not get here when empty, since the record codec leaves them out.
    static QJsonValue encode(const std::optional<T>& v, Coder& c) {
        return v ? encodeValue(*v, c) : QJsonValue(QJsonValue::Null);
    }
    static bool decode(const QJsonValue& j, std::optional<T>& out, Coder& c) {
        if (j.isNull() || j.isUndefined()) {
            out.reset();
            return true;
        }
        // Decoded into a temporary, so a refused value leaves `out` as it was. T must be default
        // constructible.
        T v{};
        if (!decodeValue(j, v, c)) return false;
        out = std::move(v);
        return true;
    }
};

// Shared by std::vector and QList. The index of the element goes on the path, so a bad third
// element is reported under "2".
template <typename Seq, typename T>
struct SequenceCodec {
    static QJsonValue encode(const Seq& v, Coder& c) {
        QJsonArray a;
        int i = 0;
        for (const auto& e : v) {
            c.push(QString::number(i++));
            a.append(encodeValue(e, c));
            c.pop();
            // Stops at the first failure. The array is then incomplete, but toJsonValue drops it
            // because ok() is false.
            if (!c.ok()) break;
        }
        return a;
    }
    static bool decode(const QJsonValue& j, Seq& out, Coder& c) {
        if (!j.isArray()) return c.fail(QStringLiteral("expected an array"));
        Seq result;
        const QJsonArray a = j.toArray();
        for (int i = 0; i < a.size(); ++i) {
            T e{};
            c.push(QString::number(i));
            const bool good = decodeValue(a.at(i), e, c);
            // Popped before the result is tested, so that the early return leaves the path
            // balanced.
            c.pop();
            if (!good) return false;
            result.push_back(std::move(e));
        }
        // `out` is replaced only when all elements have been read; a failure midway leaves its old
        // content.
        out = std::move(result);
        return true;
    }
};

template <typename T>
struct Codec<std::vector<T>> : SequenceCodec<std::vector<T>, T> {};
template <typename T>
struct Codec<QList<T>> : SequenceCodec<QList<T>, T> {};

// Maps with text keys become JSON objects. Encoding goes on after a failing entry, which does no
// harm to the report because fail() keeps the first message.
template <typename Map, typename T>
struct DictionaryCodec {
    static QJsonValue encode(const Map& v, Coder& c) {
        QJsonObject o;
        for (auto it = v.begin(); it != v.end(); ++it) {
            c.push(it->first);
            o.insert(it->first, encodeValue(it->second, c));
            c.pop();
        }
        return o;
    }
    static bool decode(const QJsonValue& j, Map& out, Coder& c) {
        if (!j.isObject()) return c.fail(QStringLiteral("expected an object"));
        // Filled apart from `out`, as for sequences, so entries already in `out` are replaced and
        // not merged.
        Map result;
        const QJsonObject o = j.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            T e{};
            c.push(it.key());
            const bool good = decodeValue(it.value(), e, c);
            c.pop();
            if (!good) return false;
            result[it.key()] = std::move(e);
        }
        out = std::move(result);
        return true;
    }
};

template <typename T>
struct Codec<std::map<QString, T>> : DictionaryCodec<std::map<QString, T>, T> {};

// The iterators of QMap give the value alone, while DictionaryCodec reads `first` and `second`, so
// both directions go through a std::map copy.
template <typename T>
struct Codec<QMap<QString, T>> {
    static QJsonValue encode(const QMap<QString, T>& v, Coder& c) {
        return Codec<std::map<QString, T>>::encode(std::map<QString, T>(v.toStdMap()), c);
    }
    static bool decode(const QJsonValue& j, QMap<QString, T>& out, Coder& c) {
        std::map<QString, T> m;
        if (!Codec<std::map<QString, T>>::decode(j, m, c)) return false;
        out = QMap<QString, T>(m);
        return true;
    }
};

// ---- records -------------------------------------------------------------------

template <typename R>
struct Codec<R, std::enable_if_t<HasFields<R>>> {
    static QJsonValue encode(const R& r, Coder& c) {
        QJsonObject o;
        // tsVisitFields takes a non-const record because decoding shares it. The visitor receives
        // each field as const, so the cast does not lead to a write here.
        tsVisitFields(const_cast<R&>(r), [&](const char* key, const auto& field) {
            // The visitor cannot end the walk over the fields, so after a failure the remaining
            // ones are passed over one by one.
            if (!c.ok()) return;
            using F = std::remove_cvref_t<decltype(field)>;
            if constexpr (IsOptional<F>::value) {
                if (!field) return;
            }
            const QString k = QString::fromLatin1(key);
            c.push(k);
            o.insert(k, encodeValue(field, c));
            c.pop();
        });
        return o;
    }
    // Looks up each declared field in the object; keys that no field claims are ignored.
    static bool decode(const QJsonValue& j, R& out, Coder& c) {
        if (!j.isObject()) return c.fail(QStringLiteral("expected an object"));
        const QJsonObject o = j.toObject();
        // Starts from a copy of `out`, whose values are what lenient decoding keeps. A nested
        // record starts from the value its parent's field holds: if that default has a count of 5,
        // an empty object leaves the count at 5. Working on the copy also keeps `out` unchanged on
        // failure.
        R r{out};
        tsVisitFields(r, [&](const char* key, auto& field) {
            if (!c.ok()) return;
            using F = std::remove_cvref_t<decltype(field)>;
            const QString k = QString::fromLatin1(key);
            const auto it = o.constFind(k);
            const bool absent = it == o.constEnd() || it->isNull();
            // An absent optional is emptied in both modes, even if its default holds a value.
            // Other fields keep their default in lenient mode. In strict mode they go on to the
            // code below, where a missing key and a null give different messages, such as "title:
            // missing key" and "title: expected a string".
            if (absent && (IsOptional<F>::value || c.options.lenient)) {
                if constexpr (IsOptional<F>::value) field.reset();
                return;
            }
            // Pushed before either failure can be recorded, so that the message names this field.
            c.push(k);
            if (it == o.constEnd())
                c.fail(QStringLiteral("missing key"));
            else
                decodeValue(*it, field, c);
            c.pop();
        });
        // The results of decodeValue were not looked at inside the visitor; a failure in any
        // field, however deep, shows here.
        if (!c.ok()) return false;
        out = std::move(r);
        return true;
    }
};

// ---- entry points ----------------------------------------------------------------

QByteArray toBytes(const QJsonValue& value);
// `error` may be null, and is written only on failure.
std::optional<QJsonValue> fromBytes(const QByteArray& bytes, QString* error);

template <typename T>
std::optional<QJsonValue> toJsonValue(const T& value, QString* error = nullptr) {
    Coder c;
    QJsonValue v = encodeValue(value, c);
    // This check is what turns a failure anywhere in the tree into an empty result, so the codecs
    // can return placeholders without testing each other.
    if (!c.ok()) {
        if (error) *error = c.error();
        return std::nullopt;
    }
    return v;
}

template <typename T>
std::optional<T> fromJsonValue(const QJsonValue& value, QString* error = nullptr, Options options = {}) {
    Coder c(options);
    // The value-initialized T supplies the defaults for lenient decoding, so T must be default
    // constructible and its member initializers count.
    T out{};
    if (!decodeValue(value, out, c)) {
        if (error) *error = c.error();
        return std::nullopt;
    }
    return out;
}

// Compact JSON bytes, keys sorted; nothing on an encoding failure (for example NaN).
template <typename T>
std::optional<QByteArray> encode(const T& value, QString* error = nullptr) {
    // Bytes are written only from a complete value; a failed encoding never yields partial JSON.
    auto v = toJsonValue(value, error);
    if (!v) return std::nullopt;
    return toBytes(*v);
}

template <typename T>
std::optional<T> decode(const QByteArray& bytes, QString* error = nullptr, Options options = {}) {
    // Malformed text stops here with an offset in the message; well-formed JSON of the wrong shape
    // fails in the next step with a path. Only one of the two steps can set `error`.
    auto v = fromBytes(bytes, error);
    if (!v) return std::nullopt;
    return fromJsonValue<T>(*v, error, options);
}

}  // namespace ts::json

// `v` is the visitor parameter of the function generated below, so the two names must agree. The
// key is the field's name as spelled in the code: renaming a field changes the key, and data
// stored under the old one is no longer found.
#define TS_JSON_FIELD_(r, f) v(#f, r.f);
// Declares the coded fields of a record, in order. Use in the record's namespace.
#define TS_JSON_FIELDS(Type, ...)                   \
    template <typename V>                           \
    inline void tsVisitFields(Type& r, V&& v) {     \
        TS_FOR_EACH(TS_JSON_FIELD_, r, __VA_ARGS__) \
    }
