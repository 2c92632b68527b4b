// Sign-in pieces: PKCE, the token form, the authorization address, callbacks and token
// answers, the client identifier rule and the errors' texts.
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

// The published verifier and challenge pair pins the exact transform, SHA-256 and then base64url
// without padding. The loop after it can check only shape and uniqueness, because the verifiers it
// gets are random.
TEST(OAuthPKCE, VerifiersAndChallenges) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // A SHA-256 digest has 32 bytes, or 256 bits, and base64url carries 6 bits a character, so an
    // unpadded challenge has 43 characters. Verifiers are held to the same length and alphabet.
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const std::optional<QString> verifier = pkceVerifier();
        // ASSERT stops the test here when no verifier comes back, because the lines below
        // dereference the optional.
        ASSERT_TRUE(verifier);
        EXPECT_TRUE(alphabet.match(*verifier).hasMatch()) << verifier->toStdString();
        EXPECT_TRUE(alphabet.match(pkceChallenge(*verifier)).hasMatch());
        seen << *verifier;
    }
    // A set drops duplicates, so a size of 50 means that no verifier was repeated.
    EXPECT_EQ(seen.size(), 50);
}

TEST(OAuthRequests, FormBodyAndAuthorizationQuery) {
    // Values are percent-encoded while names are copied as they stand, so the space in "na me"
    // survives. A plus must become %2B, since form decoding reads a bare plus as a space. The
    // pairs keep the order in which they were given.
    EXPECT_EQ(tokenFormBody({{"v", "a b+c/d:e"}, {"plain", "abc-1.2_x~"}, {"na me", "x&y=z?"}}),
              QByteArray("v=a%20b%2Bc%2Fd%3Ae&plain=abc-1.2_x~&na me=x%26y%3Dz%3F"));

    OAuthConfig google = OAuthConfig::make(MailProvider::gmail, "id.apps");
    google.redirectURI = QStringLiteral("http://127.0.0.1:5000/oauth2redirect");
    OAuthConfig microsoft = OAuthConfig::make(MailProvider::outlook, "ms-id");
    // The two services differ in whether the token request repeats the scope: Microsoft's does and
    // Google's does not.
    EXPECT_TRUE(microsoft.scopeOnTokenRequest);
    EXPECT_FALSE(google.scopeOnTokenRequest);
    EXPECT_EQ(microsoft.scopes, (QStringList{"offline_access", "User.Read", "Mail.Read"}));

    // List equality includes order, so this is also the sequence in which the parameters must
    // appear. Google's two extra names come after the common ones.
    const QStringList common{"client_id", "redirect_uri",   "response_type",        "scope",
                             "state",     "code_challenge", "code_challenge_method"};
    for (const auto& [config, names] :
         {std::pair{google, common + QStringList{"access_type", "prompt"}}, std::pair{microsoft, common}}) {
        const QUrl url = authorizationURL(config, "STATE", "CHALLENGE");
        QStringList keys;
        for (const auto& item : QUrlQuery(url).queryItems()) keys << item.first;
        EXPECT_EQ(keys, names);
    }
    const QUrlQuery query(authorizationURL(google, "STATE", "CHALLENGE"));
    // The default decoding of QUrlQuery may leave some escapes in place, so FullyDecoded is needed
    // to compare with plain text.
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              QStringLiteral("openid email https://www.googleapis.com/auth/gmail.readonly"));
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), google.redirectURI);
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    // Looks at the encoded form, where the spaces between scopes must be %20 and not a plus.
    EXPECT_TRUE(authorizationURL(google, "S", "C").toString(QUrl::FullyEncoded).contains("scope=openid%20email"));
}

