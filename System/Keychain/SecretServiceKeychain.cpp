/*
 * Keeps the items in the Secret Service through libsecret's blocking calls, or answers unavailable
 * when built without the library. A call takes the backend's mutex, gets the service proxy,
 * describes the item in an attribute table, makes its request and maps a GError onto a
 * KeychainStatus. All instances share promptsDeclined: a locked answer passed through declined()
 * sets it, and a successful read or allowPrompts() clears it. While it is set, save and the
 * removals answer locked without contacting the service, and read searches without asking to
 * unlock.
 */
#include "System/Keychain/Keychain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <atomic>

#ifdef TESSALY_HAVE_LIBSECRET
#undef signals  // GLib uses the word as a field name
#include "System/Foundation/LazyLibrary.h"

#include <libsecret/secret.h>
#endif

namespace ts {

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.secrets");

// The keyring stayed locked when it asked: no call asks again until allowPrompts().
std::atomic<bool> promptsDeclined = false;

// Passes the answer through unchanged, and notes a locked one so that later calls don't prompt.
// read() wraps its whole body in it, so each return in there is covered.
template <typename R>
R declined(R answer) {
    if (answer.status == KeychainStatus::locked) promptsDeclined = true;
    return answer;
}

template <typename R = KeychainResult>
R stillLocked() {
    return keychainAnswer<R>(KeychainStatus::locked, QStringLiteral("the keyring stayed locked"));
}

#ifdef TESSALY_HAVE_LIBSECRET

// libsecret (and the GLib object and I/O libraries it pulls in) load with the first call
// to the Secret Service; its GLib functions are found through it.
LazyLibrary& secret() {
    // A function-local static: the library object is made once, on first use, even when two
    // threads get here together.
    static LazyLibrary library(TS_SONAME_SECRET);
    return library;
}
TS_LAZY_FUNCTION(secret, secret_service_get_sync)
TS_LAZY_FUNCTION(secret, secret_service_search_sync)
TS_LAZY_FUNCTION(secret, secret_service_store_sync)
TS_LAZY_FUNCTION(secret, secret_service_clear_sync)
TS_LAZY_FUNCTION(secret, secret_collection_for_alias_sync)
TS_LAZY_FUNCTION(secret, secret_item_get_attributes)
TS_LAZY_FUNCTION(secret, secret_item_get_locked)
TS_LAZY_FUNCTION(secret, secret_item_get_secret)
TS_LAZY_FUNCTION(secret, secret_value_get)
TS_LAZY_FUNCTION(secret, secret_value_new)
TS_LAZY_FUNCTION(secret, secret_value_unref)
TS_LAZY_FUNCTION(secret, g_clear_error)
TS_LAZY_FUNCTION(secret, g_dbus_error_get_remote_error)
TS_LAZY_FUNCTION(secret, g_dbus_error_quark)
TS_LAZY_FUNCTION(secret, g_error_free)
TS_LAZY_FUNCTION(secret, g_error_matches)
TS_LAZY_FUNCTION(secret, g_free)
TS_LAZY_FUNCTION(secret, g_hash_table_insert)
TS_LAZY_FUNCTION(secret, g_hash_table_lookup)
TS_LAZY_FUNCTION(secret, g_hash_table_new_full)
TS_LAZY_FUNCTION(secret, g_hash_table_unref)
TS_LAZY_FUNCTION(secret, g_io_error_quark)
TS_LAZY_FUNCTION(secret, g_list_free_full)
TS_LAZY_FUNCTION(secret, g_object_unref)
TS_LAZY_FUNCTION(secret, g_str_equal)
TS_LAZY_FUNCTION(secret, g_str_hash)
TS_LAZY_FUNCTION(secret, g_strdup)

const SecretSchema* schema() {
    // With SECRET_SCHEMA_NONE the schema name is matched along with the attributes, so changing
    // the name or the attribute names would leave items already saved unfindable. The null entry
    // ends the attribute list.
    static const SecretSchema s = {
        "app.tessaly.Keychain",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &s;
}

// Owns the GLib objects of one call.
struct Attributes {
    // Without an account the table names just the service and so matches all of its items, which
    // is what removeAll() and accounts() need.
    Attributes(const QString& service, const std::optional<QString>& account) {
        // The keys are string literals, so the table gets no function to free them; the values are
        // g_strdup() copies, which it frees with g_free. GLib needs the plain C functions as
        // callbacks, hence pointer().
        table = g_hash_table_new_full(g_str_hash.pointer(), g_str_equal.pointer(), nullptr, g_free.pointer());
        g_hash_table_insert(table, const_cast<char*>("service"), g_strdup(service.toUtf8().constData()));
        if (account) g_hash_table_insert(table, const_cast<char*>("account"), g_strdup(account->toUtf8().constData()));
    }
    ~Attributes() { g_hash_table_unref(table); }
    GHashTable* table;
};

struct ItemList {
    // Drops the reference to each item as well as the list itself. A null list is an empty one to
    // GLib, so a search that found nothing or failed needs no special case.
    ~ItemList() { g_list_free_full(items, g_object_unref.pointer()); }
    GList* items = nullptr;
};

// Maps a failure of the Secret Service onto the status callers tell apart.
template <typename R = KeychainResult>
R fromError(GError* error, const char* what) {
    // Takes ownership of the error, which callers must not use afterwards; its text is copied
    // before it is freed. A null error gives the status failed and a message that ends after the
    // colon.
    const QString message =
        QStringLiteral("%1: %2").arg(QString::fromLatin1(what), error ? QString::fromUtf8(error->message) : QString());
    KeychainStatus status = KeychainStatus::failed;
    if (error) {
        const QString text = QString::fromUtf8(error->message).toLower();
        // Null when the error did not come from a D-Bus peer, otherwise a string the caller must
        // free; g_free() accepts both.
        gchar* remote = g_dbus_error_get_remote_error(error);
        const QString remoteName = remote ? QString::fromUtf8(remote) : QString();
        g_free(remote);
        // The locked tests come first and win over the unavailable ones. A remote name such as
        // "org.freedesktop.Secret.Error.IsLocked" matches by its ending; errors without one are
        // recognised by their lowercased text or as a cancelled operation.
        if (remoteName.endsWith(u".IsLocked") || text.contains(u"locked") || text.contains(u"prompt") ||
            g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            status = KeychainStatus::locked;
        else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                 g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                 g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
                 remoteName == u"org.freedesktop.Secret.Error.NoSuchObject")
            status = KeychainStatus::unavailable;
        g_error_free(error);
    }
    return keychainAnswer<R>(status, message);
}

// The shared service proxy with an open session, or an error.
SecretService* serviceOrError(KeychainResult& failure) {
    // This check has to come before any libsecret or GLib call, since those functions are found
    // through the library.
    if (!secret().available()) {
        failure = keychainAnswer(KeychainStatus::unavailable,
                                 QStringLiteral("libsecret cannot be loaded: %1").arg(secret().error()));
        return nullptr;
    }
    GError* error = nullptr;
    // Secrets travel over a session, so it is opened here with the proxy. On success the caller
    // owns a reference and must release it with g_object_unref().
    SecretService* service = secret_service_get_sync(
        static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr,
        &error);
    if (!service) {
        failure = fromError(error, "cannot reach the Secret Service");
        // Without a proxy nothing was asked about an item, so a general failure means that no
        // store was reached. A locked status is kept.
        if (failure.status == KeychainStatus::failed) failure.status = KeychainStatus::unavailable;
    }
    return service;
}

// True when the service has a default keyring (also when it cannot tell).
bool hasDefaultCollection(SecretService* service) {
    GError* error = nullptr;
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (collection) g_object_unref(collection);
    // No collection and no error means that the default alias points to nothing. An error leaves
    // the question open and counts as true, so that save() reports its own error and not a
    // dismissed prompt.
    if (!error) return collection != nullptr;
    g_error_free(error);
    return true;
}

#endif

}  // namespace

// Changes just the atomic flag and takes no mutex, so the caller doesn't wait behind a call that
// is held up by an open prompt.
void SecretServiceKeychainBackend::allowPrompts() { promptsDeclined = false; }

SecretServiceKeychainBackend::SecretServiceKeychainBackend() = default;

SecretServiceKeychainBackend::~SecretServiceKeychainBackend() = default;

bool SecretServiceKeychainBackend::isAvailable() {
#ifdef TESSALY_HAVE_LIBSECRET
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // A service that is not running yet also counts when the bus can start it on demand. The
    // second question is asked only when the first answer is no.
    if (!bus.interface()->isServiceRegistered(kServiceName).value() &&
        !bus.interface()->activatableServiceNames().value().contains(kServiceName))
        return false;
    // Only with a service to talk to is libsecret loaded.
    return secret().available();
#else
    return false;
#endif
}

#ifdef TESSALY_HAVE_LIBSECRET

KeychainRead SecretServiceKeychainBackend::read(const QString& service, const QString& account) {
    // Held until the answer is there, prompt included, so calls on one backend run one after the
    // other.
    QMutexLocker lock(&m_mutex);
    return declined([&] {
        KeychainResult failure;
        SecretService* svc = serviceOrError(failure);
        if (!svc) return keychainAnswer<KeychainRead>(failure.status, failure.message);
        Attributes attributes(service, account);
        GError* error = nullptr;
        ItemList list;
        // After a cancelled prompt the unlock flag is left out: a locked item is still found, and
        // the answer is locked without a new prompt. If the keyring was opened elsewhere in the
        // meantime, the same search brings the secret and the flag is cleared below.
        list.items = secret_service_search_sync(
            svc, schema(), attributes.table,
            static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | (promptsDeclined ? 0 : SECRET_SEARCH_UNLOCK) |
                                           SECRET_SEARCH_LOAD_SECRETS),
            nullptr, &error);
        // Released before the outcome is looked at, so none of the returns below has to do it.
        g_object_unref(svc);
        if (error) return fromError<KeychainRead>(error, "cannot search the Secret Service");
        if (!list.items) return keychainAnswer<KeychainRead>(KeychainStatus::notFound);
        // Several items may match; the first one is the answer.
        auto* item = static_cast<SecretItem*>(list.items->data);
        // A locked item has no secret to give. An unlocked one whose secret was not loaded also
        // gives null, and both are answered as locked, never as not found.
        SecretValue* value = secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item);
        if (!value)
            return keychainAnswer<KeychainRead>(KeychainStatus::locked, QStringLiteral("the keyring is locked"));
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        KeychainRead r;
        // Copies by length, so zero bytes inside a secret survive, and does so before the unref,
        // since the bytes belong to the value.
        r.data = QByteArray(bytes, static_cast<qsizetype>(length));
        secret_value_unref(value);
        promptsDeclined = false;  // the keyring was opened meanwhile
        return r;
    }());
}

