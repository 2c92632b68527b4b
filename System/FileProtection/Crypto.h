#pragma once
// The few primitives the application uses: secure random bytes (the kernel's), AES-256-GCM
// and PBKDF2-HMAC-SHA256 (libgcrypt's), HMAC-SHA256 (Qt's).
#include <QByteArray>
#include <optional>

namespace ts::crypto {

inline constexpr int kGcmNonceSize = 12;
inline constexpr int kGcmTagSize = 16;
inline constexpr int kKeySize = 32;

// n bytes from the system's secure generator; empty when it fails.
QByteArray randomBytes(int n);

// Ciphertext followed by the 16-byte tag; nothing when the key or nonce has the wrong size.
std::optional<QByteArray> aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain,
                                     const QByteArray& associatedData = {});
// The plaintext, or nothing when the tag does not verify (wrong key, changed bytes).
std::optional<QByteArray> aesGcmOpen(const QByteArray& key, const QByteArray& nonce, const QByteArray& ciphertextAndTag,
                                     const QByteArray& associatedData = {});
// The same over `bytes` from `offset` on (ciphertext and tag), opened where it lies: on
// success `bytes` becomes the plaintext (no second buffer); on failure its contents are
// undefined.
bool aesGcmOpenInPlace(const QByteArray& key, const QByteArray& nonce, QByteArray& bytes, qsizetype offset,
                       const QByteArray& associatedData = {});

// AES-256-GCM over bytes that come in pieces (large files): the same output as
// aesGcmSeal / aesGcmOpen of the whole. Each piece gives the bytes for it at once; an
// opened piece must not be used before finish() has checked the tag.
class AesGcmStream {
public:
    // False (and nothing works) when the key or nonce has the wrong size.
    AesGcmStream(bool sealing, const QByteArray& key, const QByteArray& nonce, const QByteArray& associatedData = {});
    ~AesGcmStream();
    AesGcmStream(const AesGcmStream&) = delete;
    AesGcmStream& operator=(const AesGcmStream&) = delete;

    bool isValid() const { return m_context != nullptr; }
    std::optional<QByteArray> update(const QByteArray& piece);
    // Sealing: the tag. Opening: checks `tag`, answering it when it verifies.
    std::optional<QByteArray> finish(const QByteArray& tag = {});

private:
    bool m_sealing;
    void* m_context = nullptr;  // gcry_cipher_hd_t
};

// PBKDF2 with HMAC-SHA256 over the bytes of the password as given.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// HMAC-SHA256 of the message; empty when it fails.
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);

// Equal bytes, compared in a time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace ts::crypto
