// What users type becomes each kind's fetch address, or the message that says why not.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Sources/SourceResolver.h"
#include "tests/Support/TestSupport.h"

#include <QDir>

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Error = SourceResolver::ResolveError;

// The address, or "error: " and the message.
QString outcome(SourceKind kind, const QString& input, const SourceHosts& hosts = {}) {
    // Only ResolveError becomes text. Any other exception leaves this function, and GoogleTest
    // reports it as a failure of the calling test.
    try {
        // The locale is fixed here, so a row gives the same result whatever region the machine is
        // set to. It matters only for news searches; the other kinds are told apart by kind and
        // hosts.
        const std::optional<QUrl> url = SourceResolver::resolve(input, kind, hosts, NewsLocale{"en", "US"});
        // The fully encoded form is compared, so a change in percent-encoding shows up as a
        // difference. An empty optional is kept apart from an error: a custom app scheme gives "no
        // address", while a javascript link throws.
        return url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("no address");
    } catch (const Error& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// These carry the "error: " prefix that outcome() adds, so a row pins the exact wording of the
// message and not just the fact that resolving failed.
const QString careers = "error: Use a Greenhouse, Lever or Ashby careers link, e.g. boards.greenhouse.io/company.";
const QString insecure = "error: Only secure (https) addresses are supported.";
const QString notWeb = "error: That doesn't look like a web address.";
const QString empty = "error: Enter an address, name or search.";
const QString unsupported = "error: That kind of link isn't supported.";

}  // namespace

// The web rows fix how an address is cleaned up. Outer white space goes, a missing scheme becomes
// https, and plain http is refused rather than upgraded. A webcal scheme, in upper or lower case,
// is swapped for https for calendars but refused for feeds. Letter case in the path survives,
// because servers may tell Games.ics from games.ics.
TEST(SourceResolverTest, InputsResolveByKind) {
    // One "a" and 80 "b" make 81 characters, the longest board name accepted below. The row that
    // appends "c" has 82 and is refused.
    const QString slug81 = "a" + QString(80, u'b');
    struct Case {
        SourceKind kind;
        QString input;
        QString expected;
    };
    // Board names end up in lower case, so AcmeLabs is fetched as acmelabs. A bad name after a
    // prefix such as "ashby:" gives the web address message, but a link without a usable name
    // gives the careers message. An EU Lever link keeps its own API host, while an EU Greenhouse
    // link goes to the same host as the others. In a pasted Lever API link the segment before
    // "postings" may be anything (v9 or x) and comes out as v0, but it has to be there.
    const Case cases[] = {
        // web addresses
        {SourceKind::feed, "  example.com/feed.xml \n", "https://example.com/feed.xml"},
        {SourceKind::feed, "http://example.com/rss", insecure},
        {SourceKind::feed, "webcal://example.com/cal.ics", insecure},
        {SourceKind::calendar, "WebCal://example.com/Team/Games.ics", "https://example.com/Team/Games.ics"},
        {SourceKind::calendar, "https://example.com/c.ics", "https://example.com/c.ics"},
        {SourceKind::webPage, "https://intranet/page", notWeb},
        {SourceKind::webPage, "https://exa mple.com", notWeb},
        {SourceKind::feed, " \n\t", empty},
        // job boards: prefixes
        {SourceKind::jobBoard, "lever:AcmeLabs", "https://api.lever.co/v0/postings/acmelabs?mode=json"},
        {SourceKind::jobBoard, "Greenhouse: /acme/ ",
         "https://boards-api.greenhouse.io/v1/boards/acme/jobs?content=true"},
        {SourceKind::jobBoard, "ashby:" + slug81, "https://api.ashbyhq.com/posting-api/job-board/" + slug81},
        {SourceKind::jobBoard, "ashby:" + slug81 + "c", notWeb},
        {SourceKind::jobBoard, "ashby:-acme", notWeb},
        // job boards: links
        {SourceKind::jobBoard, "https://jobs.eu.lever.co/acme/123",
         "https://api.eu.lever.co/v0/postings/acme?mode=json"},
        {SourceKind::jobBoard, "jobs.lever.co/acme", "https://api.lever.co/v0/postings/acme?mode=json"},
        {SourceKind::jobBoard, "https://job-boards.greenhouse.io/Acme-Labs/jobs/1",
         "https://boards-api.greenhouse.io/v1/boards/acme-labs/jobs?content=true"},
        {SourceKind::jobBoard, "https://job-boards.eu.greenhouse.io/acme",
         "https://boards-api.greenhouse.io/v1/boards/acme/jobs?content=true"},
        {SourceKind::jobBoard, "https://boards-api.greenhouse.io/v1/boards/acme/jobs",
         "https://boards-api.greenhouse.io/v1/boards/acme/jobs?content=true"},
        {SourceKind::jobBoard, "https://jobs.ashbyhq.com/acme", "https://api.ashbyhq.com/posting-api/job-board/acme"},
        {SourceKind::jobBoard, "https://api.ashbyhq.com/posting-api/anything/acme",
         "https://api.ashbyhq.com/posting-api/job-board/acme"},
        {SourceKind::jobBoard, "https://api.lever.co/v9/postings/acme",
         "https://api.lever.co/v0/postings/acme?mode=json"},
        {SourceKind::jobBoard, "https://api.eu.lever.co/x/postings/acme",
         "https://api.eu.lever.co/v0/postings/acme?mode=json"},
        {SourceKind::jobBoard, "https://boards.greenhouse.io", careers},
        {SourceKind::jobBoard, "https://boards.greenhouse.io/-acme", careers},
        {SourceKind::jobBoard, "https://example.com/acme", careers},
        {SourceKind::jobBoard, "https://boards-api.greenhouse.io/v1/jobs/acme", careers},
        {SourceKind::jobBoard, "https://api.lever.co/postings/acme", careers},
        {SourceKind::jobBoard, "http://jobs.lever.co/acme", insecure},
        // quick links
        // Nothing on this computer runs a Shortcut: such a link is refused, saying so.
        {SourceKind::appLink, "Shortcut:   Home Routine ", "error: " + SourceResolver::shortcutsUnavailable},
        {SourceKind::appLink, "shortcut:", "error: " + SourceResolver::shortcutsUnavailable},
        {SourceKind::appLink, "javascript:alert('x y')", unsupported},
        {SourceKind::appLink, "JavaScript:void(0)", unsupported},
        {SourceKind::appLink, "file:///etc/passwd", unsupported},
        {SourceKind::appLink, "data:text/html,hi", unsupported},
        {SourceKind::appLink, "http://example.com", insecure},
        {SourceKind::appLink, "myapp://open?item=1", "no address"},
    };
    for (const Case& c : cases) {
        // The rows share one assertion line, so the trace is what tells which input failed.
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(outcome(c.kind, c.input), c.expected);
    }
}

// appLink() gives the address to open, where resolve() gives the address to fetch. That is why the
// custom app scheme has a link here but "no address" in the table above. Input without a scheme
// still gains https.
TEST(SourceResolverTest, QuickLinksOpenAsTyped) {
    struct Case {
        QString input;
        QString link;
    };
    const Case cases[] = {
        {"example.com/start", "https://example.com/start"},
        {"myapp://open?item=1", "myapp://open?item=1"},
        {"mailto:me@example.com", "mailto:me@example.com"},
        {"tel:+15551234", "tel:+15551234"},
    };
    for (const Case& c : cases) EXPECT_EQ(SourceResolver::appLink(c.input).toString(QUrl::FullyEncoded), c.link);
}

TEST(SourceResolverTest, NewsSearchFeedCarriesTheLocale) {
    // Checks the fixed parts of the address on each call, then returns the query as "key=value"
    // texts in their order in the address. The expected lists therefore pin the order of the
    // parameters as well as their values.
    const auto query = [](const QString& words, const NewsLocale& locale) {
        const QUrl url = SourceResolver::newsSearchFeed(words, locale);
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.host(), "news.google.com");
        EXPECT_EQ(url.path(), "/rss/search");
        QStringList items;
        // Decoding happens after the query is split. Were the "&" in the search words left
        // unescaped, it would end the q item early and the list would have an extra entry.
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) items << key + "=" + value;
        return items;
    };
    // The words are trimmed at the ends only. Language de and region CH give hl=de-CH, gl=CH and
    // ceid=CH:de, with the order of the two swapped in the last one.
    EXPECT_EQ(query("  zürich weather & traffic \n", NewsLocale{"de", "CH"}),
              (QStringList{"q=zürich weather & traffic", "hl=de-CH", "gl=CH", "ceid=CH:de"}));
    // Each half of the locale falls back by itself: no region means US and no language means en,
    // while the half that is given stays.
    EXPECT_EQ(query("x", NewsLocale{"fr", std::nullopt}), (QStringList{"q=x", "hl=fr-US", "gl=US", "ceid=US:fr"}));
    EXPECT_EQ(query("x", NewsLocale{std::nullopt, "GB"}), (QStringList{"q=x", "hl=en-GB", "gl=GB", "ceid=GB:en"}));
    EXPECT_EQ(outcome(SourceKind::news, "   "), empty);
    // The host is a setting.
    SourceHosts hosts;
    hosts.newsSearch = "127.0.0.1:8443";
    // authority() is compared because it includes the port, which host() would leave out.
    EXPECT_EQ(SourceResolver::newsSearchFeed("x", {}, hosts).authority(), "127.0.0.1:8443");
}

