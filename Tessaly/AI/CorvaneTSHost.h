#pragma once
// This application's host adapter of the AI engine: the reply-language instruction
// appended to every system text, the application's name, the older names of API keys
// and settings, the status of the two local model servers and the demo answers.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ts {
class Preferences;
}

// Where an older version kept the AI choices (preference keys); read once by the
// settings migration.
struct CorvaneLegacySettings {
    std::optional<QString> engineKey;
    std::optional<QString> priorityKey;
    std::optional<QString> providerKey;
    std::optional<QString> privateOnlyKey;
    std::function<QString(CorvaneProvider)> modelKey;  // empty when there is none
};

class CorvaneTSHost : public QObject {
    Q_OBJECT
public:
    // The maker's reverse-domain prefix and default application identifier (build settings).
    static constexpr const char* kMakerPrefix = "app.tessaly.";
    static constexpr const char* kDefaultApplicationIdentifier = "app.tessaly.app";
    static constexpr const char* kReplyLanguageKey = "corvane.lang.reply";
    static constexpr const char* kWriteLanguageKey = "corvane.lang.write";

    explicit CorvaneTSHost(QObject* parent = nullptr);

    // ---- language (no instance needed) ----
    static const QStringList& supportedLanguageCodes();
    // The device language mapped onto the supported codes ("en" when it is none of them).
    static QString preferredLanguageCode();
    static QString preferredLanguageCode(const QStringList& preferredLanguages);
    // " Always reply in German, regardless of …" / " Write the output entirely in French.";
    // empty for English.
    static QString languageInstruction(bool writing);
    static QString languageInstruction(bool writing, const ts::Preferences& preferences);
    static std::optional<QString> systemWithLanguage(const std::optional<QString>& system, bool writing);
    static std::optional<QString> systemWithLanguage(const std::optional<QString>& system, bool writing,
                                                     const ts::Preferences& preferences);
    // The name of a language code in the language of `displayLocale` (the current
    // locale when empty); the code itself when there is none.
    static QString languageDisplayName(const QString& code, const QString& displayLocale = {});
    // Replaces the device's preferred languages (tests); nothing restores them.
    static void setPreferredLanguagesForTesting(std::optional<QStringList> languages);

    // ---- names ----
    // The display name, else the application name, else "Corvane".
    static QString appName();
    static QString appName(const std::optional<QString>& displayName, const std::optional<QString>& bundleName);
    // "llm_api_key_" + display name, and the display name in lower case + "_api_key".
    static QStringList legacyKeyNames(CorvaneProvider provider);
    // The bundle identifier without the maker's prefix (the product word in lower case for
    // this application); the whole identifier when it does not begin with the prefix.
    static QString settingsKeyPrefix();
    static QString settingsKeyPrefix(const QString& bundleIdentifier);
    // Where older versions kept the engine, priority and private-only choices.
    static CorvaneLegacySettings legacySettings();
    static CorvaneLegacySettings legacySettings(const QString& bundleIdentifier);

    // ---- local model servers ----
    struct LocalServer {
        QString baseURL;
        QString key;
        bool ready = false;
    };
    // Where the local servers are and whether each answered its latest health check
    // (the local-server discovery, installed at launch).
    struct LocalServerSource {
        std::function<QString(CorvaneProvider)> baseURL;
        std::function<bool(CorvaneProvider)> healthy;
    };
    void setLocalServerSource(LocalServerSource source) { m_servers = std::move(source); }
    // The API-key lookup (the AI settings' key store unless set).
    void setKeyLookup(std::function<QString(CorvaneProvider)> lookup) { m_keyLookup = std::move(lookup); }
    // Read afresh on every call. Ollama is also ready in cloud mode with a key.
    LocalServer localServer(CorvaneProvider provider) const;
    LocalServer localServer(CorvaneProvider provider, const ts::Preferences& preferences) const;
    // The preference of the Ollama cloud switch: the settings prefix + "_ollama_use_cloud".
    static QString ollamaUseCloudKey();

    // ---- demo answers ----
    using DemoAnswers = std::function<std::optional<QString>(const QString& prompt, const QString& context)>;
    void setDemoAnswers(DemoAnswers answers) { m_demo = std::move(answers); }
    // The demo answer for the prompt and the final system text, or nothing.
    std::optional<QString> demoResponse(const QString& prompt, const std::optional<QString>& system) const;

private:
    QString keyFor(CorvaneProvider provider) const;

    LocalServerSource m_servers;
    std::function<QString(CorvaneProvider)> m_keyLookup;
    DemoAnswers m_demo;
};
