/*
 * Finds, stores and clears the API keys of the providers, moving a key from an older place into
 * its current account when a lookup comes across it. CorvaneKeychain covers one service and
 * chooses between background work on the UI thread and direct calls elsewhere; CorvaneAIKeys puts
 * the search order on top of it. A read on the UI thread may still be pending, and a lookup that
 * finds nothing then ends empty instead of moving on to a weaker source.
 */
#include "Tessaly/AI/CorvaneAIKeys.h"

#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QPointer>
#include <map>

namespace {

// Logs the status text alone; the key itself must not reach the log.
void logSaveFailure(const ts::KeychainResult& result) {
    TSAppLogger::shared().logWarning(
        QStringLiteral("Keychain: an API key could not be saved (%1)").arg(ts::keychainStatusText(result.status)),
        TSAppLogger::Category::ai);
}

// A key an older version kept in plain text moves into the Keychain; the preference
// goes once the Keychain holds it.
QCoro::Task<void> moveIntoKeychain(ts::Keychain* keychain, QString service, QString account, QString text,
                                   QPointer<ts::Preferences> preferences, QString name) {
    // The strings are taken by value because the coroutine carries on after key() has returned,
    // when references to its locals would dangle. The keychain is a raw pointer and has to outlive
    // the save.
    auto saving = keychain->saveAsync(service, account, text.toUtf8());
    const ts::KeychainResult saved = co_await saving;
    // On failure the preference stays, so the key is not lost and the next lookup that gets this
    // far tries the move again.
    if (!saved.ok()) {
        logSaveFailure(saved);
        co_return;
    }
    // The preferences object may have been destroyed during the wait; the QPointer is null then.
    if (preferences) preferences->remove(name);
}

}  // namespace

ts::Keychain& CorvaneKeychain::store() const { return keychain ? *keychain : ts::Keychain::standard(); }

std::optional<QString> CorvaneKeychain::read(const QString& account, bool* pending) const {
    const ts::KeychainRead item = store().cachedRead(service, account);
    // The flag is only ever raised, not reset, so key() can pass one flag through several reads
    // and see whether any was pending. Callers set it to false first.
    if (pending && item.status == ts::KeychainStatus::pending) *pending = true;
    if (!item.found()) return std::nullopt;
    auto text = corvane::utf8Text(item.data);
    if (!text || text->isEmpty()) return std::nullopt;
    return text;
}

bool CorvaneKeychain::save(const QString& text, const QString& account) const {
    if (ts::Keychain::onUiThread()) {
        // Kept in memory at once; saved on the keychain thread, a failure logged there.
        store().saveInBackground(service, account, text.toUtf8(), logSaveFailure);
        return true;
    }
    // Off the UI thread the answer is the real outcome, which key() relies on before it deletes a
    // plain-text copy.
    const ts::KeychainResult result = store().save(service, account, text.toUtf8());
    if (!result.ok()) logSaveFailure(result);
    return result.ok();
}

void CorvaneKeychain::remove(const QString& account) const {
    if (ts::Keychain::onUiThread())
        store().removeInBackground(service, account);
    else
        store().remove(service, account);
}

ts::Preferences& CorvaneAIKeys::prefs() const { return preferences ? *preferences : ts::Preferences::standard(); }

// A display name "Foo Bar" gives "llm_key_foo_bar". The name is the storage address of the key, so
// changing a display name hides the stored key unless the old account is listed in legacyAccounts.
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

// The first hit wins, in this order: own account, older accounts, plain-text preferences, and for
// Cloudflare the relay credential.
QString CorvaneAIKeys::key(CorvaneProvider provider) const {
    const QString own = account(provider);
    // Until the keyring has answered, an older copy must not replace what it may hold.
    bool pending = false;
    if (auto text = keychain.read(own, &pending)) return *text;
    if (pending) return {};

    if (legacyAccounts) {
        for (const QString& older : legacyAccounts(provider)) {
            if (older == own) continue;
            if (auto text = keychain.read(older, &pending)) {
                keychain.save(*text, own);  // the older item stays
                return *text;
            }
        }
        // An older account that has not answered may hold the key, so the plain-text copy must not
        // be moved into the own account yet.
        if (pending) return {};
    }
    if (legacyDefaults) {
        for (const QString& name : legacyDefaults(provider)) {
            const auto stored = prefs().stringValue(name);
            if (!stored || stored->isEmpty()) continue;
            // The plain-text copy goes once the Keychain holds the key.
            if (ts::Keychain::onUiThread())
                moveIntoKeychain(&keychain.store(), keychain.service, own, *stored, &prefs(), name);
            else if (keychain.save(*stored, own))
                prefs().remove(name);
            // Returned whether or not the move succeeds, so the current request can use the key
            // already.
            return *stored;
        }
    }
    // Comes last so that a key the user entered takes precedence over the relay credential.
    if (provider == CorvaneProvider::cloudflare) return hostedRelayCredential();
    return {};
}

// A key of nothing but spaces trims to empty and so clears. The result of the save is dropped
// here; setKeyConfirmed hands it back.
void CorvaneAIKeys::setKey(const QString& key, CorvaneProvider provider) const {
    const QString trimmed = key.trimmed();
    if (!trimmed.isEmpty()) {
        keychain.save(trimmed, account(provider));
        return;
    }
    keychain.remove(account(provider));
    // An older item left behind would be copied back into the own account by the next key() call.
    if (legacyAccounts)
        for (const QString& older : legacyAccounts(provider)) keychain.remove(older);
    // A plain-text copy left by an older version would bring the cleared key back at the
    // next lookup: it goes too.
    if (legacyDefaults)
        for (const QString& name : legacyDefaults(provider)) prefs().remove(name);
}

// Unlike setKey, an empty text does not clear anything here, so the caller checks for it
// beforehand.
QFuture<ts::KeychainResult> CorvaneAIKeys::setKeyConfirmed(const QString& key, CorvaneProvider provider) const {
    return keychain.store().saveAsync(keychain.service, account(provider), key.trimmed().toUtf8());
}

QString CorvaneAIKeys::hostedRelayCredential() const {
    // The match is case-sensitive and comes before the read, so a service named "app.tests" never
    // touches the relay item.
    if (keychain.service.contains(QStringLiteral("tests"))) return {};
    return keychain.read(QString::fromLatin1(kRelayCredentialAccount)).value_or(QString());
}

void CorvaneAIKeys::preload() const {
    for (CorvaneProvider provider : corvane::allProviders()) {
        if (corvane::isLocal(provider)) continue;
        // The value is dropped on purpose: the read is made for its effect on the keychain's
        // memory.
        keychain.read(account(provider));
        if (legacyAccounts)
            for (const QString& older : legacyAccounts(provider)) keychain.read(older);
    }
    keychain.read(QString::fromLatin1(kRelayCredentialAccount));
}
