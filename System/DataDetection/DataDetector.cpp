#include "DataDetector.h"

#include <QRegularExpression>
#include <algorithm>

namespace ts {
namespace {

// Punctuation that ends a sentence rather than a link.
QStringView trimLinkEnd(QStringView link) {
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
    while (!link.isEmpty() && trailing.contains(link.back())) {
        // A closing parenthesis that closes one inside the link stays.
        if (link.back() == u')' && link.count(u'(') >= link.count(u')')) break;
        link.chop(1);
    }
    return link;
}

void addLinks(const QString& text, QList<DetectedData>& out) {
    static const QRegularExpression withScheme(QStringLiteral(R"((?<![\w@])(?:https?|ftp)://[^\s<>"]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(
        QStringLiteral(R"((?<![\w.%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}(?![\w-]))"));
    static const QRegularExpression www(
        QStringLiteral(R"((?<![\w@./-])www\.[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+[^\s<>"]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // Bare domains: only endings that are plainly top-level domains, so "file.txt" or "e.g" are no links.
    static const QRegularExpression domain(
        QStringLiteral(R"((?<![\w@./-])(?:[A-Za-z0-9-]+\.)+(?:com|org|net|edu|gov|io|co|uk|de|fr|nl|eu|app|dev|info|)"
                       R"(biz|us|ca|au|me|ai|ch|at|se|no|es|it|jp)(?![\w-])(?:/[^\s<>"]*)?)"),
        QRegularExpression::CaseInsensitiveOption);

    auto add = [&](const QRegularExpression& pattern, const QString& prefix) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QStringView link = trimLinkEnd(m.capturedView(0));
            if (link.isEmpty()) continue;
            const QUrl url(prefix + link.toString(), QUrl::TolerantMode);
            if (!url.isValid()) continue;
            out.append({DetectedData::Kind::link, m.capturedStart(0), link.size(), url, {}});
        }
    };
    add(withScheme, {});
    add(email, QStringLiteral("mailto:"));
    add(www, QStringLiteral("http://"));
    add(domain, QStringLiteral("http://"));
}

bool isPhoneNumber(QStringView candidate) {
    static const QRegularExpression date(
        QStringLiteral(R"(^(?:\d{4}[-./]\d{1,2}[-./]\d{1,2}|\d{1,2}[-./]\d{1,2}[-./]\d{2,4})$)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^\d+[.,]\d{1,2}$)"));
    const qsizetype digits = std::count_if(candidate.begin(), candidate.end(), [](QChar c) { return c.isDigit(); });
    if (digits < 7 || digits > 15) return false;
    if (candidate.count(u'(') != candidate.count(u')')) return false;
    const QString s = candidate.toString();
    return !date.match(s).hasMatch() && !decimal.match(s).hasMatch();
}

void addPhoneNumbers(const QString& text, QList<DetectedData>& out) {
    static const QRegularExpression candidate(
        QStringLiteral(R"((?<![\w.+/-])\+?\(?\d[\d ().-]{5,22}\d(?![\w/-]|[.,]\d))"));
    for (auto it = candidate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!isPhoneNumber(m.capturedView(0))) continue;
        out.append({DetectedData::Kind::phoneNumber, m.capturedStart(0), m.capturedLength(0), {}, m.captured(0)});
    }
}

}  // namespace

QList<DetectedData> detectData(const QString& text) {
    QList<DetectedData> found;
    addLinks(text, found);
    addPhoneNumbers(text, found);
    // Text order; of overlapping matches the earlier (then the longer) one stays.
    std::stable_sort(found.begin(), found.end(), [](const DetectedData& a, const DetectedData& b) {
        return a.position != b.position ? a.position < b.position : a.length > b.length;
    });
    QList<DetectedData> out;
    qsizetype end = 0;
    for (const DetectedData& d : std::as_const(found)) {
        if (d.position < end) continue;
        out.append(d);
        end = d.position + d.length;
    }
    return out;
}

}  // namespace ts
