/*
 * Checks the text typed for a source and builds the address to fetch from it, or throws a
 * ResolveError whose message can be shown. resolve picks the rule for the kind; webAddress is the
 * shared base that the feed, page, calendar, careers link and scheme-less app link rules end in.
 * Job boards take two steps: the text is first reduced to a service and a slug, and the API
 * address is then built from those and the configured hosts. suggestedName reuses the same rules
 * but falls back to the input where they throw.
 */
#include "Tessaly/Sources/SourceResolver.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The hosts users paste careers links from.
const QStringList greenhouseBoardHosts{QStringLiteral("boards.greenhouse.io"),
                                       QStringLiteral("job-boards.greenhouse.io"),
                                       QStringLiteral("job-boards.eu.greenhouse.io")};
// jobBoard tells the EU host by the ".eu." in its name, so an EU host added here needs that part
// too.
const QStringList leverJobHosts{QStringLiteral("jobs.lever.co"), QStringLiteral("jobs.eu.lever.co")};
const QString ashbyJobHost = QStringLiteral("jobs.ashbyhq.com");

QString trimmedInput(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) throw SourceResolver::ResolveError::empty();
    return t;
}

// The host part of a "host" or "host:port" setting, lower-cased.
QString hostOfSetting(const QString& setting) {
    // The scheme is added so that QUrl can split off a port: "localhost:8443" gives "localhost".
    // The port thus plays no part in recognising a host.
    const QUrl url(QStringLiteral("https://") + setting);
    return url.host().toLower();
}

// A recognised API host: the service's public one or the configured one.
bool isAPIHost(const QString& host, const QString& publicHost, const QString& configured) {
    return host == publicHost || (!configured.isEmpty() && host == hostOfSetting(configured));
}

// First letter of each word upper case, the rest lower case; words are runs of letters
// and digits.
QString capitalized(const QString& text) {
    // Digits count as part of a word and other characters end it: "3com" stays "3com", and
    // "foo_bar" becomes "Foo_Bar".
    QString out;
    out.reserve(text.size());
    bool inWord = false;
    for (const QChar c : text) {
        out += inWord ? c.toLower() : c.toUpper();
        inWord = c.isLetterOrNumber();
    }
    return out;
}

// Encodes reserved characters too, so an "&" or "=" in the search words cannot start a new query
// parameter: "c++ & qt" becomes "c%2B%2B%20%26%20qt".
QString encodedQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

// ---- job boards ------------------------------------------------------------------------

QUrl JobBoard::apiAddress(const SourceHosts& hosts) const {
    // The slug goes into the path unescaped, which works because the characters slug() admits need
    // no percent-encoding. Admitting others there would call for encoding here.
    QString address;
    switch (service) {
    case Service::greenhouse:
        address = QStringLiteral("https://%1/v1/boards/%2/jobs?content=true").arg(hosts.greenhouseAPI, slug);
        break;
    case Service::lever:
        address =
            QStringLiteral("https://%1/v0/postings/%2?mode=json").arg(eu ? hosts.leverEUAPI : hosts.leverAPI, slug);
        break;
    case Service::ashby:
        address = QStringLiteral("https://%1/posting-api/job-board/%2").arg(hosts.ashbyAPI, slug);
        break;
    }
    return QUrl(address);
}

QString JobBoard::companyName() const {
    QStringList parts;
    // Empty parts are skipped, so "acme--labs" also gives "Acme Labs". A dot starts a new word but
    // stays: "acme.io" gives "Acme.Io".
    for (const QString& part : slug.split(u'-', Qt::SkipEmptyParts)) parts << capitalized(part);
    return parts.join(u' ');
}

// ---- resolver ---------------------------------------------------------------------------

QString SourceResolver::careersLinkMessage() {
    return QStringLiteral("Use a Greenhouse, Lever or Ashby careers link, e.g. ") + greenhouseBoardHosts.first() +
           QStringLiteral("/company.");
}

