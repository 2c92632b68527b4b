/*
 * Keeps the AI engine's choices in fields that are read from the preferences at construction and
 * written through by the setters, which then emit changed(). Model ids and the private-only switch
 * have no field and are read from the preferences at each call. Key lookups go through a memo that
 * is checked against the keychain's and preferences' generation counters before use, and
 * connectedProviders() builds its cloud list on that same memo. At launch configureAIHost() hands
 * over the host, then the key store, and last runs the one-time migration, which reuses the
 * ordinary setters.
 */
#include "Tessaly/AI/CorvaneAISettings.h"

#include "System/Keychain/KeychainActivity.h"

#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIUsage.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

// A stored value read as a Boolean the way the preference store's bool reading does.
bool readAsBool(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int: return value.toLongLong() != 0;
    case QMetaType::Double: return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QStringLiteral("yes") || text == QStringLiteral("true")) return true;
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        return ok && n != 0;
    }
    default: return false;
    }
}

}  // namespace

QString CorvaneAISettings::modelKey(CorvaneProvider provider) {
    return QStringLiteral("llm_model_") + corvane::displayName(provider);
}

CorvaneAISettings& CorvaneAISettings::shared() {
    // Created on first use and never deleted. The thread of that first call becomes the object's
    // thread, which apiKey() compares against before it uses the memo.
    static CorvaneAISettings* settings = new CorvaneAISettings(ts::Preferences::standard());
    return *settings;
}

CorvaneAISettings::CorvaneAISettings(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    // A missing or unrecognised stored value falls back to the default (smart, balanced, Groq) in
    // memory only; nothing is written back here.
    m_engine = ts::enumFromRawOr(m_preferences.stringValue(key(kEngineKey), QString()), CorvaneAIEngine::smart);
    m_priority =
        ts::enumFromRawOr(m_preferences.stringValue(key(kPriorityKey), QString()), CorvaneAIPriority::balanced);
    m_selectedProvider = corvane::providerFromRawValue(m_preferences.stringValue(key(kSelectedProviderKey), QString()))
                             .value_or(CorvaneProvider::groq);
    if (const auto names = m_preferences.stringArray(key(kOptInKey)))
        for (const QString& name : *names)
            if (const auto p = corvane::providerFromRawValue(name)) m_optedIn.insert(*p);
    m_keys.keychain.service = ts::bundleIdentifier();
    m_keys.preferences = &m_preferences;
    // Keys asked for before the keyring answered are in memory now: the screens look again.
    connect(&ts::KeychainActivity::shared(), &ts::KeychainActivity::itemsArrived, this, &CorvaneAISettings::changed);
}

// The host and the key store are in place before the migration, because its setters emit changed()
// and listeners may then ask for keys or connected providers.
void CorvaneAISettings::configure(CorvaneTSHost* host, const CorvaneLegacySettings& legacy) {
    setHost(host);
    CorvaneAIKeys keys;
    keys.keychain = m_keys.keychain;
    keys.keychain.service = ts::bundleIdentifier();
    keys.preferences = &m_preferences;
    keys.legacyDefaults = [](CorvaneProvider p) { return CorvaneTSHost::legacyKeyNames(p); };
    setKeys(std::move(keys));
    migrateLegacySettings(legacy);
}

void CorvaneAISettings::setEngine(CorvaneAIEngine engine) {
    m_engine = engine;
    m_preferences.set(key(kEngineKey), ts::rawValue(engine));
    Q_EMIT changed();
}

void CorvaneAISettings::setPriority(CorvaneAIPriority priority) {
    m_priority = priority;
    m_preferences.set(key(kPriorityKey), ts::rawValue(priority));
    Q_EMIT changed();
}

void CorvaneAISettings::setSelectedProvider(CorvaneProvider provider) {
    m_selectedProvider = provider;
    m_preferences.set(key(kSelectedProviderKey), corvane::displayName(provider));
    // The selection is already set and stored here, so listeners to the changed() that setOptIn()
    // emits see the new provider. The call cannot loop back, since setOptIn() only reselects when
    // opting out.
    if (provider == CorvaneProvider::deepSeek) setOptIn(provider, true);
    Q_EMIT changed();
}

