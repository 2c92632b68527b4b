/*
 * Fixes the what() text once, when the error is built: its UTF-8 bytes live in the error object,
 * so the pointer what() returns stays valid with it.
 */
#include "Tessaly/AI/CorvaneRequestSpec.h"

CorvaneAIRequestError::CorvaneAIRequestError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {
    switch (m_kind) {
    case Kind::providerError: m_utf8 = m_message.toUtf8(); break;
    case Kind::invalidURL: m_utf8 = QByteArrayLiteral("invalid request URL"); break;
    case Kind::unreadable: m_utf8 = QByteArrayLiteral("unreadable reply"); break;
    case Kind::missingAccountID:
        m_utf8 = QByteArrayLiteral("Cloudflare needs your account ID: save the key as ACCOUNT_ID:API_TOKEN.");
        break;
    }
}