TEST(SourceResolverTest, ConfiguredAPIHostsBuildAndRecogniseAddresses) {
    SourceHosts hosts;
    hosts.greenhouseAPI = "127.0.0.1:9001";
    hosts.leverEUAPI = "127.0.0.1:9002";
    // The configured text takes the place of the host, port included, while the scheme stays https
    // and the path stays the service's own.
    EXPECT_EQ(outcome(SourceKind::jobBoard, "greenhouse:acme", hosts),
              "https://127.0.0.1:9001/v1/boards/acme/jobs?content=true");
    // The pasted link names the public EU careers page, yet the address built from it uses the
    // configured EU API host.
    EXPECT_EQ(outcome(SourceKind::jobBoard, "https://jobs.eu.lever.co/acme", hosts),
              "https://127.0.0.1:9002/v0/postings/acme?mode=json");
    // Read from the preferences; a blank value falls back to the public host.
    ts::Preferences preferences(QDir(ts::test::homeFolder()).filePath("config/hosts.json"));
    preferences.set(SourceHosts::ashbyAPIKey, QStringLiteral("127.0.0.1:9003"));
    // Two spaces count as blank, so leverAPI below must be the public host and not an address with
    // an empty host.
    preferences.set(SourceHosts::leverAPIKey, QStringLiteral("  "));
    const SourceHosts stored = SourceHosts::from(preferences);
    EXPECT_EQ(stored.ashbyAPI, "127.0.0.1:9003");
    EXPECT_EQ(stored.leverAPI, "api.lever.co");
    // The public API host is still recognised in a pasted link.
    EXPECT_EQ(SourceResolver::jobBoard("https://boards-api.greenhouse.io/v1/boards/acme", hosts),
              JobBoard::greenhouse("acme"));
}