void CorvaneAISettings::setOptIn(CorvaneProvider provider, bool on) {
    if (on)
        m_optedIn.insert(provider);
    else
        m_optedIn.erase(provider);
    writeOptIn();
    // The fallback is Groq, which setSelectedProvider() does not opt in, so the two methods do not
    // call each other endlessly. Opting out Groq while it is selected leaves it selected.
    if (!on && provider == m_selectedProvider) setSelectedProvider(CorvaneProvider::groq);
    Q_EMIT changed();
}

void CorvaneAISettings::writeOptIn() {
    QStringList names;
    for (CorvaneProvider p : m_optedIn) names.append(corvane::displayName(p));
    m_preferences.set(key(kOptInKey), names);
}

bool CorvaneAISettings::privateOnly() const { return m_preferences.boolValue(key(kPrivateOnlyKey), false); }

void CorvaneAISettings::setModel(const QString& model, CorvaneProvider provider) {
    QString id = model.trimmed();
    // Blank input stores the default's id as it is now, rather than removing the entry.
    if (id.isEmpty()) id = corvane::defaultModel(provider);
    m_preferences.set(modelKey(provider), id);
    ++m_revision;
    Q_EMIT changed();
}

void CorvaneAISettings::bumpRevision() {
    ++m_revision;
    Q_EMIT changed();
}

QString CorvaneAISettings::storedModel(CorvaneProvider provider) const {
    return corvane::currentModel(provider, m_preferences.stringValue(modelKey(provider)));
}

void CorvaneAISettings::setKeys(CorvaneAIKeys keys) {
    m_keys = std::move(keys);
    // The generation counters do not cover a replaced key store, so the memo has to be emptied by
    // hand; otherwise keys found through the old store would still be served.
    m_keyMemo = {};
}

CorvaneAISettings::KeyMemo& CorvaneAISettings::currentKeyMemo() const {
    const ts::Keychain& keychain = m_keys.keychain.store();
    const ts::Preferences& preferences = m_keys.preferences ? *m_keys.preferences : ts::Preferences::standard();
    // Taken before any lookup: a change the lookups make themselves (a key moved from an
    // older place) is seen at the next call.
    const quint64 keychainGeneration = keychain.cacheGeneration();
    const quint64 preferencesGeneration = CorvaneAIUsage::settingsGeneration(preferences);
    KeyMemo& memo = m_keyMemo;
    // One difference in store or counter discards the keys and the cloud list together. For
    // example, a memo stamped 7 whose own lookup moves the counter to 8 still serves the current
    // call, and the next call finds 8, not 7, and starts empty.
    if (!memo.valid || memo.keychain != &keychain || memo.keychainGeneration != keychainGeneration ||
        memo.preferences != &preferences || memo.preferencesGeneration != preferencesGeneration)
        memo = KeyMemo{true, &keychain, keychainGeneration, &preferences, preferencesGeneration, {}, std::nullopt};
    return memo;
}

QString CorvaneAISettings::memoKey(KeyMemo& memo, CorvaneProvider provider) const {
    // Empty answers are kept too, so a provider without a key is not looked up again until the
    // memo is emptied.
    if (const auto known = memo.keys.find(provider); known != memo.keys.end()) return known->second;
    QString key = m_keys.key(provider);
    memo.keys.emplace(provider, key);
    return key;
}

CorvaneAISettings::KeyStamp CorvaneAISettings::keyStamp() const {
    const KeyMemo& memo = currentKeyMemo();
    return {memo.keychain, memo.keychainGeneration, memo.preferences, memo.preferencesGeneration};
}

QString CorvaneAISettings::apiKey(CorvaneProvider provider) const {
    // The memo has no lock, so other threads go round it and neither read nor fill it.
    if (QThread::currentThread() != thread()) return m_keys.key(provider);
    return memoKey(currentKeyMemo(), provider);
}

