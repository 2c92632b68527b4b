// The inbox fetch: SEARCH and FETCH parsing, and the dialogue against a scripted server.
#include "Tessaly/Connections/IMAPInbox.h"
#include "Tessaly/Connections/IMAPResponse.h"
#include "tests/Connections/LoopbackTLS.h"
#include "tests/Support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The id "ACC" becomes the front of each message id, as in "ACC#5". The dialogue fixture copies
// this account and replaces only host and port.
const IMAPAccount kInboxAccount{"ACC", "me@example.test", IMAPPreset::other, "mail.example.test", 993};

// Builds one complete FETCH record. Both literal counts come from the byte sizes, so header and
// text may hold CR LF. The day is 1 + uid % 9: UID 5 is dated 06 December and UID 100 is dated 02,
// so a higher UID does not mean a later date.
QByteArray fetchRecord(int uid, const QByteArray& flags, const QByteArray& header, const QByteArray& text,
                       const QByteArray& extra = {}) {
    return "* " + QByteArray::number(uid) + " FETCH (UID " + QByteArray::number(uid) + " FLAGS (" + flags +
           ") INTERNALDATE \"" + QByteArray::number(1 + uid % 9).rightJustified(2, '0') + "-Dec-2026 10:00:00 +0000\"" +
           extra + " BODY[HEADER.FIELDS (FROM SUBJECT DATE MESSAGE-ID)] {" + QByteArray::number(header.size()) +
           "}\r\n" + header + " BODY[TEXT]<0> {" + QByteArray::number(text.size()) + "}\r\n" + text + ")\r\n";
}

}  // namespace

TEST(IMAPInboxParsing, SearchResponses) {
    // The word that is no number is dropped, the keyword matches in either case, and the UIDs of
    // both lines are merged and sorted. A UID listed twice stays twice.
    EXPECT_EQ(parseSearchUIDs("* SEARCH 9 3 x 12\r\n* search 3 1\r\nM003 OK done\r\n"),
              (QList<qint64>{1, 3, 3, 9, 12}));
    EXPECT_TRUE(parseSearchUIDs("* SEARCH\r\nM003 OK done\r\n").isEmpty());
    // The date is taken in UTC: 23:30 on 5 March at one hour behind UTC is 00:30 on 6 March.
    EXPECT_EQ(imapSearchDate(QDateTime(QDate(2026, 3, 5), QTime(23, 30), QTimeZone(-3600))),
              QStringLiteral("06-Mar-2026"));
}

TEST(IMAPInboxParsing, FetchCommand) {
    // PEEK leaves the messages unread on the server, and <0.4096> limits each body to its first
    // 4096 bytes.
    EXPECT_EQ(imapFetchCommand({3, 7, 12}, "mail.example.test"),
              QStringLiteral("UID FETCH 3,7,12 (UID FLAGS INTERNALDATE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT DATE "
                             "MESSAGE-ID CONTENT-TYPE CONTENT-TRANSFER-ENCODING)] BODY.PEEK[TEXT]<0.4096>)"));
    // The Gmail message id is asked for by host name, whatever its case. The plain host above must
    // not get this item.
    EXPECT_TRUE(imapFetchCommand({3}, "imap.GMAIL.com").contains(QStringLiteral("INTERNALDATE X-GM-MSGID BODY.PEEK")));
}

