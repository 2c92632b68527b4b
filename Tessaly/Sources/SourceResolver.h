#pragma once
// Turns what the user typed for a source into the address a refresh fetches, one rule
// set per kind, and suggests a display name. Pure functions: nothing is stored, any
// thread may call them. The job-board API hosts and the news search host are settings
// (SourceHosts) defaulting to the services' public hosts.
#include "System/Foundation/Errors.h"
#include "Tessaly/Sources/SourceRecords.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace ts {
class Preferences;
}

// The hosts a refresh talks to. Each is "host" or "host:port"; HTTPS always.
struct SourceHosts {
    QString greenhouseAPI = QStringLiteral("boards-api.greenhouse.io");
    QString leverAPI = QStringLiteral("api.lever.co");
    QString leverEUAPI = QStringLiteral("api.eu.lever.co");
    QString ashbyAPI = QStringLiteral("api.ashbyhq.com");
    QString newsSearch = QStringLiteral("news.google.com");

    inline static const QString greenhouseAPIKey = QStringLiteral("source_host_greenhouse_api");
    inline static const QString leverAPIKey = QStringLiteral("source_host_lever_api");
    inline static const QString leverEUAPIKey = QStringLiteral("source_host_lever_eu_api");
    inline static const QString ashbyAPIKey = QStringLiteral("source_host_ashby_api");
    inline static const QString newsSearchKey = QStringLiteral("source_host_news");

    // The stored hosts, each falling back to its public default when unset or blank.
    static SourceHosts from(const ts::Preferences& preferences);
    static SourceHosts standard();  // the standard preferences
};

// The language and region a news search asks for; either may be unknown.
struct NewsLocale {
    std::optional<QString> language;  // such as "de"
    std::optional<QString> region;    // such as "CH"
    static NewsLocale current();      // the system locale
};

// A company's recognised job board.
struct JobBoard {
    enum class Service { greenhouse, lever, ashby };
    Service service = Service::greenhouse;
    QString slug;     // lower case, "^[a-z0-9][a-z0-9._-]{0,80}$"
    bool eu = false;  // Lever only: the link came from an EU host

    static JobBoard greenhouse(QString slug) { return {Service::greenhouse, std::move(slug), false}; }
    static JobBoard lever(QString slug, bool eu) { return {Service::lever, std::move(slug), eu}; }
    static JobBoard ashby(QString slug) { return {Service::ashby, std::move(slug), false}; }

    // The board's public API address; never fails on a valid slug.
    QUrl apiAddress(const SourceHosts& hosts = SourceHosts::standard()) const;
    // The slug split at "-", each part capitalised, joined with spaces ("acme-labs": "Acme Labs").
    QString companyName() const;
    bool operator==(const JobBoard&) const = default;
};

class SourceResolver {
public:
    // The one error of the information sources; its message is what the screens show.
    class ResolveError : public ts::UserFacingError {
    public:
        enum class Case { invalid, empty, insecure };
        static ResolveError invalid(const QString& message) { return ResolveError(Case::invalid, message); }
        static ResolveError empty() {
            return ResolveError(Case::empty, QStringLiteral("Enter an address, name or search."));
        }
        static ResolveError insecure() {
            return ResolveError(Case::insecure, QStringLiteral("Only secure (https) addresses are supported."));
        }
        Case errorCase() const { return m_case; }
        bool operator==(const ResolveError& other) const {
            return m_case == other.m_case && message() == other.message();
        }

    private:
        ResolveError(Case c, const QString& message) : UserFacingError(message), m_case(c) {}
        Case m_case;
    };

    inline static const QString notAWebAddress = QStringLiteral("That doesn't look like a web address.");
    inline static const QString unsupportedLink = QStringLiteral("That kind of link isn't supported.");
    inline static const QString shortcutsUnavailable =
        QStringLiteral("Shortcuts can't run on this computer. Use an app's link (like slack://) or a website instead.");
    static QString careersLinkMessage();

    // The address to fetch for the input; nothing for an app link (checked all the same).
    static std::optional<QUrl> resolve(const QString& input, SourceKind kind,
                                       const SourceHosts& hosts = SourceHosts::standard(),
                                       const NewsLocale& locale = NewsLocale::current());
    // An https address; "webcal://" becomes "https://" when calendar links are accepted,
    // a text without "://" gets "https://" in front.
    static QUrl webAddress(const QString& text, bool acceptCalendar = false);
    // A careers link or a "greenhouse:", "lever:" or "ashby:" prefix with a slug.
    static JobBoard jobBoard(const QString& text, const SourceHosts& hosts = SourceHosts::standard());
    // The text as a slug (slashes and spaces around it dropped, lower-cased), or nothing.
    static std::optional<QString> slug(const QString& text);
    static QUrl newsSearchFeed(const QString& words, const NewsLocale& locale,
                               const SourceHosts& hosts = SourceHosts::standard());
    // The link opening a quick link uses: another app's link as typed, or an https address.
    // "shortcut:Name" is refused (shortcutsUnavailable): nothing on this computer runs it.
    static QUrl appLink(const QString& text);
    // A display name for a source added without one; never fails.
    static QString suggestedName(SourceKind kind, const QString& input,
                                 const SourceHosts& hosts = SourceHosts::standard());
};
