// IMAP server answers on arbitrary bytes: literal announcements, SEARCH and FETCH
// responses. Every message keeps to its account and the snippet limit.
#include "Tessaly/Connections/IMAPResponse.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)imapLiteralLength(bytes);
    for (qint64 uid : parseSearchUIDs(bytes))
        if (uid < 0) std::abort();
    static const IMAPAccount account{"FUZZ", "me@example.test", IMAPPreset::gmail, "imap.gmail.com", 993};
    for (const EmailMessage& m : parseFetchResponse(bytes, account)) {
        if (!m.id.startsWith(QLatin1String("FUZZ#")) || m.accountID != account.id) std::abort();
        if (m.snippet.size() > 2 * 300 || !m.date.isValid()) std::abort();
    }
    return 0;
}
