// The JSON record decoder on arbitrary bytes, with a record that uses every kind of
// field the stores keep. A decoded record must encode and decode again.
#include "System/Foundation/Json.h"

#include <cstdint>
#include <cstdlib>

namespace fuzz {

enum class Frequency { daily, weekly, monthly };

struct Move {
    QString place;
    QDateTime at;
};
TS_JSON_FIELDS(Move, place, at)

struct Thing {
    QUuid id;
    QString name;
    std::optional<QString> note;
    QDateTime updated;
    std::vector<Move> history;
    Frequency frequency = Frequency::daily;
    double amount = 0;
    int count = 0;
    bool done = false;
    QByteArray blob;
    std::map<QString, QStringList> tags;
    std::optional<std::vector<qint64>> numbers;
};
TS_JSON_FIELDS(Thing, id, name, note, updated, history, frequency, amount, count, done, blob, tags, numbers)

}  // namespace fuzz

template <>
struct ts::EnumTable<fuzz::Frequency> {
    using F = fuzz::Frequency;
    static constexpr std::array cases{EnumCase<F>{F::daily, "daily"}, EnumCase<F>{F::weekly, "weekly"},
                                      EnumCase<F>{F::monthly, "monthly"}};
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (bool lenient : {false, true}) {
        const auto things = ts::json::decode<std::vector<fuzz::Thing>>(bytes, nullptr, {lenient});
        if (!things) continue;
        const auto encoded = ts::json::encode(*things);
        if (!encoded) continue;  // a date outside the encodable range, for example
        if (!ts::json::decode<std::vector<fuzz::Thing>>(*encoded, nullptr, {lenient})) std::abort();
    }
    return 0;
}
