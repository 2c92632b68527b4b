#pragma once
// Each provider's list of models, fetched from its model-list endpoint and kept (the
// last good list and its date) in the preferences; lists older than a day are fetched
// again.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace ts {
class Preferences;
}
class CorvaneAISettings;
class CorvaneAITransport;

class CorvaneModelCatalog : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kStaleAfterSeconds = 86400;
    static QString cacheKey(CorvaneProvider provider);      // "llm_models_cache_" + display name
    static QString cacheDateKey(CorvaneProvider provider);  // "llm_models_cache_date_" + display name

    static CorvaneModelCatalog& shared();
    // Where the cached model lists are kept.
    ts::Preferences& preferences() const { return m_preferences; }
    // A catalogue on the given preferences and transport (tests).
    CorvaneModelCatalog(ts::Preferences& preferences, std::unique_ptr<CorvaneAITransport> transport,
                        QObject* parent = nullptr);
    ~CorvaneModelCatalog() override;

    QStringList cachedModels(CorvaneProvider provider) const;
    // The fetch date of this run, else the stored date, else nothing.
    std::optional<QDateTime> updatedAt(CorvaneProvider provider) const;
    const std::set<CorvaneProvider>& refreshing() const { return m_refreshing; }

    // An empty list is ignored; otherwise the list and the current time are stored.
    void store(const QStringList& models, CorvaneProvider provider);
    // One fetch; every failure gives an empty list and leaves the stored list alone.
    QCoro::Task<QStringList> refresh(CorvaneProvider provider, CorvaneAISettings* settings);
    // The connected providers, one after the other; without force only those never
    // fetched or fetched a day or more ago.
    QCoro::Task<void> refreshAll(bool force, CorvaneAISettings* settings);

    void setClockForTesting(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void changed();

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    ts::Preferences& m_preferences;
    std::unique_ptr<CorvaneAITransport> m_transport;
    std::map<CorvaneProvider, QDateTime> m_updatedAt;
    std::set<CorvaneProvider> m_refreshing;
    std::function<QDateTime()> m_clock;
};
