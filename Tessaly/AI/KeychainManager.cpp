/*
 * Keeps text secrets as Keychain items under one service name and treats the preferences as an
 * older second place that is emptied into it. A read asks the Keychain's cached copy first and
 * turns to the preference copy when that gives no usable text; saving and removing also drop the
 * preference copy, so a stale secret cannot come back through a later read. Saving and removing
 * run in the background when called on the UI thread and wait for the result elsewhere. The move
 * from the legacy service is repeated at later launches until its flag is set.
 */
#include "Tessaly/AI/KeychainManager.h"

#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QStringDecoder>

namespace corvane {

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of holding it over for a next
    // call: the single byte 0xC3 gives nothing, while no bytes at all give an empty text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily, so the result must be converted to a QString here, before
    // hasError() is asked.
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace corvane

namespace {

// Never the account or the secret: account names may be mail addresses.
void logFailure(const char* what, const ts::KeychainResult& result) {
    TSAppLogger::shared().logWarning(
        QStringLiteral("Keychain: %1 (%2)").arg(QString::fromLatin1(what), ts::keychainStatusText(result.status)));
}

}  // namespace

KeychainManager& KeychainManager::shared() {
    // The companion product's items move on the keychain thread, before later calls there.
    static KeychainManager* manager = [] {
        // With false the constructor does not run the move on the calling thread, which would have
        // to wait for the Keychain. The object is never deleted, so the posted call can hold its
        // bare pointer.
        auto* made = new KeychainManager(ts::bundleIdentifier(), QString::fromLatin1(kLegacyService),
                                         ts::Keychain::standard(), ts::Preferences::standard(), false);
        ts::KeychainThread::post([made] { made->migrateLegacyService(); });
        return made;
    }();
    return *manager;
}

KeychainManager::KeychainManager(QString service, QString legacyService, ts::Keychain& keychain,
                                 ts::Preferences& preferences, bool migrate)
    : m_service(std::move(service)),
      m_legacyService(std::move(legacyService)),
      m_keychain(keychain),
      m_preferences(preferences) {
    if (migrate) migrateLegacyService();
}

std::optional<QString> KeychainManager::read(const QString& account) {
    const ts::KeychainRead item = m_keychain.cachedRead(m_service, account);
    if (item.found()) {
        // An empty item is a valid answer and is returned as such. Bytes that are not UTF-8 fall
        // through to the preference copy.
        if (auto text = corvane::utf8Text(item.data)) return text;
    } else if (item.status == ts::KeychainStatus::pending) {
        return std::nullopt;  // a copy in the preferences must not replace what the keyring may hold
    } else if (item.isError()) {
        logFailure("an item could not be read", item);
    }
    return takeFallbackCopy(account);
}

// Both texts are taken by value because the coroutine uses the account again after the wait, when
// a caller's reference could be gone. The manager itself must outlive the wait.
QCoro::Task<bool> KeychainManager::saveAsync(QString text, QString account) {
    auto saving = m_keychain.saveAsync(m_service, account, text.toUtf8());
    const ts::KeychainResult result = co_await saving;
    if (!result.ok()) {
        logFailure("an item could not be saved", result);
        co_return false;
    }
    m_preferences.remove(QString::fromLatin1(kFallbackPrefix) + account);
    co_return true;
}

// For example, the account "mail" with "YWJj" stored under "kcfb_mail" gives "abc". A missing,
// undecodable or empty copy gives nothing and is not touched.
std::optional<QString> KeychainManager::takeFallbackCopy(const QString& account) {
    const QString key = QString::fromLatin1(kFallbackPrefix) + account;
    const auto stored = m_preferences.stringValue(key);
    if (!stored) return std::nullopt;
    // Without the abort option Qt skips invalid characters, and a damaged copy would be saved as a
    // wrong secret.
    const auto decoded = QByteArray::fromBase64Encoding(stored->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;  // left in place
    const auto text = corvane::utf8Text(*decoded);
    if (!text || text->isEmpty()) return std::nullopt;
    // The copy goes only once the Keychain holds the secret; until then it stays.
    if (ts::Keychain::onUiThread()) {
        // Started without waiting: the coroutine runs on by itself and drops the preference copy
        // after a successful save. save() would not do here, because on the UI thread it drops
        // that copy before the outcome is known.
        saveAsync(*text, account);
        return text;
    }
    const ts::KeychainResult saved = m_keychain.save(m_service, account, text->toUtf8());
    if (saved.ok())
        m_preferences.remove(key);
    else
        logFailure("a preference copy could not be moved", saved);
    return text;
}

bool KeychainManager::save(const QString& text, const QString& account) {
    if (ts::Keychain::onUiThread()) {
        // Kept in memory at once, saved on the keychain thread; a failure is logged there.
        m_keychain.saveInBackground(m_service, account, text.toUtf8(),
                                    [](const ts::KeychainResult& r) { logFailure("an item could not be saved", r); });
        m_preferences.remove(QString::fromLatin1(kFallbackPrefix) + account);
        return true;
    }
    const ts::KeychainResult result = m_keychain.save(m_service, account, text.toUtf8());
    if (!result.ok()) {
        logFailure("an item could not be saved", result);
        return false;
    }
    m_preferences.remove(QString::fromLatin1(kFallbackPrefix) + account);
    return true;
}

bool KeychainManager::remove(const QString& account) {
    if (ts::Keychain::onUiThread()) {
        m_keychain.removeInBackground(m_service, account);
        m_preferences.remove(QString::fromLatin1(kFallbackPrefix) + account);
        return true;
    }
    const ts::KeychainResult result = m_keychain.remove(m_service, account);
    // Dropped even when the deletion failed, since read() would otherwise find the copy and put
    // the secret back into the Keychain.
    m_preferences.remove(QString::fromLatin1(kFallbackPrefix) + account);
    if (result.isError()) logFailure("an item could not be deleted", result);
    // A missing item counts as success because the wanted state is already reached.
    return result.ok() || result.notFound();
}

void KeychainManager::deleteAll() {
    const ts::KeychainResult result = m_keychain.removeAll(m_service);
    if (result.isError()) logFailure("the items could not be deleted", result);
    removeAllFallbackCopies();
}

void KeychainManager::removeAllFallbackCopies() {
    const QString prefix = QString::fromLatin1(kFallbackPrefix);
    for (const QString& key : m_preferences.keys())
        if (key.startsWith(prefix)) m_preferences.remove(key);
}

void KeychainManager::migrateLegacyService() {
    const QString flag = QString::fromLatin1(kMigratedKey);
    if (m_preferences.boolValue(flag, false)) return;
    // The check for equal names also protects the items: with one shared name, the removeAll() at
    // the end would delete the very items just saved.
    if (m_legacyService.isEmpty() || m_legacyService == m_service) {
        m_preferences.set(flag, true);
        return;
    }
    const ts::KeychainAccounts listed = m_keychain.accounts(m_legacyService);
    if (listed.isError()) {
        // A locked or failing store: try again at the next launch rather than lose the items.
        logFailure("the companion product's items could not be listed", listed);
        return;
    }
    bool allMoved = true;
    for (const QString& account : listed.accounts) {
        const ts::KeychainRead item = m_keychain.read(m_legacyService, account);
        if (item.isError()) {
            // One unreadable item does not stop the others from moving, but it keeps the old
            // service from being cleared and the flag from being set.
            allMoved = false;
            continue;
        }
        if (!item.found()) continue;
        const auto text = corvane::utf8Text(item.data);
        if (!text) continue;
        // The result is the real outcome only off the UI thread; on it, save() returns true before
        // anything is written. The final removal relies on this, so the move belongs on the
        // keychain thread.
        if (!save(*text, account)) allMoved = false;
    }
    if (!allMoved) {
        logFailure("some of the companion product's items could not be moved",
                   ts::KeychainResult{ts::KeychainStatus::failed, {}});
        return;
    }
    // The flag comes last, so a run cut short before it is repeated at the next launch.
    m_keychain.removeAll(m_legacyService);
    m_preferences.set(flag, true);
}
