#pragma once
// IMAP accounts: the provider presets with their settings, one connected account, and
// the failures of the IMAP client with the texts the user sees.
#include "System/Foundation/Errors.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

enum class IMAPPreset { gmail, icloud, yahoo, fastmail, aol, zoho, other };

template <>
struct ts::EnumTable<IMAPPreset> {
    using E = IMAPPreset;
    // The display text is the provider label of an account ("other" shows its host).
    static constexpr std::array cases{
        EnumCase<E>{E::gmail, "gmail", "Gmail"},      EnumCase<E>{E::icloud, "icloud", "iCloud Mail"},
        EnumCase<E>{E::yahoo, "yahoo", "Yahoo Mail"}, EnumCase<E>{E::fastmail, "fastmail", "Fastmail"},
        EnumCase<E>{E::aol, "aol", "AOL Mail"},       EnumCase<E>{E::zoho, "zoho", "Zoho Mail"},
        EnumCase<E>{E::other, "other", "Other"},
    };
};

// The providers' settings: IMAP server, app-password help page and consumer mail domains.
struct IMAPPresetSettings {
    IMAPPreset preset;
    const char* server;
    const char* appPasswordHelpURL;
    std::array<const char*, 3> domains;  // exact matches; unused slots are null
    const char* domainPrefix;            // a domain beginning with this matches too
};

namespace imap_settings {
inline constexpr std::array presets{
    IMAPPresetSettings{IMAPPreset::gmail,
                       "imap.gmail.com",
                       "https://support.google.com/mail/answer/185833",
                       {"gmail.com", "googlemail.com", nullptr},
                       nullptr},
    IMAPPresetSettings{IMAPPreset::icloud,
                       "imap.mail.me.com",
                       "https://support.apple.com/en-us/102654",
                       {"icloud.com", "me.com", "mac.com"},
                       nullptr},
    IMAPPresetSettings{IMAPPreset::yahoo,
                       "imap.mail.yahoo.com",
                       "https://help.yahoo.com/kb/SLN15241.html",
                       {"ymail.com", "rocketmail.com", nullptr},
                       "yahoo."},
    IMAPPresetSettings{IMAPPreset::fastmail,
                       "imap.fastmail.com",
                       "https://www.fastmail.help/hc/en-us/articles/360058752854",
                       {"fastmail.com", "fastmail.fm", nullptr},
                       nullptr},
    IMAPPresetSettings{IMAPPreset::aol,
                       "imap.aol.com",
                       "https://help.aol.com/articles/Create-and-manage-app-password",
                       {"aol.com", nullptr, nullptr},
                       nullptr},
    IMAPPresetSettings{IMAPPreset::zoho,
                       "imap.zoho.com",
                       "https://www.zoho.com/mail/help/adminconsole/two-factor-authentication.html",
                       {"zoho.com", "zohomail.com", nullptr},
                       nullptr},
};
// A server host ending with this is Gmail's (its messages carry X-GM-MSGID).
inline constexpr const char* gmailMailDomain = "gmail.com";
// Where a Gmail message opens in the browser.
inline constexpr const char* gmailWebHost = "mail.google.com";
// The usual IMAP-over-TLS port.
inline constexpr quint16 defaultPort = 993;
}  // namespace imap_settings

// Every preset, in the order the add-account screen lists them.
std::vector<IMAPPreset> allIMAPPresets();
// The provider's help page on app passwords; none for `other`.
std::optional<QString> appPasswordHelpURL(IMAPPreset preset);
// The provider's IMAP server; none for `other` (the user types it).
std::optional<QString> defaultIMAPServer(IMAPPreset preset);
// The preset an address's domain belongs to.
IMAPPreset guessIMAPPreset(const QString& address);

struct IMAPAccount {
    QString id;  // upper-case UUID text
    QString email;
    IMAPPreset preset = IMAPPreset::other;
    QString host;
    quint16 port = imap_settings::defaultPort;

    // A new account with a fresh id.
    static IMAPAccount make(QString email, IMAPPreset preset, QString host, quint16 port);
    // The label beside the address in the connected-apps list.
    QString providerLabel() const;
    bool operator==(const IMAPAccount&) const = default;
};
TS_JSON_FIELDS(IMAPAccount, id, email, preset, host, port)

class IMAPError : public ts::UserFacingError {
public:
    enum class Kind { connection, server, authentication, timeout };

    static IMAPError connection(const QString& message);
    static IMAPError server(const QString& message);
    static IMAPError authentication();
    static IMAPError timeout();

    Kind kind() const { return m_kind; }
    // The payload of `connection` and `server`; empty otherwise.
    const QString& detail() const { return m_detail; }
    bool operator==(const IMAPError& other) const { return m_kind == other.m_kind && m_detail == other.m_detail; }

private:
    IMAPError(Kind kind, QString detail, QString text);
    Kind m_kind;
    QString m_detail;
};
