#include "System/FileProtection/Crypto.h"

#include "System/Foundation/LazyLibrary.h"

#include <QMessageAuthenticationCode>
#include <cerrno>
#include <climits>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

namespace ts::crypto {

namespace {

// libcrypto loads with the first use of a primitive (a start that reads no protected
// file pays nothing for it); without it every primitive fails as documented.
LazyLibrary& libcrypto() {
    static LazyLibrary library(TS_SONAME_CRYPTO, LazyLibrary::Binding::ownDependenciesFirst);
    return library;
}
TS_LAZY_FUNCTION(libcrypto, CRYPTO_memcmp)
TS_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_ctrl)
TS_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_free)
TS_LAZY_FUNCTION(libcrypto, EVP_CIPHER_CTX_new)
TS_LAZY_FUNCTION(libcrypto, EVP_DecryptFinal_ex)
TS_LAZY_FUNCTION(libcrypto, EVP_DecryptInit_ex)
TS_LAZY_FUNCTION(libcrypto, EVP_DecryptUpdate)
TS_LAZY_FUNCTION(libcrypto, EVP_EncryptFinal_ex)
TS_LAZY_FUNCTION(libcrypto, EVP_EncryptInit_ex)
TS_LAZY_FUNCTION(libcrypto, EVP_EncryptUpdate)
TS_LAZY_FUNCTION(libcrypto, EVP_aes_256_gcm)
TS_LAZY_FUNCTION(libcrypto, EVP_sha256)
TS_LAZY_FUNCTION(libcrypto, PKCS5_PBKDF2_HMAC)
TS_LAZY_FUNCTION(libcrypto, OPENSSL_init_crypto)

bool loaded() {
    if (libcrypto().available()) {
        // Without OpenSSL's clean-up at exit: it ends the clean-up of each thread's state (the
        // error queue of a failed decryption, say), so a worker that used a primitive and ends
        // after it (the pool's threads end after the exit handlers) would leave that behind.
        static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
        (void)initialised;
        return true;
    }
    static std::once_flag warned;
    std::call_once(warned, [] { qWarning("libcrypto cannot be loaded: %s", qPrintable(libcrypto().error())); });
    return false;
}

struct FreeContext {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, FreeContext>;

auto u8(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto u8(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

// From the kernel's generator: OpenSSL's keeps a generator per calling thread, which a
// worker still running at exit (after OpenSSL's own clean-up) never frees.
QByteArray randomBytes(int n) {
    if (n < 0) return {};
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype done = 0; done < out.size();) {
        const ssize_t got = getrandom(out.data() + done, size_t(out.size() - done), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        done += got;
    }
    return out;
}

std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                                     const QByteArray& associatedData) {
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || plain.size() > INT_MAX - 64 || !loaded())
        return std::nullopt;
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) != 1) return std::nullopt;
    int len = 0;
    if (!associatedData.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, u8(associatedData), int(associatedData.size())) != 1)
        return std::nullopt;
    QByteArray out(plain.size() + kGcmTagSize, Qt::Uninitialized);
    int written = 0;
    if (!plain.isEmpty() && EVP_EncryptUpdate(ctx.get(), u8(out), &written, u8(plain), int(plain.size())) != 1)
        return std::nullopt;
    if (EVP_EncryptFinal_ex(ctx.get(), u8(out) + written, &len) != 1) return std::nullopt;
    written += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, u8(out) + written) != 1) return std::nullopt;
    out.truncate(written + kGcmTagSize);
    return out;
}

std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& ciphertextAndTag,
                                     const QByteArray& associatedData) {
    // Opened in a copy of its own (made once, when the bytes are first written).
    QByteArray bytes = ciphertextAndTag;
    if (!aesGcmOpenInPlace(key, nonce, bytes, 0, associatedData)) return std::nullopt;
    return bytes;
}

