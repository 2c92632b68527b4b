#include "Tessaly/Platform/TextSanitizer.h"

#include <unicode/uchar.h>

#include <array>

QString sanitizeUserText(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        bool keep;
        if (c == 0x09 || c == 0x0A || c == 0x0D)
            keep = true;
        else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
            keep = false;
        else if (c > 0x1F)
            keep = true;
        else
            keep = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
        if (keep) kept.append(QString::fromUcs4(&c, 1));
    }

    static const std::array<QString, 7> fragments{
        QStringLiteral("<script"),        QStringLiteral("</script>"), QStringLiteral("javascript:"),
        QStringLiteral("data:text/html"), QStringLiteral("onclick="),  QStringLiteral("onerror="),
        QStringLiteral("onload="),
    };
    for (const QString& fragment : fragments) kept.remove(fragment, Qt::CaseInsensitive);
    return kept;
}
