#pragma once
// The maker's web site: a setting ("corvane.websiteURL") that the about page, the PDF
// application card and the hand-off menu open. Only a secure web address is used; any
// other stored value gives the default.
#include <QUrl>

namespace ts {
class Preferences;
}

namespace corvane {

inline const QString websiteKey = QStringLiteral("corvane.websiteURL");
inline const QString defaultWebsite = QStringLiteral("https://corvane.com");

QUrl websiteURL(ts::Preferences& preferences);
QUrl websiteURL();  // the standard preferences

}  // namespace corvane
