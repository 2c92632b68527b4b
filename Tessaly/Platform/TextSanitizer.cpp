/*
 * Passes free text through two stages in a fixed order, so the fragment list is matched against
 * the cleaner's output and not against the raw input.
 */
#include "Tessaly/Platform/TextSanitizer.h"

#include "System/Foundation/Text.h"

#include <array>

QString sanitizeUserText(const QString& text) {
    QString kept = ts::cleanOutsideTextAsWritten(text);
    static const std::array<QString, 7> fragments{
        QStringLiteral("<script"),        QStringLiteral("</script>"), QStringLiteral("javascript:"),
        QStringLiteral("data:text/html"), QStringLiteral("onclick="),  QStringLiteral("onerror="),
        QStringLiteral("onload="),
    };
    for (const QString& fragment : fragments) kept.remove(fragment, Qt::CaseInsensitive);
    return kept;
}
