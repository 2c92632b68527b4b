/*
 * Seals and opens bytes with AES-256-GCM, and supplies the random bytes, key derivation, digest
 * and comparison that go with it. Whole-buffer calls and the stream check the key and nonce sizes,
 * make sure libgcrypt is ready, and take a keyed cipher from one shared helper. Text then passes
 * through that cipher before the tag is written or checked, an order GCM depends on. Failures come
 * back as an empty optional, false or an empty array, never as an exception thrown here.
 */
#include "System/FileProtection/Crypto.h"

#include <QMessageAuthenticationCode>
#include <cerrno>
#include <gcrypt.h>
#include <memory>
#include <sys/random.h>

namespace ts::crypto {

namespace {

// libgcrypt is initialised once per process, by whichever user comes first (libsecret
// checks the same way); the version is the least that has all the calls below.
bool ready() {
    // A static local is initialised once even when threads arrive together, and a failure is
    // remembered too: later calls get the same false.
    static const bool initialised = [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;
        // This call also sets up the library's internals, so it has to come before initialisation
        // is declared finished.
        if (!gcry_check_version("1.8.0")) {
            qWarning("libgcrypt cannot be used: it is older than 1.8");
            return false;
        }
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return initialised;
}

struct CloseCipher {
    void operator()(gcry_cipher_hd_t cipher) const { gcry_cipher_close(cipher); }
};
using Cipher = std::unique_ptr<gcry_cipher_handle, CloseCipher>;

// AES-256-GCM keyed, with its nonce and associated data given; null when any step fails.
Cipher gcmCipher(const QByteArray& key, const QByteArray& nonce, const QByteArray& associatedData) {
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) != 0) return nullptr;
    // Owned from here on, so the early return below closes the handle.
    Cipher cipher(handle);
    // The key goes in before the nonce, and the associated data before any text, because GCM
    // hashes it first. Empty associated data is skipped, which leaves the tag the same.
    if (gcry_cipher_setkey(handle, key.constData(), size_t(key.size())) != 0 ||
        gcry_cipher_setiv(handle, nonce.constData(), size_t(nonce.size())) != 0 ||
        (!associatedData.isEmpty() &&
         gcry_cipher_authenticate(handle, associatedData.constData(), size_t(associatedData.size())) != 0))
        return nullptr;
    return cipher;
}

}  // namespace

// From the kernel's generator, which needs no set-up and keeps nothing per thread.
QByteArray randomBytes(int n) {
    if (n < 0) return {};
    QByteArray out(n, Qt::Uninitialized);
    // getrandom may give fewer bytes than asked: if 20 of 32 arrive, the next round asks for 12 at
    // offset 20. A signal only repeats the round. Other failures drop what was gathered, so
    // callers can detect them by the size.
    for (qsizetype done = 0; done < out.size();) {
        const ssize_t got = getrandom(out.data() + done, size_t(out.size() - done), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        done += got;
    }
    return out;
}

// The caller must never use a nonce twice with the same key; GCM loses its protection if that
// happens, and nothing here can notice it.
std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                                     const QByteArray& associatedData) {
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || !ready()) return std::nullopt;
    const Cipher cipher = gcmCipher(key, nonce, associatedData);
    if (!cipher) return std::nullopt;
    // GCM doesn't pad: 100 bytes of text give 116, the tag last. Empty text skips encryption and
    // gives the 16-byte tag alone.
    QByteArray out(plain.size() + kGcmTagSize, Qt::Uninitialized);
    if (!plain.isEmpty() && gcry_cipher_encrypt(cipher.get(), out.data(), size_t(plain.size()), plain.constData(),
                                                size_t(plain.size())) != 0)
        return std::nullopt;
    if (gcry_cipher_gettag(cipher.get(), out.data() + plain.size(), kGcmTagSize) != 0) return std::nullopt;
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
    // An offset beyond the end makes the difference negative, so it fails the tag-size test as
    // well. For a 120-byte file with a 20-byte header, the text is 120 - 20 - 16 = 84 bytes.
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || offset < 0 || bytes.size() - offset < kGcmTagSize ||
        !ready())
        return false;
    const qsizetype textSize = bytes.size() - offset - kGcmTagSize;
    const Cipher cipher = gcmCipher(key, nonce, associatedData);
    if (!cipher) return false;
    char* text = bytes.data() + offset;  // detaches once, before any pointer is taken
    // Decrypted where it lies (no input buffer given); the tag after it is left as it is.
    if (textSize > 0 && gcry_cipher_decrypt(cipher.get(), text, size_t(textSize), nullptr, 0) != 0) return false;
    // The tag can be checked only after decryption, so by now a failure has already overwritten
    // the ciphertext; a caller who wants to try again needs the original bytes.
    if (gcry_cipher_checktag(cipher.get(), text + textSize, kGcmTagSize) != 0) return false;
    // The end is cut first, while the offset still counts from the old start: 120 bytes become
    // 104, then 84.
    bytes.truncate(offset + textSize);
    bytes.remove(0, offset);  // moves the start, not the bytes
    return true;
}

