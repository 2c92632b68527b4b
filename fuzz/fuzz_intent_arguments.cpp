// Intent calls from outside on arbitrary bytes: the command line's NAME=VALUE words (one
// a line) and the JSON request a later start hands over. Checked arguments always have
// the parameter's type and fit its limits.
#include "System/Intents/Intents.h"

#include <QJsonDocument>
#include <QUuid>
#include <cstdint>
#include <cstdlib>

using namespace ts::intents;

namespace {

// Both input paths are checked against this one intent. Its bounds 5 and 180 for minutes are
// repeated in check(), so change them together.
const Definition& definition() {
    static const Definition d{
        QStringLiteral("fuzz"),
        QStringLiteral("Fuzz"),
        {},
        {Parameter::integer(QStringLiteral("minutes"), QStringLiteral("Minutes"), 45, 5, 180),
         Parameter::text(QStringLiteral("title"), QStringLiteral("Title"), QStringLiteral("x"), 200),
         Parameter::text(QStringLiteral("fact"), QStringLiteral("Fact"), std::nullopt, 1000),
         Parameter::uuid(QStringLiteral("habitID"), QStringLiteral("Habit"))}};
    return d;
}

// Refused values are a normal outcome and end the check; only accepted arguments are tested.
void check(const QHash<QString, QString>& values) {
    const auto checked = Registry::validate(definition(), values);
    const auto* arguments = std::get_if<Arguments>(&checked);
    if (!arguments) return;
    // A value that does not convert gives 0, so missing or non-numeric minutes also fall below 5
    // and abort.
    const qint64 minutes = arguments->value(QStringLiteral("minutes")).toLongLong();
    if (minutes < 5 || minutes > 180) std::abort();
    if (QUuid::fromString(arguments->value(QStringLiteral("habitID")).toString()).isNull()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Empty lines are kept, so the parser also meets blank words; empty input gives one empty
    // word.
    const QStringList words = QString::fromUtf8(bytes).split(u'\n');
    const auto parsed = Registry::parseAssignments(words);
    if (const auto* values = std::get_if<QHash<QString, QString>>(&parsed)) check(*values);

    QString name;
    QHash<QString, QString> values;
    // Bytes that are not a JSON object become an empty object, so the request reader runs on every
    // input.
    if (readCallRequest(QJsonDocument::fromJson(bytes).object(), &name, &values)) {
        // The request's name doubles as the failure text, which must come through the JSON form
        // unchanged.
        const Result answer = Result::fromJson(Result::failed(name).toJson());
        if (answer.text != name) std::abort();
        check(values);
    }
    return 0;
}