TEST(IMAPInboxParsing, FetchRecordsToMessages) {
    // Five FETCH records follow the EXISTS line, and four become messages: the one for 6 has no
    // UID to build an id from.
    const QByteArray response = "* 1 EXISTS\r\n" +
                                fetchRecord(5, "\\Seen \\Flagged",
                                            "From: =?UTF-8?Q?Jos=C3=A9?= <jose@example.test>\r\nSubject: Hello\r\n"
                                            "Message-ID: <a b/c@example.test>\r\n\r\n",
                                            "Body text", " X-GM-MSGID 255") +
                                "* 6 FETCH (FLAGS (\\Seen))\r\n" +  // a flag update: no UID, no message
                                fetchRecord(7, "", "Subject: Second\r\nMessage-ID: <id7@example.test>\r\n\r\n", "Two") +
                                "* 8 FETCH (UID 8)\r\n" +  // nothing but a UID
                                "* 9 FETCH (UID 9 BODY[TEXT] {500}\r\nshort)\r\nM004 OK done\r\n";
    const QList<EmailMessage> messages = parseFetchResponse(response, kInboxAccount);
    ASSERT_EQ(messages.size(), 4);

    const EmailMessage& first = messages[0];
    EXPECT_EQ(first.id, QStringLiteral("ACC#5"));
    EXPECT_EQ(first.provider, MailProvider::imap);
    EXPECT_EQ(first.fromName, QStringLiteral("José"));
    EXPECT_EQ(first.fromAddress, QStringLiteral("jose@example.test"));
    EXPECT_EQ(first.subject, QStringLiteral("Hello"));
    EXPECT_EQ(first.snippet, QStringLiteral("Body text"));
    // 1 + 5 % 9 gives day 6.
    EXPECT_EQ(first.date, QDateTime(QDate(2026, 12, 6), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(first.isUnread);
    EXPECT_TRUE(first.isImportant);
    // The decimal X-GM-MSGID 255 is written in hex as ff. It wins over the Message-ID, which this
    // record has too.
    EXPECT_EQ(first.webLink, QStringLiteral("https://mail.google.com/mail/u/0/#all/ff"));
    EXPECT_EQ(first.accountID, QStringLiteral("ACC"));

    // Without X-GM-MSGID the link is built from the Message-ID, angle brackets included and
    // percent-encoded.
    EXPECT_EQ(messages[1].webLink, QStringLiteral("message://%3Cid7@example.test%3E"));
    EXPECT_TRUE(messages[1].isUnread);
    EXPECT_FALSE(messages[1].isImportant);

    const EmailMessage& bare = messages[2];
    EXPECT_EQ(bare.id, QStringLiteral("ACC#8"));
    EXPECT_TRUE(bare.subject.isEmpty());
    // Neither id is present, so there is nothing to link to.
    EXPECT_FALSE(bare.webLink);
    EXPECT_TRUE(bare.isUnread);
    EXPECT_LE(qAbs(bare.date.secsTo(QDateTime::currentDateTimeUtc())), 60);  // no INTERNALDATE: time of parsing

    // A literal running past the end is not taken: the line after it is read as text.
    EXPECT_EQ(messages[3].id, QStringLiteral("ACC#9"));
    EXPECT_TRUE(messages[3].snippet.isEmpty());

    // Message-ID with characters a path may not hold.
    const std::optional<EmailMessage> odd =
        makeIMAPMessage("* 1 FETCH (UID 1)", "Message-ID: <a b%c@example.test>\r\n", {}, kInboxAccount);
    ASSERT_TRUE(odd);
    // The percent sign is itself encoded as %25, so decoding the link gives back the exact
    // Message-ID.
    EXPECT_EQ(odd->webLink, QStringLiteral("message://%3Ca%20b%25c@example.test%3E"));
}

// Runs the whole fetch against the scripted server. A test sets searchAnswer, calls fetch() and
// then compares commands() with the expected dialogue.
class IMAPInboxDialogueTest : public testing::Test {
protected:
    void SetUp() override {
        if (!imap_test::testCertificate().valid()) TS_PEER_MISSING("openssl for the test certificate");
        // The script reads searchAnswer when the command arrives, not when it is installed, so a
        // test can change it between two fetches.
        server.answer = [this](const QByteArray& line) -> QByteArray {
            const QByteArray tag = line.left(line.indexOf(' '));
            const QByteArray command = line.mid(tag.size() + 1);
            // Stays empty for LOGIN, EXAMINE and LOGOUT, which then get just their tagged OK.
            QByteArray untagged;
            if (command.startsWith("UID SEARCH")) untagged = searchAnswer;
            if (command.startsWith("UID FETCH")) {
                // Understands UIDs listed with commas, not ranges such as 61:100.
                static const QRegularExpression set(QStringLiteral("^UID FETCH ([0-9,]+) "));
                for (const QString& uid : set.match(QString::fromLatin1(command)).captured(1).split(u','))
                    untagged += fetchRecord(uid.toInt(), "", "Subject: Message " + uid.toLatin1() + "\r\n\r\n", "x");
            }
            return untagged + tag + " OK done\r\n";
        };
    }

    QList<EmailMessage> fetch(int limit) {
        // The lambda captures nothing and takes its arguments by value. The coroutine frame
        // therefore owns them, along with the locals below, until the awaited fetch ends.
        const auto run = [](IMAPAccount account, int limit) -> QCoro::Task<QList<EmailMessage>> {
            const QString password = QStringLiteral("secret");
            // The search window is counted from this fixed time, not from the clock: 21 days
            // before 16 December is the 25 November expected in the SEARCH command.
            const QDateTime reference(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
            const IMAPSettings settings = imap_test::trustingSettings();
            co_return co_await fetchIMAPInbox(account, password, limit, reference, settings);
        };
        IMAPAccount account = kInboxAccount;
        account.host = QStringLiteral("127.0.0.1");
        // The system picks the port when the server starts listening, so it has to be read from
        // the server.
        account.port = server.port();
        return ts::test::run(run(account, limit));
    }

    // Cuts the tag and the space after it from each line, so tests can compare commands without
    // counting tags.
    QList<QByteArray> commands() const {
        QList<QByteArray> out;
        for (const QByteArray& line : server.received) out << line.mid(line.indexOf(' ') + 1);
        return out;
    }

    imap_test::ScriptedIMAPServer server;
    QByteArray searchAnswer;
};

TEST_F(IMAPInboxDialogueTest, HighestUIDsNewestFirst) {
    // Writes one line that runs from 100 down to 1. Keeping the last forty in the order received
    // would select 1 to 40, so the UIDs must be sorted first.
    for (int uid = 100; uid >= 1; --uid)
        searchAnswer += (uid == 100 ? "* SEARCH" : "") + (" " + QByteArray::number(uid));
    searchAnswer += "\r\n";
    const QList<EmailMessage> messages = fetch(40);
    const QList<QByteArray> sent = commands();
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0], QByteArray("LOGIN \"me@example.test\" \"secret\""));
    // EXAMINE opens the mailbox read-only.
    EXPECT_EQ(sent[1], QByteArray("EXAMINE INBOX"));
    EXPECT_EQ(sent[2], QByteArray("UID SEARCH SINCE 25-Nov-2026"));
    QStringList expected;
    // The forty highest of 100 UIDs are 61 to 100, requested in ascending order.
    for (int uid = 61; uid <= 100; ++uid) expected << QString::number(uid);
    const QByteArray fetchStart = "UID FETCH " + expected.join(u',').toLatin1() + " (UID FLAGS";
    EXPECT_TRUE(sent[3].startsWith(fetchStart)) << sent[3].constData();
    EXPECT_EQ(sent[4], QByteArray("LOGOUT"));

    ASSERT_EQ(messages.size(), 40);
    // Equal dates are allowed, since forty messages share nine days.
    for (qsizetype i = 1; i < messages.size(); ++i) EXPECT_GE(messages[i - 1].date, messages[i].date);
    // Day 9 needs uid % 9 == 8, as with UID 98. UID 100 falls on day 2, so the list is ordered by
    // date and not by UID.
    EXPECT_EQ(messages.first().date.date().day(), 9);
}

TEST_F(IMAPInboxDialogueTest, NothingFoundMeansNoFetch) {
    searchAnswer = "* SEARCH\r\n";
    EXPECT_TRUE(fetch(40).isEmpty());
    // LOGIN, EXAMINE, SEARCH and LOGOUT.
    EXPECT_EQ(commands().size(), 4);
    EXPECT_EQ(commands().last(), QByteArray("LOGOUT"));

    searchAnswer = "* SEARCH 1 2\r\n";
    // The server object serves both fetches, so the first dialogue has to be cleared before the
    // second is counted.
    server.received.clear();
    // A limit of zero selects nothing even though the search found two UIDs, and the session still
    // logs out properly.
    EXPECT_TRUE(fetch(0).isEmpty());
    EXPECT_FALSE(commands().contains(QByteArray("UID FETCH")));
    EXPECT_EQ(commands().size(), 4);
}
