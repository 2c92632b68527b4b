/*
 * Finds mail provider settings by preset or by the domain of an address, creates accounts with
 * fresh ids, and builds the IMAP errors with the text shown to the user. The lookups all scan the
 * same constant table, which has no row for the preset other, so callers must be ready for an
 * empty result. Errors are built through the static factories, because the constructor is private.
 */
#include "Tessaly/Connections/IMAPAccount.h"

#include <QUuid>

namespace {

// The pointer refers into the constant table, so it stays valid and nobody owns it; it is null for
// a preset without a row.
const IMAPPresetSettings* presetSettings(IMAPPreset preset) {
    for (const IMAPPresetSettings& s : imap_settings::presets)
        if (s.preset == preset) return &s;
    return nullptr;
}

bool domainMatches(const IMAPPresetSettings& s, const QString& domain) {
    // Unused slots are null and must be skipped before the comparison. Listed domains must match
    // in full, while the prefix "yahoo." also covers yahoo.co.uk.
    for (const char* d : s.domains)
        if (d && domain == QLatin1String(d)) return true;
    return s.domainPrefix && domain.startsWith(QLatin1String(s.domainPrefix));
}

}  // namespace

std::vector<IMAPPreset> allIMAPPresets() { return ts::allCases<IMAPPreset>(); }

std::optional<QString> appPasswordHelpURL(IMAPPreset preset) {
    if (const IMAPPresetSettings* s = presetSettings(preset)) return QString::fromLatin1(s->appPasswordHelpURL);
    return std::nullopt;
}

std::optional<QString> defaultIMAPServer(IMAPPreset preset) {
    if (const IMAPPresetSettings* s = presetSettings(preset)) return QString::fromLatin1(s->server);
    return std::nullopt;
}

IMAPPreset guessIMAPPreset(const QString& address) {
    // Lower-cased because the table is. Text without an at sign is itself taken as the domain, and
    // empty text gives an empty domain, which ends up as other.
    const QStringList pieces = address.toLower().split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString domain = pieces.isEmpty() ? QString() : pieces.last();
    for (const IMAPPresetSettings& s : imap_settings::presets)
        if (domainMatches(s, domain)) return s.preset;
    return IMAPPreset::other;
}

IMAPAccount IMAPAccount::make(QString email, IMAPPreset preset, QString host, quint16 port) {
    return {ts::json::uuidText(QUuid::createUuid()), std::move(email), preset, std::move(host), port};
}

QString IMAPAccount::providerLabel() const { return preset == IMAPPreset::other ? host : ts::displayText(preset); }

// The detail is kept apart from the user's text because equality compares the kind and the detail,
// not the wording.
IMAPError::IMAPError(Kind kind, QString detail, QString text)
    : ts::UserFacingError(std::move(text)), m_kind(kind), m_detail(std::move(detail)) {}

IMAPError IMAPError::connection(const QString& message) {
    return {Kind::connection, message, QStringLiteral("Couldn't reach the mail server (") + message + u")."};
}

IMAPError IMAPError::server(const QString& message) {
    return {Kind::server, message, QStringLiteral("The mail server refused the request: ") + message};
}

IMAPError IMAPError::authentication() {
    return {Kind::authentication,
            {},
            QStringLiteral("The email or app password wasn't accepted. Check you're using an app password, not your "
                           "normal password.")};
}

IMAPError IMAPError::timeout() {
    return {Kind::timeout, {}, QStringLiteral("The mail server took too long to answer.")};
}