TEST(SourceResolverTest, ErrorsCompareByCaseAndMessage) {
    EXPECT_EQ(Error::empty(), Error::empty());
    EXPECT_FALSE(Error::invalid("a") == Error::invalid("b"));
    // Both sides carry the same message but differ in case, so comparing the text alone would
    // wrongly call them equal.
    EXPECT_FALSE(Error::invalid(Error::empty().message()) == Error::empty());
    // Caught by hand because the case of the error is checked too, which a plain check for a throw
    // could not do. FAIL() covers the path where nothing is thrown.
    try {
        SourceResolver::webAddress("http://example.com");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.errorCase(), Error::Case::insecure);
    }
}

TEST(SourceResolverTest, SuggestedNames) {
    struct Case {
        SourceKind kind;
        QString input;
        QString name;
    };
    const Case cases[] = {
        {SourceKind::feed, "https://www.example.com/rss", "example.com"},
        {SourceKind::calendar, "webcal://www.sports.example.org/team.ics", "sports.example.org"},
        {SourceKind::webPage, "not a page", "not a page"},
        {SourceKind::news, "local weather", "News: local weather"},
        {SourceKind::jobBoard, "greenhouse:acme-labs", "Acme Labs"},
        {SourceKind::jobBoard, "https://jobs.lever.co/big--data-co", "Big Data Co"},
        {SourceKind::jobBoard, "somewhere else", "somewhere else"},
        {SourceKind::appLink, "https://calendar.example.com/day", "calendar.example.com"},
        {SourceKind::appLink, "tel:+15551234", "Tel"},
        {SourceKind::appLink, "notes", "notes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SourceResolver::suggestedName(c.kind, c.input), c.name) << c.input.toStdString();
}
