// Sign-in and mail service answers on arbitrary bytes: token answers, one Gmail message,
// Gmail and Graph lists (an answer that does not read throws). Errors are the connections
// layer's own; messages keep to the snippet limit.
#include "System/Foundation/Text.h"
#include "Tessaly/Connections/MailAPIClient.h"
#include "Tessaly/Connections/OAuthAuthenticator.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1797400000, Qt::UTC);
    try {
        const OAuthToken token = parseTokenResponse(bytes, QStringLiteral("old"), now);
        if (!token.expiresAt.isValid() || !token.refreshToken) std::abort();
    } catch (const ConnectionError&) {}
    try {
        const EmailMessage message = parseGmailMessage(bytes);
        if (ts::graphemeCount(message.snippet) > 300 || !message.date.isValid()) std::abort();
    } catch (const ConnectionError&) {}
    try {
        (void)gmailMessageIDs(bytes);
    } catch (const ConnectionError&) {}
    try {
        for (const EmailMessage& message : graphMessages(bytes))
            if (ts::graphemeCount(message.snippet) > 300 || !message.date.isValid()) std::abort();
    } catch (const ConnectionError&) {}
    (void)decodeStoredToken(QString::fromUtf8(bytes));
    return 0;
}