std::optional<QUrl> SourceResolver::resolve(const QString& input, SourceKind kind, const SourceHosts& hosts,
                                            const NewsLocale& locale) {
    switch (kind) {
    case SourceKind::feed:
    case SourceKind::webPage: return webAddress(input, false);
    case SourceKind::calendar: return webAddress(input, true);
    // The hosts serve twice: to recognise an API link, then to build the address. A public careers
    // link is therefore fetched from the configured API host.
    case SourceKind::jobBoard: return jobBoard(input, hosts).apiAddress(hosts);
    case SourceKind::news: return newsSearchFeed(input, locale, hosts);
    // Called only so that a bad link throws; there is no address to fetch.
    case SourceKind::appLink: appLink(input); return std::nullopt;
    }
    return std::nullopt;
}

QUrl SourceResolver::webAddress(const QString& text, bool acceptCalendar) {
    QString t = trimmedInput(text);
    if (acceptCalendar && t.startsWith(QStringLiteral("webcal://"), Qt::CaseInsensitive))
        t = QStringLiteral("https://") + t.mid(9);
    if (!t.contains(QStringLiteral("://"))) t.prepend(QStringLiteral("https://"));
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty() || !url.host().contains(u'.'))
        throw ResolveError::invalid(notAWebAddress);
    if (url.scheme().toLower() != u"https") throw ResolveError::insecure();
    return url;
}

std::optional<QString> SourceResolver::slug(const QString& text) {
    // One leading letter or digit plus up to 80 more characters, so 81 at most. " /Acme-Labs/ "
    // gives "acme-labs"; "acme/jobs" gives nothing because of the inner slash, and "-acme" because
    // of its first character.
    static const QRegularExpression pattern(QStringLiteral(R"(\A[a-z0-9][a-z0-9._-]{0,80}\z)"));
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto edge = [](QChar c) { return c == u'/' || c.isSpace(); };
    while (from < to && edge(text[from])) ++from;
    while (to > from && edge(text[to - 1])) --to;
    const QString candidate = text.mid(from, to - from).toLower();
    if (!pattern.match(candidate).hasMatch()) return std::nullopt;
    return candidate;
}

JobBoard SourceResolver::jobBoard(const QString& text, const SourceHosts& hosts) {
    const QString t = trimmedInput(text);
    struct Prefix {
        QString text;
        JobBoard::Service service;
    };
    const Prefix prefixes[] = {{QStringLiteral("greenhouse:"), JobBoard::Service::greenhouse},
                               {QStringLiteral("lever:"), JobBoard::Service::lever},
                               {QStringLiteral("ashby:"), JobBoard::Service::ashby}};
    for (const Prefix& prefix : prefixes) {
        if (!t.startsWith(prefix.text, Qt::CaseInsensitive)) continue;
        if (const auto s = slug(t.mid(prefix.text.size()))) return JobBoard{prefix.service, *s, false};
    }

    const QUrl url = webAddress(t, false);
    const QString host = url.host().toLower();
    // Empty parts are dropped, so doubled or trailing slashes do not shift the positions used
    // below.
    const QStringList parts = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    // A missing part gives nothing instead of reading past the end; a bare careers host thus
    // leaves board unset and gets the careers link message.
    const auto part = [&](qsizetype i) { return i < parts.size() ? slug(parts[i]) : std::nullopt; };
    std::optional<JobBoard> board;
    if (greenhouseBoardHosts.contains(host)) {
        // The company is the first part and the rest is ignored, so a link to a single job, such
        // as /acme/jobs/123, works as well.
        if (const auto s = part(0)) board = JobBoard::greenhouse(*s);
    } else if (isAPIHost(host, SourceHosts().greenhouseAPI, hosts.greenhouseAPI)) {
        if (parts.size() >= 3 && parts[0] == u"v1" && parts[1] == u"boards")
            if (const auto s = part(2)) board = JobBoard::greenhouse(*s);
    } else if (leverJobHosts.contains(host)) {
        if (const auto s = part(0)) board = JobBoard::lever(*s, host.contains(QStringLiteral(".eu.")));
    } else if (isAPIHost(host, SourceHosts().leverAPI, hosts.leverAPI) ||
               isAPIHost(host, SourceHosts().leverEUAPI, hosts.leverEUAPI)) {
        // A configured EU host need not have ".eu." in its name, so it is also compared with the
        // setting.
        const bool eu =
            host.contains(QStringLiteral(".eu.")) || isAPIHost(host, SourceHosts().leverEUAPI, hosts.leverEUAPI);
        if (parts.size() >= 3 && parts[1] == u"postings")
            if (const auto s = part(2)) board = JobBoard::lever(*s, eu);
    } else if (host == ashbyJobHost) {
        if (const auto s = part(0)) board = JobBoard::ashby(*s);
    } else if (isAPIHost(host, SourceHosts().ashbyAPI, hosts.ashbyAPI)) {
        if (parts.size() >= 3 && parts[0] == u"posting-api")
            if (const auto s = part(2)) board = JobBoard::ashby(*s);
    }
    if (!board) throw ResolveError::invalid(careersLinkMessage());
    return *board;
}