TEST(OAuthRequests, Callbacks) {
    // Folds both results into one string. The "code:" prefix keeps a returned code from being
    // mistaken for an error text, and "S1" is the state that every callback here is checked
    // against.
    const auto outcome = [](const char* query) -> QString {
        try {
            return QStringLiteral("code:") +
                   authorizationCode(QUrl(QStringLiteral("http://127.0.0.1:1/oauth2redirect?") + query), "S1");
        } catch (const ConnectionError& e) {
            return e.message();
        }
    };
    EXPECT_EQ(outcome("state=S1&code=abc%2Fd"), QStringLiteral("code:abc/d"));
    // Denying in the browser is a cancel; the service's reason is shown when it gives one.
    EXPECT_EQ(outcome("error=access_denied&state=other"), QStringLiteral("Sign-in was cancelled."));
    // The description is percent-decoded and added after a colon. In the case above, a state that
    // does not match still reports the cancel and not an invalid response.
    EXPECT_EQ(outcome("error=access_denied&error_description=User%20declined&state=S1"),
              QStringLiteral("Sign-in was cancelled: User declined"));
    // Plus signs must turn into spaces before percent escapes are decoded: "a+b%2B" gives "a b+",
    // while the other order would also turn the escaped plus into a space.
    EXPECT_EQ(outcome("state=S1&code=a+b%2B"), QStringLiteral("code:a b+"));
    EXPECT_EQ(outcome("error=invalid_request&error_description=Bad+scope&state=S1"),
              QStringLiteral("Sign-in failed: Bad scope"));
    // An empty description counts as none, so the error code itself becomes the reason.
    EXPECT_EQ(outcome("error=temporarily_unavailable&error_description=&state=S1"),
              QStringLiteral("Sign-in failed: temporarily_unavailable"));
    // In turn: no state, a wrong state, an empty state, no code and an empty code. All share one
    // message, and a code is refused unless the state matches.
    for (const char* bad : {"code=abc", "state=S2&code=abc", "state=&code=abc", "state=S1", "state=S1&code="})
        EXPECT_EQ(outcome(bad), QStringLiteral("Sign-in failed: invalid response")) << bad;
}