KeychainResult SecretServiceKeychainBackend::save(const QString& service, const QString& account,
                                                  const QByteArray& secret) {
    QMutexLocker lock(&m_mutex);
    // Storing can open a prompt to unlock or create the keyring, so after a declined one the call
    // ends before the service is contacted.
    if (promptsDeclined) return stillLocked();
    KeychainResult failure;
    SecretService* svc = serviceOrError(failure);
    if (!svc) return failure;
    Attributes attributes(service, account);
    SecretValue* value = secret_value_new(secret.constData(), secret.size(), "application/octet-stream");
    // The label is for people who browse the keyring; lookups go by the attributes. Account "a" of
    // service "s" gives "a (s)". Both values go into a single arg() call, so a "%2" inside an
    // account name stays as it is.
    const QByteArray label = QStringLiteral("%1 (%2)").arg(account, service).toUtf8();
    GError* error = nullptr;
    // The service replaces an item with the same attributes in one step: a failed
    // store leaves the old item as it was.
    const gboolean stored = secret_service_store_sync(svc, schema(), attributes.table, SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &error);
    secret_value_unref(value);
    // No error with no item: the keyring's prompt (to create or unlock it) was dismissed.
    // So is a failure that leaves the service without a default keyring: its prompt to
    // create one came back dismissed, and the item went nowhere.
    if (!stored && (!error || !hasDefaultCollection(svc))) {
        // The error may be null here, which g_clear_error() accepts. The service is released only
        // now because hasDefaultCollection() still had to ask it.
        g_clear_error(&error);
        g_object_unref(svc);
        return declined(stillLocked());
    }
    g_object_unref(svc);
    // The error is set here, since a failure without one took the branch above. Only one that maps
    // to locked stops later prompts.
    if (!stored) return declined(fromError(error, "cannot store in the Secret Service"));
    return {};
}