QUrl SourceResolver::newsSearchFeed(const QString& words, const NewsLocale& locale, const SourceHosts& hosts) {
    const QString q = trimmedInput(words);
    // Unset and empty are treated alike, and language and region fall back separately: "de"
    // without a region asks for de-US. With "de" and "CH" the query carries hl=de-CH, gl=CH and
    // ceid=CH%3Ade.
    const QString language = locale.language.value_or(QString()).isEmpty() ? QStringLiteral("en") : *locale.language;
    const QString country = locale.region.value_or(QString()).isEmpty() ? QStringLiteral("US") : *locale.region;
    const QString address =
        QStringLiteral("https://") + hosts.newsSearch + QStringLiteral("/rss/search?q=") + encodedQueryValue(q) +
        QStringLiteral("&hl=") + encodedQueryValue(language + u'-' + country) + QStringLiteral("&gl=") +
        encodedQueryValue(country) + QStringLiteral("&ceid=") + encodedQueryValue(country + u':' + language);
    // The text is already percent-encoded, so it is parsed as encoded.
    return QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
}

QUrl SourceResolver::appLink(const QString& text) {
    const QString t = trimmedInput(text);
    static const QString shortcutPrefix = QStringLiteral("shortcut:");
    // Has to precede the URL parse, which would read "shortcut" as an ordinary scheme and return
    // the link.
    if (t.startsWith(shortcutPrefix, Qt::CaseInsensitive)) throw ResolveError::invalid(shortcutsUnavailable);
    const QUrl url(t, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty()) {
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http") throw ResolveError::insecure();
        if (scheme == u"javascript" || scheme == u"file" || scheme == u"data")
            throw ResolveError::invalid(unsupportedLink);
        return url;
    }
    return webAddress(t, false);
}

QString SourceResolver::suggestedName(SourceKind kind, const QString& input, const SourceHosts& hosts) {
    switch (kind) {
    case SourceKind::appLink: {
        const QUrl url(input, QUrl::TolerantMode);
        if (url.isValid() && !url.host().isEmpty()) return url.host();
        if (url.isValid() && !url.scheme().isEmpty()) return capitalized(url.scheme());
        return input;
    }
    case SourceKind::news: return QStringLiteral("News: ") + input.trimmed();
    case SourceKind::jobBoard: try { return jobBoard(input, hosts).companyName();
        } catch (const ResolveError&) {
            return input;
        }
    case SourceKind::feed:
    case SourceKind::calendar:
    case SourceKind::webPage: try { return webAddress(input, true).host().remove(QStringLiteral("www."));
        } catch (const ResolveError&) {
            return input;
        }
    }
    return input;
}
