#include "Tessaly/Secretary/InlineMarkdown.h"

namespace secretary {

namespace {

QString escaped(QStringView text) { return text.toString().toHtmlEscaped(); }

// The position of `marker` closing a span that starts at `from`, or -1. The span may not
// be empty or start or end with a blank.
qsizetype closing(const QString& text, qsizetype from, QStringView marker) {
    if (from >= text.size() || text[from].isSpace()) return -1;
    for (qsizetype i = from + 1; i + marker.size() <= text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
            continue;
        }
        if (QStringView(text).mid(i, marker.size()) == marker && !text[i - 1].isSpace()) return i;
    }
    return -1;
}

QString render(const QString& text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size() && QStringLiteral("\\`*_[]()#+-.!").contains(text[i + 1])) {
            out += escaped(QStringView(text).mid(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == u'`') {
            const qsizetype end = text.indexOf(u'`', i + 1);
            if (end > i + 1) {
                out += QStringLiteral("<code>") + escaped(QStringView(text).mid(i + 1, end - i - 1)) +
                       QStringLiteral("</code>");
                i = end + 1;
                continue;
            }
        }
        if (c == u'*' || c == u'_') {
            const bool strong = i + 1 < text.size() && text[i + 1] == c;
            const QString marker = strong ? QString(2, c) : QString(c);
            // "_" opens only at the start of a word.
            const bool wordStart = c == u'*' || i == 0 || !text[i - 1].isLetterOrNumber();
            const qsizetype end = wordStart ? closing(text, i + marker.size(), marker) : -1;
            if (end > 0) {
                const QString inner = render(text.mid(i + marker.size(), end - i - marker.size()));
                out += strong ? QStringLiteral("<b>") + inner + QStringLiteral("</b>")
                              : QStringLiteral("<i>") + inner + QStringLiteral("</i>");
                i = end + marker.size();
                continue;
            }
        }
        if (c == u'[') {
            const qsizetype close = text.indexOf(QStringLiteral("]("), i + 1);
            const qsizetype paren = close < 0 ? -1 : text.indexOf(u')', close + 2);
            const qsizetype lineEnd = text.indexOf(u'\n', i);
            if (close > i + 1 && paren > close + 2 && (lineEnd < 0 || paren < lineEnd)) {
                const QString target = text.mid(close + 2, paren - close - 2).trimmed();
                const QUrl url(target, QUrl::StrictMode);
                if (url.isValid() && !target.contains(u' ')) {
                    out += QStringLiteral("<a href=\"") + escaped(QString::fromUtf8(url.toEncoded())) +
                           QStringLiteral("\">") + render(text.mid(i + 1, close - i - 1)) + QStringLiteral("</a>");
                    i = paren + 1;
                    continue;
                }
            }
        }
        out += escaped(QStringView(text).mid(i, 1));
        ++i;
    }
    return out;
}

}  // namespace

QString inlineMarkdownHtml(const QString& text) {
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + render(text) + QStringLiteral("</span>");
}

bool isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

}  // namespace secretary
