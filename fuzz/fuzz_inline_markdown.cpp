// The inline Markdown reader on arbitrary text (AI replies, mail). Whatever comes in,
// the label gets only the reader's own tags: every other "<" is escaped, and a link's
// target never breaks out of its quoted attribute.
#include "Tessaly/Secretary/InlineMarkdown.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString html = secretary::inlineMarkdownHtml(text);
    static const QRegularExpression ownTags(
        QStringLiteral("<span style=\"white-space: pre-wrap\">|</span>|</?(b|i|code)>|<a href=\"[^\"<>]*\">|</a>"));
    html.remove(ownTags);
    if (html.contains(u'<') || html.contains(u'>')) std::abort();
    return 0;
}
