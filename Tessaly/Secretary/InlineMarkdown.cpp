#include "Tessaly/Secretary/InlineMarkdown.h"

#include <array>
#include <vector>

namespace secretary {

namespace {

QString escaped(QStringView text) { return text.toString().toHtmlEscaped(); }

// One reading of a text. Every search is answered from tables built once per text, so
// a text is read in time proportional to its length however its markers are arranged
// (200,000 "[" without "](" used to take seconds).
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) {}

    QString render() {
        const QString& text = m_text;
        QString out;
        out.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < text.size() && QStringLiteral("\\`*_[]()#+-.!").contains(text[i + 1])) {
                out += escaped(QStringView(text).mid(i + 1, 1));
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype end = nextOf(m_nextBacktick, u'`', i + 1);
                if (end > i + 1) {
                    out += QStringLiteral("<code>") + escaped(QStringView(text).mid(i + 1, end - i - 1)) +
                           QStringLiteral("</code>");
                    i = end + 1;
                    continue;
                }
            }
            if (c == u'*' || c == u'_') {
                const bool strong = i + 1 < text.size() && text[i + 1] == c;
                const qsizetype width = strong ? 2 : 1;
                // "_" opens only at the start of a word.
                const bool wordStart = c == u'*' || i == 0 || !text[i - 1].isLetterOrNumber();
                const qsizetype end = wordStart ? closing(i + width, c, strong) : -1;
                if (end > 0) {
                    const QString inner = Reader(text.mid(i + width, end - i - width)).render();
                    out += strong ? QStringLiteral("<b>") + inner + QStringLiteral("</b>")
                                  : QStringLiteral("<i>") + inner + QStringLiteral("</i>");
                    i = end + width;
                    continue;
                }
            }
            if (c == u'[') {
                const qsizetype close = nextLinkMiddle(i + 1);
                const qsizetype paren = close < 0 ? -1 : nextOf(m_nextParen, u')', close + 2);
                const qsizetype lineEnd = nextOf(m_nextNewline, u'\n', i);
                if (close > i + 1 && paren > close + 2 && (lineEnd < 0 || paren < lineEnd)) {
                    const QString target = text.mid(close + 2, paren - close - 2).trimmed();
                    const QUrl url(target, QUrl::StrictMode);
                    if (url.isValid() && !target.contains(u' ')) {
                        out += QStringLiteral("<a href=\"") + escaped(QString::fromUtf8(url.toEncoded())) +
                               QStringLiteral("\">") + Reader(text.mid(i + 1, close - i - 1)).render() +
                               QStringLiteral("</a>");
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

private:
    // The first position at or after `from` holding `c`, or -1; the table of next
    // positions is built on first use.
    qsizetype nextOf(std::vector<qsizetype>& table, QChar c, qsizetype from) {
        if (table.empty()) {
            table.resize(std::size_t(m_text.size()) + 1, -1);
            for (qsizetype k = m_text.size() - 1; k >= 0; --k)
                table[std::size_t(k)] = m_text[k] == c ? k : table[std::size_t(k) + 1];
        }
        return from < 0 || from > m_text.size() ? -1 : table[std::size_t(from)];
    }

    // The first "](" at or after `from`, or -1.
    qsizetype nextLinkMiddle(qsizetype from) {
        if (m_nextLinkMiddle.empty()) {
            m_nextLinkMiddle.resize(std::size_t(m_text.size()) + 1, -1);
            for (qsizetype k = m_text.size() - 2; k >= 0; --k)
                m_nextLinkMiddle[std::size_t(k)] =
                    m_text[k] == u']' && m_text[k + 1] == u'(' ? k : m_nextLinkMiddle[std::size_t(k) + 1];
        }
        return from > m_text.size() ? -1 : m_nextLinkMiddle[std::size_t(from)];
    }

    // The position of the marker (`c` once, or twice when strong) closing a span that
    // starts at `from`, or -1. The span may not be empty or start or end with a blank; a
    // backslash skips the character after it, counted from the character after `from`.
    qsizetype closing(qsizetype from, QChar c, bool strong) {
        const QString& text = m_text;
        if (from >= text.size() || text[from].isSpace()) return -1;
        // The backslashes the search starts with; the character after them is skipped
        // when they are odd in number. From the next character on, the search skips what
        // a search from the start of the text skips.
        qsizetype k = from + 1;
        while (k < text.size() && text[k] == u'\\') ++k;
        if ((k - from - 1) % 2 == 0 && isCloser(k, c, strong)) return k;
        std::vector<qsizetype>& next = m_nextCloser[(c == u'*' ? 0 : 2) + (strong ? 1 : 0)];
        if (next.empty()) {
            if (m_skipped.empty()) {
                m_skipped.assign(std::size_t(text.size()) + 1, false);
                for (qsizetype i = 0; i < text.size(); ++i)
                    if (!m_skipped[std::size_t(i)] && text[i] == u'\\') m_skipped[std::size_t(i) + 1] = true;
            }
            next.assign(std::size_t(text.size()) + 1, -1);
            for (qsizetype i = text.size() - 1; i >= 1; --i)
                next[std::size_t(i)] =
                    !m_skipped[std::size_t(i)] && isCloser(i, c, strong) ? i : next[std::size_t(i) + 1];
        }
        return k + 1 > text.size() ? -1 : next[std::size_t(k + 1)];
    }

    bool isCloser(qsizetype i, QChar c, bool strong) const {
        const QString& text = m_text;
        return i >= 1 && i + (strong ? 2 : 1) <= text.size() && text[i] == c && (!strong || text[i + 1] == c) &&
               !text[i - 1].isSpace();
    }

    const QString& m_text;
    std::vector<qsizetype> m_nextBacktick, m_nextParen, m_nextNewline, m_nextLinkMiddle;
    std::vector<bool> m_skipped;                         // skipped by a search from the start: after a backslash
    std::array<std::vector<qsizetype>, 4> m_nextCloser;  // "*", "**", "_", "__"
};

}  // namespace

QString inlineMarkdownHtml(const QString& text) {
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + Reader(text).render() + QStringLiteral("</span>");
}

bool isOpenableLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

}  // namespace secretary