bool aesGcmOpenInPlace(const QByteArray& key, const QByteArray& nonce, QByteArray& bytes, qsizetype offset,
                       const QByteArray& associatedData) {
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || offset < 0 || bytes.size() - offset < kGcmTagSize ||
        !loaded())
        return false;
    const qsizetype textSize = bytes.size() - offset - kGcmTagSize;
    if (textSize > INT_MAX - 64) return false;
    Context ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) != 1) return false;
    int len = 0;
    if (!associatedData.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, u8(associatedData), int(associatedData.size())) != 1)
        return false;
    unsigned char* text = u8(bytes) + offset;  // detaches once, before any pointer is taken
    QByteArray tag(reinterpret_cast<const char*>(text + textSize), kGcmTagSize);
    int written = 0;
    if (textSize > 0 && EVP_DecryptUpdate(ctx.get(), text, &written, text, int(textSize)) != 1) return false;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, u8(tag)) != 1) return false;
    if (EVP_DecryptFinal_ex(ctx.get(), text + written, &len) != 1) return false;
    bytes.truncate(offset + written + len);
    bytes.remove(0, offset);  // moves the start, not the bytes
    return true;
}

AesGcmStream::AesGcmStream(bool sealing, const QByteArray& key, const QByteArray& nonce,
                           const QByteArray& associatedData)
    : m_sealing(sealing) {
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || !loaded()) return;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return;
    int len = 0;
    const bool ready =
        (sealing ? EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce))
                 : EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce))) == 1 &&
        (associatedData.isEmpty() ||
         (sealing ? EVP_EncryptUpdate(ctx, nullptr, &len, u8(associatedData), int(associatedData.size()))
                  : EVP_DecryptUpdate(ctx, nullptr, &len, u8(associatedData), int(associatedData.size()))) == 1);
    if (!ready) {
        EVP_CIPHER_CTX_free(ctx);
        return;
    }
    m_context = ctx;
}

AesGcmStream::~AesGcmStream() {
    if (m_context) EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(m_context));
}

std::optional<QByteArray> AesGcmStream::update(const QByteArray& piece) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(m_context);
    if (!ctx || piece.size() > INT_MAX - 64) return std::nullopt;
    if (piece.isEmpty()) return QByteArray();
    QByteArray out(piece.size() + 16, Qt::Uninitialized);
    int written = 0;
    const int ok = m_sealing ? EVP_EncryptUpdate(ctx, u8(out), &written, u8(piece), int(piece.size()))
                             : EVP_DecryptUpdate(ctx, u8(out), &written, u8(piece), int(piece.size()));
    if (ok != 1) return std::nullopt;
    out.truncate(written);
    return out;
}

std::optional<QByteArray> AesGcmStream::finish(const QByteArray& tag) {
    auto* ctx = static_cast<EVP_CIPHER_CTX*>(m_context);
    if (!ctx) return std::nullopt;
    unsigned char rest[32];
    int len = 0;
    if (m_sealing) {
        if (EVP_EncryptFinal_ex(ctx, rest, &len) != 1 || len != 0) return std::nullopt;
        QByteArray out(kGcmTagSize, Qt::Uninitialized);
        if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kGcmTagSize, u8(out)) != 1) return std::nullopt;
        return out;
    }
    QByteArray expected = tag;
    if (expected.size() != kGcmTagSize ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kGcmTagSize, u8(expected)) != 1 ||
        EVP_DecryptFinal_ex(ctx, rest, &len) != 1 || len != 0)
        return std::nullopt;
    return expected;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    if (!loaded()) return {};
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), u8(salt), int(salt.size()), iterations,
                          EVP_sha256(), length, u8(out)) != 1)
        return {};
    return out;
}

// Qt's: it needs nothing loaded, and libcrypto's first HMAC readies its digests for about
// a millisecond more than a cipher alone needs, on the start's way to the data key (whose
// check is the one HMAC here, of a short message).
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    if (a.isEmpty()) return true;
    return loaded() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

void warmUp() {
    if (!loaded()) return;
    const QByteArray key(kKeySize, '\0');
    aesGcmSeal(key, QByteArray(kGcmNonceSize, '\0'), QByteArrayLiteral("warm-up"));
}

}  // namespace ts::crypto
