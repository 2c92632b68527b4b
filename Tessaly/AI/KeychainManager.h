#pragma once
// The application's general secret store (web search keys, mail passwords and tokens,
// the passcode hash, the export password) as Keychain items under the bundle
// identifier, with the one-time move of the companion product's items and of Base64
// copies that an older version kept in the preferences.
#include <QCoro/QCoroTask>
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
    // Answered from memory once read; on the UI thread an item not read yet reads as
    // nothing at once and is read on the keychain thread (see ts::Keychain::cachedRead).
    std::optional<QString> read(const QString& account);
    // Replaces the item atomically (a failed save keeps the old secret) and drops any
    // preference copy; true when the Keychain accepted it. On the UI thread the secret
    // is kept in memory and saved on the keychain thread (a failure is logged): use
    // saveAsync() where the user must hear of a failure.
    bool save(const QString& text, const QString& account);
    QCoro::Task<bool> saveAsync(QString text, QString account);
    // True when the item was deleted or did not exist. Also drops any preference copy.
    // On the UI thread it is deleted on the keychain thread (true at once).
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
