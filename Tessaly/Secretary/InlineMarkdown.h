#pragma once
// Text with inline Markdown (emphasis, strong, code spans and links) as rich text for a
// label: every other character is escaped, block syntax (headings, list markers) stays
// literal and white space and line breaks are kept. Links from such text open only when
// they are http, https or mailto.
#include <QString>
#include <QUrl>

namespace secretary {

QString inlineMarkdownHtml(const QString& text);
bool isOpenableLink(const QUrl& url);

}  // namespace secretary