std::vector<CorvaneProvider> CorvaneAISettings::connectedProviders() const {
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    KeyMemo& memo = currentKeyMemo();
    // An empty optional means not yet worked out, whereas an empty list is a valid answer: no
    // cloud provider has a key. Local servers stay out of the memo because their readiness can
    // change without either counter moving.
    if (!memo.connectedCloud) {
        std::vector<CorvaneProvider> cloud;
        for (CorvaneProvider p : corvane::allProviders())
            if (!corvane::isLocal(p) && !memoKey(memo, p).isEmpty()) cloud.push_back(p);
        memo.connectedCloud = std::move(cloud);
    }
    if (!m_host) return *memo.connectedCloud;
    std::vector<CorvaneProvider> out;
    // Merges in one pass: the kept list is in catalogue order, so its iterator only moves forward.
    // With a catalogue of cloud A, local L, cloud B and a kept list of just B, A is passed over, L
    // is added if ready, and B then matches.
    auto cloud = memo.connectedCloud->cbegin();
    for (CorvaneProvider p : corvane::allProviders()) {
        if (!corvane::isLocal(p)) {
            if (cloud != memo.connectedCloud->cend() && *cloud == p) out.push_back(*cloud++);
        } else if (m_host->localServer(p, m_preferences).ready) {
            out.push_back(p);
        }
    }
    return out;
}

void CorvaneAISettings::migrateLegacySettings(const CorvaneLegacySettings& legacy) {
    const QString migrated = key(kMigratedKey);
    // Without this check, a later run would let the older provider choice overwrite one the user
    // has made since.
    if (m_preferences.boolValue(migrated, false)) return;

    // Engine: only when no engine is stored yet.
    if (!m_preferences.stringValue(key(kEngineKey)) && legacy.engineKey) {
        if (const auto text = m_preferences.stringValue(*legacy.engineKey)) {
            if (const auto engine = corvane::engineFromLegacyName(*text)) {
                setEngine(*engine);
                if (*text == QStringLiteral("onDevice")) {
                    Q_EMIT changed();
                    m_preferences.set(key(kPrivateOnlyKey), true);
                }
            }
        }
    }
    // Priority: only when none is stored yet; exact raw values.
    if (!m_preferences.stringValue(key(kPriorityKey)) && legacy.priorityKey) {
        if (const auto text = m_preferences.stringValue(*legacy.priorityKey))
            if (const auto priority = ts::enumFromRaw<CorvaneAIPriority>(*text)) setPriority(*priority);
    }
    // Provider: the older choice wins.
    if (legacy.providerKey && *legacy.providerKey != key(kSelectedProviderKey)) {
        if (const auto text = m_preferences.stringValue(*legacy.providerKey))
            if (const auto provider = corvane::providerFromRawValue(*text)) setSelectedProvider(*provider);
    }
    // Private-only: any stored value, read as a Boolean.
    if (legacy.privateOnlyKey && m_preferences.contains(*legacy.privateOnlyKey)) {
        Q_EMIT changed();
        m_preferences.set(key(kPrivateOnlyKey), readAsBool(m_preferences.value(*legacy.privateOnlyKey)));
    }
    // Models: copy older ids, then bring renamed ids up to date.
    for (CorvaneProvider p : corvane::allProviders()) {
        if (legacy.modelKey && !m_preferences.stringValue(modelKey(p))) {
            if (const auto text = m_preferences.stringValue(legacy.modelKey(p))) m_preferences.set(modelKey(p), *text);
        }
        // storedModel() resolves renamed ids only for its caller; here the resolved id is written
        // back. Going straight to the preferences leaves the revision as it is and emits no
        // changed().
        if (const auto stored = m_preferences.stringValue(modelKey(p))) {
            const QString current = corvane::currentModel(p, *stored);
            if (current != *stored) m_preferences.set(modelKey(p), current);
        }
    }
    // Set last, so a run that ends early is repeated in full at the next launch.
    m_preferences.set(migrated, true);
}

namespace corvane {

CorvaneTSHost& configureAIHost(CorvaneTSHost::LocalServerSource localServers) {
    static CorvaneTSHost* host = new CorvaneTSHost();  // the strong reference; the settings hold it weakly
    // A repeated call keeps the same host but replaces its local-server source; the migration then
    // returns early on its flag.
    host->setLocalServerSource(std::move(localServers));
    CorvaneAISettings::shared().configure(host, CorvaneTSHost::legacySettings());
    return *host;
}

}  // namespace corvane

#include "moc_CorvaneAISettings.cpp"