AesGcmStream::AesGcmStream(bool sealing, const QByteArray& key, const QByteArray& nonce,
                           const QByteArray& associatedData)
    : m_sealing(sealing) {
    if (key.size() != kKeySize || nonce.size() != kGcmNonceSize || !ready()) return;
    // release() passes the handle to m_context, which the destructor closes. If keying failed,
    // this stores null and the stream stays invalid.
    m_context = gcmCipher(key, nonce, associatedData).release();
}

AesGcmStream::~AesGcmStream() {
    if (m_context) gcry_cipher_close(static_cast<gcry_cipher_hd_t>(m_context));
}

std::optional<QByteArray> AesGcmStream::update(const QByteArray& piece) {
    auto* cipher = static_cast<gcry_cipher_hd_t>(m_context);
    if (!cipher) return std::nullopt;
    // An empty piece is a success with no output, distinct from the empty optional that means
    // failure.
    if (piece.isEmpty()) return QByteArray();
    QByteArray out(piece.size(), Qt::Uninitialized);
    const size_t size = size_t(piece.size());
    // The cipher carries its counter and running hash from call to call, so pieces must come in
    // their original order.
    const gcry_error_t failed = m_sealing ? gcry_cipher_encrypt(cipher, out.data(), size, piece.constData(), size)
                                          : gcry_cipher_decrypt(cipher, out.data(), size, piece.constData(), size);
    if (failed != 0) return std::nullopt;
    return out;
}

std::optional<QByteArray> AesGcmStream::finish(const QByteArray& tag) {
    auto* cipher = static_cast<gcry_cipher_hd_t>(m_context);
    if (!cipher) return std::nullopt;
    if (m_sealing) {
        QByteArray out(kGcmTagSize, Qt::Uninitialized);
        if (gcry_cipher_gettag(cipher, out.data(), kGcmTagSize) != 0) return std::nullopt;
        return out;
    }
    // The size is tested first because the check reads 16 bytes whatever the array holds; a file
    // cut short can deliver fewer.
    if (tag.size() != kGcmTagSize || gcry_cipher_checktag(cipher, tag.constData(), kGcmTagSize) != 0)
        return std::nullopt;
    return tag;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    // As a valid length is at least 1, an empty result can only mean failure.
    if (iterations < 1 || length < 1 || !ready()) return {};
    QByteArray out(length, Qt::Uninitialized);
    if (gcry_kdf_derive(password.constData(), size_t(password.size()), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
                        salt.constData(), size_t(salt.size()), static_cast<unsigned long>(iterations), size_t(length),
                        out.data()) != 0)
        return {};
    return out;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message) {
    // Qt takes the message before the key, the reverse of this function; both are byte arrays, so
    // a swap would still compile.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // Only the contents are compared in constant time; a difference in length shows at once.
    if (a.size() != b.size()) return false;
    // Every byte is looked at, whatever the first difference; `volatile` keeps the compiler
    // from ending the loop early.
    volatile unsigned char difference = 0;
    // Differing bits are gathered with OR, so a later match can't clear them: 0x41 against 0x43
    // leaves 0x02 set to the end. Two empty arrays are equal.
    for (qsizetype i = 0; i < a.size(); ++i) difference = difference | static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace ts::crypto
