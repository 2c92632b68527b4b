/*
 * Words a counted sentence: a translation equal to the filled-in plural source counts as missing,
 * and for a count of 1 the singular source then replaces it.
 */
#include "System/Foundation/CountText.h"

#include <QCoreApplication>

namespace ts {

QString countText(const char* context, const char* singular, const char* plural, int n) {
    const QString translated = QCoreApplication::translate(context, plural, nullptr, n);
    const QString untranslated = QString::fromUtf8(plural).replace(QStringLiteral("%n"), QString::number(n));
    if (translated != untranslated || n != 1) return translated;
    return QString::fromUtf8(singular).replace(QStringLiteral("%n"), QString::number(n));
}

}  // namespace ts