KeychainResult SecretServiceKeychainBackend::remove(const QString& service, const QString& account) {
    QMutexLocker lock(&m_mutex);
    if (promptsDeclined) return stillLocked();
    KeychainResult failure;
    SecretService* svc = serviceOrError(failure);
    if (!svc) return failure;
    Attributes attributes(service, account);
    GError* error = nullptr;
    const gboolean removed = secret_service_clear_sync(svc, schema(), attributes.table, nullptr, &error);
    g_object_unref(svc);
    // The error is checked before the result, because a false result alone means that nothing was
    // deleted, which is answered as notFound.
    if (error) return declined(fromError(error, "cannot delete from the Secret Service"));
    return removed ? KeychainResult{} : keychainAnswer(KeychainStatus::notFound);
}

KeychainResult SecretServiceKeychainBackend::removeAll(const QString& service) {
    QMutexLocker lock(&m_mutex);
    if (promptsDeclined) return stillLocked();
    KeychainResult failure;
    SecretService* svc = serviceOrError(failure);
    if (!svc) return failure;
    Attributes attributes(service, std::nullopt);
    GError* error = nullptr;
    // The result is ignored on purpose: a service that had no items is ok here, unlike in
    // remove().
    secret_service_clear_sync(svc, schema(), attributes.table, nullptr, &error);
    g_object_unref(svc);
    if (error) return declined(fromError(error, "cannot delete from the Secret Service"));
    return {};
}

