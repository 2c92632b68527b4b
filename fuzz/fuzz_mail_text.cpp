// Mail text decoding on arbitrary bytes: header fields, encoded words, quoted-printable,
// internal dates, character references and the snippets of a body and of a whole message
// (header, blank line, body). Nothing fails; a snippet keeps to its limit.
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
    const qsizetype split = bytes.indexOf("\r\n\r\n");
    const QByteArray header = split < 0 ? bytes : bytes.left(split);
    const QByteArray body = split < 0 ? QByteArray() : bytes.mid(split + 4);
    if (ts::graphemeCount(messageSnippet(header, body, 300)) > 300) std::abort();
    (void)ts::decodeHTMLEntities(text);
    (void)splitMailbox(text);
    return 0;
}
