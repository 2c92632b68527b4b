#pragma once
// The rules of the export password sheet: at least six user-perceived characters,
// typed the same twice (case-sensitive, nothing trimmed).
#include <QString>

struct ExportPasswordForm {
    static constexpr int minimumLength = 6;

    static const QString mismatchText;
    static QString footerText();

    static bool isValid(const QString& password, const QString& confirm);
    // The mismatch line shows as soon as the repetition differs, never while it is empty.
    static bool showsMismatch(const QString& password, const QString& confirm);
};
