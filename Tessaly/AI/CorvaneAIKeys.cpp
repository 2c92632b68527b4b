#include "Tessaly/AI/CorvaneAIKeys.h"

#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <map>

ts::Keychain& CorvaneKeychain::store() const { return keychain ? *keychain : ts::Keychain::standard(); }

std::optional<QString> CorvaneKeychain::read(const QString& account) const {
    const ts::KeychainRead item = store().cachedRead(service, account);
    if (!item.found()) return std::nullopt;
    auto text = corvane::utf8Text(item.data);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

bool CorvaneKeychain::save(const QString& text, const QString& account) const {
    const ts::KeychainResult result = store().save(service, account, text.toUtf8());
    if (!result.ok())
        TSAppLogger::shared().logWarning(
            QStringLiteral("Keychain: an API key could not be saved (%1)").arg(ts::keychainStatusText(result.status)),
            TSAppLogger::Category::ai);
    return result.ok();
}

void CorvaneKeychain::remove(const QString& account) const { store().remove(service, account); }

ts::Preferences& CorvaneAIKeys::prefs() const { return preferences ? *preferences : ts::Preferences::standard(); }

QString CorvaneAIKeys::account(CorvaneProvider provider) {
    // Made once per provider: every request asks for each provider's key.
    static const std::map<CorvaneProvider, QString> accounts = [] {
        std::map<CorvaneProvider, QString> made;
        for (CorvaneProvider p : corvane::allProviders())
            made.emplace(p, QStringLiteral("llm_key_") + corvane::displayName(p).toLower().replace(u' ', u'_'));
        return made;
    }();
    const auto it = accounts.find(provider);
    if (it != accounts.end()) return it->second;
    return QStringLiteral("llm_key_") + corvane::displayName(provider).toLower().replace(u' ', u'_');
}

QString CorvaneAIKeys::key(CorvaneProvider provider) const {
    const QString own = account(provider);
    if (auto text = keychain.read(own)) return *text;

    if (legacyAccounts) {
        for (const QString& older : legacyAccounts(provider)) {
            if (older == own) continue;
            if (auto text = keychain.read(older)) {
                keychain.save(*text, own);  // the older item stays
                return *text;
            }
        }
    }
    if (legacyDefaults) {
        for (const QString& name : legacyDefaults(provider)) {
            const auto stored = prefs().stringValue(name);
            if (!stored || stored->isEmpty()) continue;
            // The plain-text copy goes once the Keychain holds the key.
            if (keychain.save(*stored, own)) prefs().remove(name);
            return *stored;
        }
    }
    if (provider == CorvaneProvider::cloudflare) return hostedRelayCredential();
    return {};
}

void CorvaneAIKeys::setKey(const QString& key, CorvaneProvider provider) const {
    const QString trimmed = key.trimmed();
    if (!trimmed.isEmpty()) {
        keychain.save(trimmed, account(provider));
        return;
    }
    keychain.remove(account(provider));
    if (legacyAccounts)
        for (const QString& older : legacyAccounts(provider)) keychain.remove(older);
    // A plain-text copy left by an older version would bring the cleared key back at the
    // next lookup: it goes too.
    if (legacyDefaults)
        for (const QString& name : legacyDefaults(provider)) prefs().remove(name);
}

QString CorvaneAIKeys::hostedRelayCredential() const {
    if (keychain.service.contains(QStringLiteral("tests"))) return {};
    return keychain.read(QString::fromLatin1(kRelayCredentialAccount)).value_or(QString());
}

void CorvaneAIKeys::preload() const {
    for (CorvaneProvider provider : corvane::allProviders()) {
        if (corvane::isLocal(provider)) continue;
        keychain.read(account(provider));
        if (legacyAccounts)
            for (const QString& older : legacyAccounts(provider)) keychain.read(older);
    }
    keychain.read(QString::fromLatin1(kRelayCredentialAccount));
}