KeychainAccounts SecretServiceKeychainBackend::accounts(const QString& service) {
    QMutexLocker lock(&m_mutex);
    KeychainResult failure;
    SecretService* svc = serviceOrError(failure);
    if (!svc) return keychainAnswer<KeychainAccounts>(failure.status, failure.message);
    Attributes attributes(service, std::nullopt);
    GError* error = nullptr;
    ItemList list;
    // Asks neither to unlock nor to load secrets, since attributes can be read from locked items
    // too. That is why promptsDeclined is neither consulted nor set here.
    list.items = secret_service_search_sync(svc, schema(), attributes.table, SECRET_SEARCH_ALL, nullptr, &error);
    g_object_unref(svc);
    if (error) return fromError<KeychainAccounts>(error, "cannot search the Secret Service");
    KeychainAccounts r;
    for (GList* l = list.items; l; l = l->next) {
        // Returns a reference that must be dropped for each item. The account text belongs to this
        // table, so it is copied into a QString first.
        GHashTable* attrs = secret_item_get_attributes(static_cast<SecretItem*>(l->data));
        if (auto* account = static_cast<const char*>(g_hash_table_lookup(attrs, "account"))) {
            const QString name = QString::fromUtf8(account);
            // Several items can carry the same account, for example in different collections; it
            // is listed once.
            if (!r.accounts.contains(name)) r.accounts.append(name);
        }
        g_hash_table_unref(attrs);
    }
    r.accounts.sort();
    return r;
}

#else

namespace {
// Answers unavailable and not notFound, so that callers don't take an item for absent when no
// store was asked.
template <typename R = KeychainResult>
R noLibsecret() {
    return keychainAnswer<R>(KeychainStatus::unavailable, QStringLiteral("built without libsecret"));
}
}  // namespace

KeychainRead SecretServiceKeychainBackend::read(const QString&, const QString&) { return noLibsecret<KeychainRead>(); }
KeychainResult SecretServiceKeychainBackend::save(const QString&, const QString&, const QByteArray&) {
    return noLibsecret();
}
KeychainResult SecretServiceKeychainBackend::remove(const QString&, const QString&) { return noLibsecret(); }
KeychainResult SecretServiceKeychainBackend::removeAll(const QString&) { return noLibsecret(); }
KeychainAccounts SecretServiceKeychainBackend::accounts(const QString&) { return noLibsecret<KeychainAccounts>(); }

#endif

}  // namespace ts