TEST(OAuthRequests, TokenAnswers) {
    // The time is passed in and not read from the clock, so expiry dates can be compared exactly.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    // Each row sets either token or error and leaves the other empty; the checks in the loop rely
    // on that.
    struct Case {
        QByteArray body;
        std::optional<QString> fallback;
        std::optional<OAuthToken> token;
        std::optional<ConnectionError> error;
    };
    // A lifetime that is absent, not a number ("soon") or out of range (1e300) becomes 3600
    // seconds, while a number in a string ("1800") is accepted. The fallback refresh token R0 is
    // kept unless the answer brings its own, as R1 does. Valid JSON that is not an object, such as
    // the array, is a bad response just like HTML.
    const QList<Case> cases{
        {R"({"access_token":"A"})", std::nullopt, OAuthToken{"A", std::nullopt, now.addSecs(3600)}, std::nullopt},
        {R"({"access_token":"A","expires_in":"1800"})", "R0", OAuthToken{"A", "R0", now.addSecs(1800)}, std::nullopt},
        {R"({"access_token":"A","expires_in":120,"refresh_token":"R1"})", "R0", OAuthToken{"A", "R1", now.addSecs(120)},
         std::nullopt},
        {R"({"access_token":"A","expires_in":"soon"})", std::nullopt, OAuthToken{"A", std::nullopt, now.addSecs(3600)},
         std::nullopt},
        {R"({"access_token":"A","expires_in":1e300})", std::nullopt, OAuthToken{"A", std::nullopt, now.addSecs(3600)},
         std::nullopt},
        {R"({"error":"invalid_grant","error_description":"Code expired"})", std::nullopt, std::nullopt,
         ConnectionError::authFailed("Code expired")},
        {R"({"error":"invalid_grant"})", std::nullopt, std::nullopt, ConnectionError::authFailed("invalid_grant")},
        {R"({"token_type":"Bearer"})", std::nullopt, std::nullopt, ConnectionError::badResponse()},
        {R"(["access_token"])", std::nullopt, std::nullopt, ConnectionError::badResponse()},
        {"<html>Bad gateway</html>", std::nullopt, std::nullopt, ConnectionError::badResponse()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        try {
            const OAuthToken token = parseTokenResponse(c.body, c.fallback, now);
            // If parsing succeeds where an error was expected, c.token is empty and this
            // comparison fails. The catch branch works the same way with c.error, so neither path
            // can pass by accident.
            EXPECT_EQ(std::optional<OAuthToken>(token), c.token);
            EXPECT_FALSE(c.error);
        } catch (const ConnectionError& e) {
            EXPECT_EQ(std::optional<ConnectionError>(e), c.error);
        }
    }
}

TEST(OAuthConfigs, ClientIdentifierRule) {
    // Surrounding white space is trimmed before the emptiness check. A build variable that was
    // never filled in, "$(...)", counts as no identifier, and so does the number 12345, although
    // QVariant could convert it to text.
    const QList<std::pair<QVariant, std::optional<QString>>> cases{
        {QStringLiteral("  abc.apps \n"), QStringLiteral("abc.apps")},
        {QStringLiteral("$(GOOGLE_CLIENT_ID)"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral(" \t "), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(12345), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(OAuthConfig::clientIDFromValue(value), expected);
    EXPECT_FALSE(OAuthConfig::buildClientID(MailProvider::imap));
}

TEST(ConnectionErrors, Texts) {
    // 401 and 403 share one text but stay different values, as the last check of this group shows,
    // so code can still tell them apart.
    EXPECT_EQ(ConnectionError::http(401).message(), ConnectionError::http(403).message());
    EXPECT_EQ(ConnectionError::http(403).message(),
              QStringLiteral("Access expired or was revoked. Reconnect the account."));
    EXPECT_EQ(ConnectionError::http(404).message(), QStringLiteral("The service returned an error (HTTP 404)."));
    EXPECT_EQ(ConnectionError::http(0).message(), QStringLiteral("The service returned an error (HTTP 0)."));
    EXPECT_EQ(ConnectionError::setupNeeded("Outlook").message(),
              QStringLiteral("Outlook sign-in isn't set up in this build yet."));
    EXPECT_EQ(ConnectionError::authFailed("").message(), QStringLiteral("Sign-in failed: "));
    EXPECT_FALSE(ConnectionError::http(401) == ConnectionError::http(403));

    const OAuthToken token{"A", std::nullopt, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)};
    const QJsonObject json = QJsonDocument::fromJson(*ts::json::encode(token)).object();
    // A missing refresh token leaves its key out and is not written as null. QJsonObject returns
    // its keys sorted, so this order does not depend on the encoder.
    EXPECT_EQ(json.keys(), (QStringList{"accessToken", "expiresAt"}));
    // The expiry date is required: decoding fails without it and supplies no default.
    EXPECT_FALSE(ts::json::decode<OAuthToken>(R"({"accessToken":"A"})"));
    EXPECT_FALSE(ts::enumFromRaw<MailProvider>(u"Gmail"));
}

TEST(OAuthTokens, StoredInTheKeychainAsJson) {
    // This must remain a named local. A temporary would be destroyed at the end of the statement,
    // before the keychain calls below.
    const ts::Keychain::UiThreadCallsAllowed asWorker;
    auto backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/tokens.json")};
    KeychainManager manager(QStringLiteral("app.tessaly.Tessaly"), QStringLiteral("app.tessaly.Parchly"), keychain,
                            prefs, false);
    // One minute past midnight on 1 January 2001 UTC is stored as 60.0, which shows that dates are
    // written as seconds since the start of 2001 and not since 1970.
    const OAuthToken token{"A", std::nullopt, QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)};
    saveOAuthToken(token, MailProvider::outlook, manager);
    const std::optional<QString> stored = manager.read(QStringLiteral("oauth_token_outlook"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(QJsonDocument::fromJson(stored->toUtf8()).object(),
              (QJsonObject{{"accessToken", "A"}, {"expiresAt", 60.0}}));
    // The token must be found through the manager alone and leave no copy in the preferences under
    // the same key.
    EXPECT_FALSE(prefs.contains(QStringLiteral("oauth_token_outlook")));
}
