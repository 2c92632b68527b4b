#include "Tessaly/Meetings/MeetingRecords.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHashFunctions>
#include <QPromise>
#include <QSet>
#include <cmath>
#include <limits>
#include <memory>

size_t qHash(const MeetingActionItem& item, size_t seed) { return qHashMulti(seed, item.task, item.owner, item.due); }

size_t qHash(const MeetingLanguage& language, size_t seed) {
    return qHashMulti(seed, language.name, language.localeID);
}

const QList<MeetingLanguage>& MeetingLanguage::all() {
    static const QList<MeetingLanguage> languages{
        {QStringLiteral("English (US)"), QStringLiteral("en-US")},
        {QStringLiteral("English (UK)"), QStringLiteral("en-GB")},
        {QStringLiteral("Spanish"), QStringLiteral("es-ES")},
        {QStringLiteral("French"), QStringLiteral("fr-FR")},
        {QStringLiteral("German"), QStringLiteral("de-DE")},
        {QStringLiteral("Italian"), QStringLiteral("it-IT")},
        {QStringLiteral("Portuguese"), QStringLiteral("pt-BR")},
        {QStringLiteral("Chinese (Mandarin)"), QStringLiteral("zh-CN")},
        {QStringLiteral("Japanese"), QStringLiteral("ja-JP")},
        {QStringLiteral("Korean"), QStringLiteral("ko-KR")},
        {QStringLiteral("Arabic"), QStringLiteral("ar-SA")},
        {QStringLiteral("Hindi"), QStringLiteral("hi-IN")},
        {QStringLiteral("Dutch"), QStringLiteral("nl-NL")},
        {QStringLiteral("Russian"), QStringLiteral("ru-RU")},
    };
    return languages;
}

QList<MeetingLanguage> MeetingLanguage::supported() { return supported(ts::SpeechRecognizer::supportedLocales()); }

QList<MeetingLanguage> MeetingLanguage::supported(const QStringList& recognizerLocales) {
    QSet<QString> identifiers;
    for (QString locale : recognizerLocales) identifiers.insert(locale.replace(u'_', u'-'));
    QList<MeetingLanguage> kept;
    for (const MeetingLanguage& language : all())
        if (identifiers.contains(language.localeID)) kept.append(language);
    return kept.isEmpty() ? all() : kept;
}

QString MeetingLanguage::displayName(const QString& identifier) {
    for (const MeetingLanguage& language : all()) {
        if (language.localeID == identifier) return language.name;
        const QStringList pieces = language.localeID.split(u'-', Qt::SkipEmptyParts);
        const QString code = pieces.isEmpty() ? QStringLiteral("en") : pieces.first();
        if (code == identifier) return language.name;
    }
    return identifier;
}

QString formatDuration(double seconds) {
    // Outside a signed 64-bit count (and NaN) reads as zero.
    const double floored = std::floor(seconds);
    const qint64 whole = std::isfinite(floored) && floored < 9.2e18 && floored > -9.2e18 ? qint64(floored) : 0;
    const qint64 u = std::max<qint64>(whole, 0);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (whole < 3600) return two((u % 3600) / 60) + u':' + two(u % 60);
    return QString::number(u / 3600) + u':' + two((u % 3600) / 60) + u':' + two(u % 60);
}

namespace MeetingFileTranscriber {

QCoro::Task<ts::SpeechAuthorizationStatus> requestSpeech() {
    auto promise = std::make_shared<QPromise<ts::SpeechAuthorizationStatus>>();
    QFuture<ts::SpeechAuthorizationStatus> answer = promise->future();
    promise->start();
    ts::SpeechRecognizer::requestAuthorization([promise](ts::SpeechAuthorizationStatus status) {
        promise->addResult(status);
        promise->finish();
    });
    const ts::SpeechAuthorizationStatus status = co_await answer;
    co_return status;
}

}  // namespace MeetingFileTranscriber
