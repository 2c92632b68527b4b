// Mail text decoding on arbitrary bytes: header fields, encoded words, quoted-printable,
// internal dates and the body snippet. Nothing fails; the snippet keeps to its limit.
#include "System/Foundation/Text.h"
#include "Tessaly/Connections/MailText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    for (const QString& value : parseHeaderFields(bytes)) (void)decodeEncodedWords(value);
    (void)decodeEncodedWords(text);
    if (decodeQuotedPrintable(text).size() > text.toUtf8().size()) std::abort();
    if (const std::optional<QDateTime> date = parseInternalDate(text); date && !date->isValid()) std::abort();
    if (ts::graphemeCount(bodySnippet(bytes, 300)) > 300) std::abort();
    (void)splitMailbox(text);
    return 0;
}
