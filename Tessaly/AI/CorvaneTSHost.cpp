/*
 * Gathers what AI requests need from the application around them: the reply language, the
 * application name, settings key names, provider keys and local server state. For language, a
 * stored choice or else the system's first language becomes a code, then a display name, then a
 * sentence appended to the system text. Settings key names are derived from the bundle identifier.
 * Provider keys and server state come through replaceable callbacks, with the shared settings
 * behind the key lookup. The language override is one value for the whole process.
 */
#include "Tessaly/AI/CorvaneTSHost.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

#include <QCoreApplication>
#include <QLocale>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

std::optional<QStringList>& preferredLanguagesOverride() {
    static std::optional<QStringList> languages;
    return languages;
}

// An unset value and "auto" both come back empty, which callers take as "no explicit choice".
QString storedLanguage(const ts::Preferences& preferences, const char* key) {
    const auto value = preferences.stringValue(QString::fromLatin1(key));
    if (!value || *value == QStringLiteral("auto")) return {};
    return *value;
}

}  // namespace

CorvaneTSHost::CorvaneTSHost(QObject* parent) : QObject(parent) {}

const QStringList& CorvaneTSHost::supportedLanguageCodes() {
    static const QStringList codes =
        QStringLiteral(
            "en es pt fr de ar hi id ja zh-Hans ko tr vi it nl pl ru uk sw am yo ha zu ak ur "
            "bn fa th ms fil el he sv da nb fi cs ro hu")
            .split(u' ');
    return codes;
}

void CorvaneTSHost::setPreferredLanguagesForTesting(std::optional<QStringList> languages) {
    preferredLanguagesOverride() = std::move(languages);
}

QString CorvaneTSHost::preferredLanguageCode() {
    // The override is checked before the cached value, so it works even after the system languages
    // have been read, and clearing it brings the cached value back. A change of system language
    // shows only after a restart.
    if (const auto& languages = preferredLanguagesOverride()) return preferredLanguageCode(*languages);
    // The system's languages, read once: every request asks.
    static const QString system = preferredLanguageCode(QLocale::system().uiLanguages());
    return system;
}

QString CorvaneTSHost::preferredLanguageCode(const QStringList& preferredLanguages) {
    // Only the first language counts; a supported one further down the list is not considered.
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    const QString lower = first.toLower();
    // Traditional Chinese has to be recognised before the general "zh" test, which would claim it
    // as Simplified: "zh-Hant-HK" gives zh-Hant, "zh-CN" gives zh-Hans.
    if (lower.startsWith(QStringLiteral("zh-tw")) || lower.startsWith(QStringLiteral("zh-hk")) ||
        lower.contains(QStringLiteral("hant")))
        return QStringLiteral("zh-Hant");
    if (lower.startsWith(QStringLiteral("zh"))) return QStringLiteral("zh-Hans");
    // The region is dropped before the lookup, so "pt-BR" becomes "pt"; a language outside the
    // list falls back to "en".
    const QStringList pieces = first.split(u'-', Qt::SkipEmptyParts);
    const QString language = pieces.isEmpty() ? first : pieces.first();
    return supportedLanguageCodes().contains(language) ? language : QStringLiteral("en");
}

QString CorvaneTSHost::languageDisplayName(const QString& code, const QString& displayLocale) {
    QString display = displayLocale.isEmpty() ? QLocale().name() : displayLocale;
    // The "C" locale names no human language, so names are then given in English.
    if (display.isEmpty() || display == QStringLiteral("C")) display = QStringLiteral("en");
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    if (U_FAILURE(status) || locale.isBogus()) return code;
    icu::UnicodeString name;
    locale.getDisplayLanguage(icu::Locale(display.toUtf8().constData()), name);
    // The length is passed because the ICU buffer need not end in a null. fromUtf16 copies the
    // characters, so the result outlives the local string.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.getBuffer()), name.length());
    return text.isEmpty() ? code : text;
}

QString CorvaneTSHost::languageInstruction(bool writing) {
    return languageInstruction(writing, ts::Preferences::standard());
}

QString CorvaneTSHost::languageInstruction(bool writing, const ts::Preferences& preferences) {
    QString code = storedLanguage(preferences, kReplyLanguageKey);
    if (code.isEmpty()) code = preferredLanguageCode();
    if (writing) {
        const QString write = storedLanguage(preferences, kWriteLanguageKey);
        // The writing language replaces the reply language only when set explicitly; otherwise
        // written output follows the reply language.
        if (!write.isEmpty()) code = write;
    }
    // English gets no instruction, and the empty result tells systemWithLanguage to leave the
    // system text alone.
    if (code == QStringLiteral("en")) return {};
    const QString name = languageDisplayName(code);
    // The leading space lets the sentence be appended straight after existing system text.
    if (writing) return QStringLiteral(" Write the output entirely in ") + name + u'.';
    return QStringLiteral(" Always reply in ") + name +
           QStringLiteral(", regardless of the language this prompt or its data is written in.");
}

