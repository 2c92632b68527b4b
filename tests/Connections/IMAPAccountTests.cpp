// IMAP presets, accounts and errors.
#include "Tessaly/Connections/IMAPAccount.h"
#include "tests/Connections/Printers.h"

#include <gtest/gtest.h>

// Pins how an IMAP account is described before any connection is made: the preset guessed from an
// address, the fixed data behind each preset, the stored JSON form and the error texts shown to
// the user. The tests use plain values and need neither a server nor a hub, and they share no
// state, so they can run in any order.
TEST(IMAPPresets, GuessFromAddress) {
    const QList<std::pair<const char*, IMAPPreset>> cases{
        {"Jane.Doe@GMAIL.COM", IMAPPreset::gmail},
        {"x@googlemail.com", IMAPPreset::gmail},
        {"x@me.com", IMAPPreset::icloud},
        {"x@yahoo.co.uk", IMAPPreset::yahoo},
        {"x@ymail.com", IMAPPreset::yahoo},
        {"x@mail.yahoo.com", IMAPPreset::other},  // only the beginning of the domain counts
        {"x@fastmail.fm", IMAPPreset::fastmail},
        {"x@aol.com", IMAPPreset::aol},
        {"x@zohomail.com", IMAPPreset::zoho},
        {"a@b@gmail.com", IMAPPreset::gmail},  // the text after the last at sign
        {"gmail.com@", IMAPPreset::gmail},     // the empty piece is dropped
        {"x@example.test@", IMAPPreset::other},
        {"", IMAPPreset::other},
    };
    for (const auto& [address, preset] : cases)
        EXPECT_EQ(guessIMAPPreset(QString::fromLatin1(address)), preset) << address;
}

TEST(IMAPPresets, HelpPagesLabelsAndOrder) {
    const std::vector<IMAPPreset> all = allIMAPPresets();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all.front(), IMAPPreset::gmail);
    EXPECT_EQ(all.back(), IMAPPreset::other);
    for (IMAPPreset p : all) {
        // "other" is the one preset without a help page or a default server. Comparing with !other
        // checks both directions, so a preset that lacks its entry fails too.
        const bool other = p == IMAPPreset::other;
        EXPECT_EQ(appPasswordHelpURL(p).has_value(), !other);
        EXPECT_EQ(defaultIMAPServer(p).has_value(), !other);
        // The optional may be dereferenced only where a page exists.
        if (!other) {
            EXPECT_TRUE(appPasswordHelpURL(p)->startsWith(QStringLiteral("https://")));
        }
    }
    IMAPAccount account = IMAPAccount::make("me@icloud.com", IMAPPreset::icloud, "imap.mail.me.com", 993);
    EXPECT_EQ(account.providerLabel(), QStringLiteral("iCloud Mail"));
    // A known preset has a fixed label, while "other" shows the host exactly as it was entered,
    // capitals included.
    account.preset = IMAPPreset::other;
    account.host = QStringLiteral("Mail.Example.TEST");
    EXPECT_EQ(account.providerLabel(), QStringLiteral("Mail.Example.TEST"));
}

TEST(IMAPAccounts, JsonForm) {
    const IMAPAccount account = IMAPAccount::make("me@example.test", IMAPPreset::fastmail, "imap.fastmail.com", 993);
    // 36 characters is the length of a hyphenated UUID without braces: 32 hex digits and 4
    // hyphens.
    EXPECT_EQ(account.id.size(), 36);
    EXPECT_EQ(account.id, account.id.toUpper());
    const QJsonObject json = QJsonDocument::fromJson(*ts::json::encode(account)).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order the encoder
    // writes.
    EXPECT_EQ(json.keys(), (QStringList{"email", "host", "id", "port", "preset"}));
    EXPECT_EQ(json["preset"].toString(), QStringLiteral("fastmail"));
    EXPECT_EQ(ts::json::decode<IMAPAccount>(*ts::json::encode(account)), account);

    // No field has a default: leaving out a single one makes the whole account undecodable.
    for (const char* key : {"id", "email", "preset", "host", "port"}) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(ts::json::decode<IMAPAccount>(QJsonDocument(missing).toJson())) << key;
    }
    QJsonObject unknown = json;
    unknown["preset"] = "hotmail";
    EXPECT_FALSE(ts::json::decode<IMAPAccount>(QJsonDocument(unknown).toJson()));
    // Starts again from the valid object so that the port, above the 65535 limit of TCP, is the
    // only flaw.
    unknown = json;
    unknown["port"] = 70000;
    EXPECT_FALSE(ts::json::decode<IMAPAccount>(QJsonDocument(unknown).toJson()));
}

TEST(IMAPErrors, TextsAndEquality) {
    EXPECT_EQ(IMAPError::connection("closed by server").message(),
              QStringLiteral("Couldn't reach the mail server (closed by server)."));
    EXPECT_EQ(IMAPError::authentication().message(),
              QStringLiteral("The email or app password wasn't accepted. Check you're using an app password, not your "
                             "normal password."));
    EXPECT_EQ(IMAPError::server("NO x"), IMAPError::server("NO x"));
    // Equality covers the text as well as the kind; the next line varies the kind and keeps the
    // text.
    EXPECT_FALSE(IMAPError::server("NO x") == IMAPError::server("NO y"));
    EXPECT_FALSE(IMAPError::server("x") == IMAPError::connection("x"));
}
