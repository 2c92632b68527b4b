/*
 * Records usage events in the in-memory queue and writes each one to the app log as a single
 * readable line.
 */
#include "Tessaly/Platform/TSAnalytics.h"

#include "Tessaly/Platform/TSAppLogger.h"

TSAnalytics& TSAnalytics::shared() {
    static TSAnalytics instance;
    return instance;
}

QString TSAnalytics::propertiesText(const Properties& properties) {
    if (properties.isEmpty()) return QStringLiteral("[:]");
    QStringList pairs;
    // QMap iterates in key order, so equal properties give equal text: b=2 and a=1 come out as
    // ["a": "1", "b": "2"].
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        pairs.append(u'"' + it.key() + QStringLiteral("\": \"") + it.value() + u'"');
    return u'[' + pairs.join(QStringLiteral(", ")) + u']';
}

void TSAnalytics::track(Event event, const Properties& properties) {
    m_eventQueue.append({event, properties, QDateTime::currentDateTimeUtc()});
    // The oldest entries sit at the front; a 101st entry removes one.
    if (m_eventQueue.size() > maxQueueSize) m_eventQueue.remove(0, m_eventQueue.size() - maxQueueSize);
    TSAppLogger::shared().logInfo(QStringLiteral("Event: ") + ts::rawValue(event) + u' ' + propertiesText(properties),
                                  TSAppLogger::Category::general);
}
