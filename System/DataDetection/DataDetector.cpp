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

// A number written the way phone numbers are, not any run of digits (an order, a receipt,
// a customer or VAT number): with a "+"; or with a leading 0 (trunk prefix) or an area code
// in parentheses; or in three or more groups ending in one of at least three digits, ten
// digits in all ("555-010-9999"); or, unbroken, 10 or 11 digits after a 0 or 11 after a 1.
bool isPhoneNumber(QStringView candidate) {
    static const QRegularExpression date(
        QStringLiteral(R"(^(?:\d{4}[-./]\d{1,2}[-./]\d{1,2}|\d{1,2}[-./]\d{1,2}[-./]\d{2,4})$)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^\d+[.,]\d{1,2}$)"));
    static const QRegularExpression separators(QStringLiteral(R"([\s().-]+)"));
    const qsizetype digits = std::count_if(candidate.begin(), candidate.end(), [](QChar c) { return c.isDigit(); });
    if (digits < 7 || digits > 15) return false;
    if (candidate.count(u'(') != candidate.count(u')')) return false;
    const QString s = candidate.toString();
    if (date.match(s).hasMatch() || decimal.match(s).hasMatch()) return false;
    if (s.startsWith(u'+')) return digits >= 8;
    const QStringList groups = s.split(separators, Qt::SkipEmptyParts);
    if (groups.size() == 1)
        return (s.startsWith(u'0') && (digits == 10 || digits == 11)) || (s.startsWith(u'1') && digits == 11);
    if (s.startsWith(u'0') || s.startsWith(u'(')) return digits >= 9;
    return groups.size() >= 3 && groups.last().size() >= 3 && digits >= 10;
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
