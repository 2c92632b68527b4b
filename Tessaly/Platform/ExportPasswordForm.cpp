/*
 * Checks the two password fields of an export; an empty repetition is invalid yet shows no
 * mismatch line, so the user is not warned before typing it.
 */
#include "Tessaly/Platform/ExportPasswordForm.h"

#include "System/Foundation/Text.h"

const QString ExportPasswordForm::mismatchText = QStringLiteral("Passwords don't match.");

QString ExportPasswordForm::footerText() {
    return QStringLiteral(
               "At least %1 characters. Share it with recipients separately (not in the same email). "
               "Tessaly keeps it in the keyring on this computer only.")
        .arg(minimumLength);
}

bool ExportPasswordForm::isValid(const QString& password, const QString& confirm) {
    // Counts graphemes, not UTF-16 units: an emoji stored as two units counts once toward the six.
    return ts::graphemeCount(password) >= minimumLength && password == confirm;
}

bool ExportPasswordForm::showsMismatch(const QString& password, const QString& confirm) {
    return !confirm.isEmpty() && confirm != password;
}