std::optional<QString> CorvaneTSHost::systemWithLanguage(const std::optional<QString>& system, bool writing) {
    return systemWithLanguage(system, writing, ts::Preferences::standard());
}

std::optional<QString> CorvaneTSHost::systemWithLanguage(const std::optional<QString>& system, bool writing,
                                                         const ts::Preferences& preferences) {
    const QString instruction = languageInstruction(writing, preferences);
    // An absent system text stays absent here instead of becoming an empty string.
    if (instruction.isEmpty()) return system;
    // With no system text the result would begin with the instruction's leading space; the
    // trimming below removes it.
    QString text = system.value_or(QString()) + instruction;
    // Spaces and tabs only: line breaks at either end stay.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

QString CorvaneTSHost::appName() { return ts::applicationName(TSAppleIntelligence::fallbackAppName()); }

QString CorvaneTSHost::appName(const std::optional<QString>& displayName, const std::optional<QString>& bundleName) {
    return ts::applicationName(displayName, bundleName, TSAppleIntelligence::fallbackAppName());
}

QStringList CorvaneTSHost::legacyKeyNames(CorvaneProvider provider) {
    const QString name = corvane::displayName(provider);
    return {QStringLiteral("llm_api_key_") + name, name.toLower() + QStringLiteral("_api_key")};
}

QString CorvaneTSHost::settingsKeyPrefix() { return settingsKeyPrefix(ts::bundleIdentifier()); }

QString CorvaneTSHost::settingsKeyPrefix(const QString& bundleIdentifier) {
    const QString identifier =
        bundleIdentifier.isEmpty() ? QString::fromLatin1(kDefaultApplicationIdentifier) : bundleIdentifier;
    // Only identifiers with the maker's prefix are shortened and lowered; others are used whole,
    // with their case kept. Changing this result would make settings already stored under the old
    // prefix unreachable.
    const QString maker = QString::fromLatin1(kMakerPrefix);
    // The application's own identifier ends in its product word, capitalised as a
    // name ("Tessaly"); its settings keys use the word in lower case.
    if (identifier.startsWith(maker)) return identifier.mid(maker.size()).toLower();
    return identifier;
}

CorvaneLegacySettings CorvaneTSHost::legacySettings() { return legacySettings(ts::bundleIdentifier()); }

CorvaneLegacySettings CorvaneTSHost::legacySettings(const QString& bundleIdentifier) {
    const QString prefix = settingsKeyPrefix(bundleIdentifier);
    CorvaneLegacySettings legacy;
    legacy.engineKey = prefix + QStringLiteral("_ai_engine");
    legacy.priorityKey = prefix + QStringLiteral("_ai_priority");
    legacy.privateOnlyKey = prefix + QStringLiteral("_private_processing");
    return legacy;
}

QString CorvaneTSHost::ollamaUseCloudKey() { return settingsKeyPrefix() + QStringLiteral("_ollama_use_cloud"); }

QString CorvaneTSHost::keyFor(CorvaneProvider provider) const {
    // An installed lookup replaces the shared settings entirely: an empty answer from it is final.
    if (m_keyLookup) return m_keyLookup(provider);
    return CorvaneAISettings::shared().keys().key(provider);
}

CorvaneTSHost::LocalServer CorvaneTSHost::localServer(CorvaneProvider provider) const {
    return localServer(provider, ts::Preferences::standard());
}

CorvaneTSHost::LocalServer CorvaneTSHost::localServer(CorvaneProvider provider,
                                                      const ts::Preferences& preferences) const {
    if (!corvane::isLocal(provider)) return {};
    LocalServer server;
    server.baseURL = m_servers.baseURL ? m_servers.baseURL(provider) : QString();
    server.key = keyFor(provider);
    // Without a health callback the server counts as not ready.
    server.ready = m_servers.healthy && m_servers.healthy(provider);
    // With the cloud switch on, a non-empty key makes Ollama ready even though its local server is
    // not healthy. The key must therefore be read before this test.
    if (!server.ready && provider == CorvaneProvider::ollamaLocal && preferences.boolValue(ollamaUseCloudKey(), false))
        server.ready = !server.key.isEmpty();
    return server;
}

std::optional<QString> CorvaneTSHost::demoResponse(const QString& prompt, const std::optional<QString>& system) const {
    // Without a demo callback there is no response at all; with one, an absent system text is
    // passed as an empty string.
    if (!m_demo) return std::nullopt;
    return m_demo(prompt, system.value_or(QString()));
}

#include "moc_CorvaneTSHost.cpp"
