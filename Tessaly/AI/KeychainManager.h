#pragma once
// The application's general secret store (web search keys, mail passwords and tokens,
// the passcode hash, the export password) as Keychain items under the bundle
// identifier, with the one-time move of the companion product's items and of Base64
// copies that an older version kept in the preferences.
#include <QString>
#include <optional>

namespace ts {
class Keychain;
class Preferences;
}  // namespace ts

class KeychainManager {
public:
    static constexpr const char* kFallbackPrefix = "kcfb_";
    static constexpr const char* kMigratedKey = "keychain_service_migrated_v1";
    // The Keychain service of the companion PDF product (a build setting).
    static constexpr const char* kLegacyService = "app.tessaly.Parchly";

    // Service = the bundle identifier; created on first use, which moves the companion
    // product's items once.
    static KeychainManager& shared();

    // A store on the given Keychain and preferences (tests); `migrate` runs the move.
    KeychainManager(QString service, QString legacyService, ts::Keychain& keychain, ts::Preferences& preferences,
                    bool migrate = true);

    const QString& service() const { return m_service; }
    const QString& legacyService() const { return m_legacyService; }

    // The item's text (also an empty one); else a Base64 copy found in the preferences,
    // moved into the Keychain; else nothing. A store that cannot answer reads as nothing.
    std::optional<QString> read(const QString& account);
    // Replaces the item atomically (a failed save keeps the old secret) and drops any
    // preference copy; true when the Keychain accepted it.
    bool save(const QString& text, const QString& account);
    // True when the item was deleted or did not exist. Also drops any preference copy.
    bool remove(const QString& account);
    // Every item of the service and every preference copy.
    void deleteAll();

    // Moves the companion product's items into this service once.
    void migrateLegacyService();
    // A preference copy of the account that decodes to non-empty text: saved into the
    // Keychain, then (only once saved) removed from the preferences.
    std::optional<QString> takeFallbackCopy(const QString& account);
    void removeAllFallbackCopies();

private:
    QString m_service;
    QString m_legacyService;
    ts::Keychain& m_keychain;
    ts::Preferences& m_preferences;
};

namespace corvane {
// The text of Keychain bytes, or nothing when they are not UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes);
}  // namespace corvane
