#pragma once
// Enumerations with raw values: each enum class has one table (value, raw value,
// display text, symbol name) in declaration order; these helpers are the only way
// raw text turns into a case and back.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <type_traits>

namespace ts {

template <typename E, typename Raw = const char*>
struct EnumCase {
    E value;
    Raw raw;
    const char* display = "";
    const char* symbol = "";
};

// Specialise for each enumeration:
//   template <> struct EnumTable<Priority> {
//       static constexpr std::array cases{ EnumCase<Priority>{Priority::low, "low", "Low", "arrow.down"}, ... };
//   };
template <typename E>
struct EnumTable;

template <typename E>
concept RawEnum = requires {
    EnumTable<E>::cases;
};

template <RawEnum E>
using EnumRawType = std::remove_cvref_t<decltype(EnumTable<E>::cases[0].raw)>;

template <RawEnum E>
constexpr bool hasTextRaw = std::is_same_v<EnumRawType<E>, const char*>;

template <RawEnum E>
constexpr const auto& enumCase(E value) {
    for (const auto& c : EnumTable<E>::cases)
        if (c.value == value) return c;
    return EnumTable<E>::cases[0];
}

template <RawEnum E>
std::vector<E> allCases() {
    std::vector<E> out;
    for (const auto& c : EnumTable<E>::cases) out.push_back(c.value);
    return out;
}

template <RawEnum E>
auto rawValue(E value) {
    if constexpr (hasTextRaw<E>)
        return QString::fromUtf8(enumCase(value).raw);
    else
        return enumCase(value).raw;
}

template <RawEnum E>
QString displayText(E value) {
    return QString::fromUtf8(enumCase(value).display);
}

template <RawEnum E>
QString symbolName(E value) {
    return QString::fromUtf8(enumCase(value).symbol);
}

// Strict: the raw value must match exactly (case-sensitive).
template <RawEnum E>
std::optional<E> enumFromRaw(QStringView raw) requires hasTextRaw<E> {
    for (const auto& c : EnumTable<E>::cases)
        if (raw == QString::fromUtf8(c.raw)) return c.value;
    return std::nullopt;
}

template <RawEnum E>
std::optional<E> enumFromRaw(EnumRawType<E> raw) requires(!hasTextRaw<E>) {
    for (const auto& c : EnumTable<E>::cases)
        if (c.raw == raw) return c.value;
    return std::nullopt;
}

// A stored value that is no raw value gives the fallback.
template <RawEnum E>
E enumFromRawOr(QStringView raw, E fallback) requires hasTextRaw<E> {
    return enumFromRaw<E>(raw).value_or(fallback);
}

}  // namespace ts
