#pragma once
// The API key of each AI provider, kept in the Keychain under the application's
// service, with the lookup that finds keys an older version stored elsewhere and moves
// them into the Keychain.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include <QFuture>

namespace ts {
class Keychain;
class Preferences;
struct KeychainResult;
}  // namespace ts

// Generic-password items of one service.
struct CorvaneKeychain {
    QString service;
    ts::Keychain* keychain = nullptr;  // the standard Keychain when null

    // Nothing when the item is missing, unreadable, not UTF-8 or empty. Answered from
    // memory once read; on the UI thread an item not read yet answers nothing at once and
    // sets `pending` (it is read on the keychain thread, see ts::Keychain::cachedRead).
    std::optional<QString> read(const QString& account, bool* pending = nullptr) const;
    // Replaces the item's value (or adds it); true when the Keychain accepted it. On the
    // UI thread the new value is kept in memory at once and saved on the keychain thread
    // (a failure is logged), and the answer is true.
    bool save(const QString& text, const QString& account) const;
    void remove(const QString& account) const;

    ts::Keychain& store() const;
};

struct CorvaneAIKeys {
    using Names = std::function<QStringList(CorvaneProvider)>;

    // The Keychain account of the hosted relay credential (a setting, empty when not configured).
    static constexpr const char* kRelayCredentialAccount = "corvane_hosted_relay_credential";

    CorvaneKeychain keychain;
    Names legacyAccounts;                    // older Keychain accounts
    Names legacyDefaults;                    // older preference keys that may hold the key in plain text
    ts::Preferences* preferences = nullptr;  // the standard preferences when null

    // "llm_key_" + the display name in lower case with spaces turned into "_".
    static QString account(CorvaneProvider provider);

    // The provider's key, or the empty text (also while the keyring has not answered). A
    // key found in an older place is moved into the provider's account; a preference that
    // held one is removed once it is moved.
    QString key(CorvaneProvider provider) const;
    // Stores the trimmed key; an empty key deletes the account, the older accounts and
    // any plain-text copy under the older preference keys.
    void setKey(const QString& key, CorvaneProvider provider) const;
    // Stores a key that is not empty (trimmed) and answers the keyring's result, to be
    // awaited: for screens that show a failed write.
    QFuture<ts::KeychainResult> setKeyConfirmed(const QString& key, CorvaneProvider provider) const;
    // The relay credential that lets Cloudflare Workers AI answer without a user key;
    // never for a test service (one whose name contains "tests").
    QString hostedRelayCredential() const;
    // Reads every cloud provider's accounts (its own, the older ones, the relay
    // credential) into the Keychain's memory, so later lookups never wait on the keyring.
    // Changes nothing; meant for a worker thread at launch.
    void preload() const;

private:
    ts::Preferences& prefs() const;
};
