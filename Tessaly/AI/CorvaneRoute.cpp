/*
 * Converts routing values to and from text and hashes: a stored engine name into an engine, a
 * route into its display name or hash, and a report into one line.
 */
#include "Tessaly/AI/CorvaneRoute.h"

namespace corvane {

std::optional<CorvaneAIEngine> engineFromLegacyName(QStringView name) {
    static const std::array<std::pair<const char16_t*, CorvaneAIEngine>, 11> names{{
        {u"Smart", CorvaneAIEngine::smart},
        {u"smart", CorvaneAIEngine::smart},
        {u"Apple", CorvaneAIEngine::apple},
        {u"Apple Intelligence", CorvaneAIEngine::apple},
        {u"On-Device Intelligence", CorvaneAIEngine::apple},
        {u"onDevice", CorvaneAIEngine::apple},
        {u"Gemini", CorvaneAIEngine::gemini},
        {u"Google Gemini", CorvaneAIEngine::gemini},
        {u"Custom", CorvaneAIEngine::custom},
        {u"Custom Provider", CorvaneAIEngine::custom},
        {u"provider", CorvaneAIEngine::custom},
    }};
    // The scan compares whole names and respects case, so "smart" matches but "SMART" gives
    // nothing.
    for (const auto& [text, engine] : names)
        if (name == QStringView(text)) return engine;
    return std::nullopt;
}

}  // namespace corvane

QString CorvaneRoute::name() const {
    return m_provider ? corvane::shortName(*m_provider) : QStringLiteral("On-Device Intelligence");
}

size_t qHash(const CorvaneRoute& route, size_t seed) {
    // Equal routes must hash alike: the name fed in is derived from the same provider that
    // operator== compares.
    if (const auto p = route.asProvider()) return qHashMulti(seed, 1, corvane::displayName(*p));
    return qHashMulti(seed, 0);
}

QString CorvaneRouteReport::summary() const {
    const QString joined = failures.join(QStringLiteral("; "));
    // The model, masked count and latency play no part without an answerer; only the failures are
    // listed.
    if (!answeredBy) {
        if (failures.isEmpty()) return QStringLiteral("No AI could answer");
        return QStringLiteral("No AI could answer — ") + joined;
    }
    QString line = *answeredBy;
    if (model) line += QStringLiteral(" · ") + *model;
    // Zero leaves the phrase out, 1 gives "1 private detail masked" and 2 gives "2 private details
    // masked".
    if (maskedDetails > 0)
        line += QStringLiteral(" · ") + QString::number(maskedDetails) + QStringLiteral(" private detail") +
                (maskedDetails == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" masked");
    if (!failures.isEmpty()) line += QStringLiteral(" (after: ") + joined + u')';
    return line;
}
