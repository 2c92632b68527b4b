// The IMAP session against scripted TLS servers on 127.0.0.1.
#include "Tessaly/Connections/IMAPInbox.h"
#include "Tessaly/Connections/IMAPResponse.h"
#include "Tessaly/Connections/IMAPSession.h"
#include "tests/Connections/LoopbackTLS.h"
#include "tests/Support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using imap_test::ScriptedIMAPServer;

namespace {

// Runs the commands on a fresh session; returns the last response or the error.
struct SessionOutcome {
    // Overwritten by each command that succeeds. After a failure it still holds the response of
    // the command before, or nothing if the first one failed.
    QByteArray response;
    // Empty when every command completed.
    std::optional<IMAPError> error;
};

// Takes its arguments by value so that the coroutine frame owns them across each suspension. The
// session lives in the same frame and ends with it.
QCoro::Task<SessionOutcome> runCommands(quint16 port, QStringList commands, IMAPSettings settings) {
    IMAPSession session(QStringLiteral("127.0.0.1"), port, std::move(settings));
    SessionOutcome outcome;
    // Opening is inside the try as well, so a failed handshake or an open timeout reaches the test
    // in the same way as a refused command.
    try {
        co_await session.open();
        for (const QString& command : commands) {
            const QString one = command;
            // The first command that fails throws, and the ones after it are not sent.
            outcome.response = co_await session.send(one);
        }
    } catch (const IMAPError& e) {
        outcome.error = e;
    }
    co_return outcome;
}

// The server has no thread of its own. It accepts and answers from the event loop that turns while
// this call waits for the coroutine.
SessionOutcome runScript(ScriptedIMAPServer& server, QStringList commands, IMAPSettings settings) {
    return ts::test::run(runCommands(server.port(), std::move(commands), std::move(settings)));
}

// Answers every command with the tag and "OK done", after `before`.
std::function<QByteArray(const QByteArray&)> okAfter(QByteArray before = {}) {
    return [before](const QByteArray& line) -> QByteArray {
        return before + line.left(line.indexOf(' ')) + " OK done\r\n";
    };
}

}  // namespace

// Fixture for the cases that need TLS. The login and literal parsing tests below use plain TEST,
// so they run without openssl.
class IMAPSessionTest : public testing::Test {
protected:
    void SetUp() override {
        // The first call also makes the certificate, which may take seconds. Doing it here keeps
        // that time out of the short timeouts some cases set.
        if (!imap_test::testCertificate().valid()) TS_PEER_MISSING("openssl for the test certificate");
    }
};

TEST_F(IMAPSessionTest, TagsCountUpAndResponsesEndAtTheirCompletion) {
    ScriptedIMAPServer server;
    server.answer = okAfter("* 1 EXISTS\r\n");
    const SessionOutcome outcome =
        runScript(server, {"NOOP", "EXAMINE INBOX", "LOGOUT"}, imap_test::trustingSettings());
    ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString();
    EXPECT_EQ(server.received, (QList<QByteArray>{"M001 NOOP", "M002 EXAMINE INBOX", "M003 LOGOUT"}));
    // The last response starts at its own untagged line, so nothing of the two earlier responses
    // is carried over.
    EXPECT_EQ(outcome.response, QByteArray("* 1 EXISTS\r\nM003 OK done\r\n"));
}

TEST_F(IMAPSessionTest, CompletionLines) {
    const QByteArray longReason(200, 'x');
    struct Case {
        const char* command;
        QByteArray reply;
        std::optional<IMAPError> error;
    };
    // A NO to LOGIN is an authentication error whatever its code, and the AUTHENTICATIONFAILED
    // code makes it one for other commands too. Server text loses its outer spaces but keeps inner
    // ones, and is cut at 120 characters: "BAD " is 4, which leaves 116 of the 200 x's.
    const QList<Case> cases{
        {"LOGIN \"a\" \"b\"", "M001 NO [UNAVAILABLE] try later\r\n", IMAPError::authentication()},
        {"EXAMINE INBOX", "M001 NO [AUTHENTICATIONFAILED] gone\r\n", IMAPError::authentication()},
        {"NOOP", "M001 BAD  no such command \r\n", IMAPError::server("BAD  no such command")},
        {"NOOP", "M001 BAD " + longReason + "\r\n", IMAPError::server(QStringLiteral("BAD ") + QString(116, u'x'))},
        // "M0011" is another tag: the response goes on to this command's own completion.
        {"NOOP", "M0011 NO not mine\r\nM001 OK fine\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A new server and session for each case start the tags again at M001, the tag written
        // into the replies.
        ScriptedIMAPServer server;
        server.answer = [&](const QByteArray&) -> QByteArray { return c.reply; };
        const SessionOutcome outcome = runScript(server, {c.command}, imap_test::trustingSettings());
        // For the last case both sides are empty, which compares equal.
        EXPECT_EQ(outcome.error, c.error);
        if (!c.error) {
            EXPECT_EQ(outcome.response, c.reply);
        }
    }
    EXPECT_EQ(IMAPError::server("BAD oops").message(), QStringLiteral("The mail server refused the request: BAD oops"));
}

TEST_F(IMAPSessionTest, LiteralsAreTakenWholeEvenInOneByteReceives) {
    // The literal holds CR LF and a line that looks like the completion.
    const QByteArray reply = "* 1 FETCH (BODY[TEXT] {14}\r\nM001 OK x\r\nab)\r\n* 2 FETCH (UID 7)\r\nM001 OK done\r\n";
    // The first pass writes the reply in one piece. The second splits the announcement, the
    // literal and the completion at every byte, so the session has to keep its place between
    // reads.
    for (bool slowly : {false, true}) {
        SCOPED_TRACE(slowly);
        ScriptedIMAPServer server;
        server.oneByteWrites = slowly;
        server.answer = [&](const QByteArray&) -> QByteArray { return reply; };
        const SessionOutcome outcome = runScript(server, {"NOOP"}, imap_test::trustingSettings());
        ASSERT_FALSE(outcome.error) << outcome.error->message().toStdString();
        EXPECT_EQ(outcome.response, reply);
    }
}

TEST_F(IMAPSessionTest, LiteralAnnouncementsOutOfBoundsFailBeforeReading) {
    IMAPSettings settings = imap_test::trustingSettings();
    // Lowered so that 1001 is exactly one byte too many.
    settings.maxLiteralBytes = 1000;
    // A negative count, one just over the limit, and one too large for 32 bits.
    for (const char* announcement : {"{-1}", "{1001}", "{99999999999999}"}) {
        SCOPED_TRACE(announcement);
        ScriptedIMAPServer server;
        server.answer = [&](const QByteArray&) -> QByteArray {
            // No literal bytes and no completion follow. A session that waited for them would end
            // in a timeout, not in the server error expected here.
            return "* 1 FETCH (BODY[TEXT] " + QByteArray(announcement) + "\r\n";
        };
        const SessionOutcome outcome = runScript(server, {"NOOP"}, settings);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), IMAPError::Kind::server);
    }
    // A response that outgrows its cap fails too.
    settings.maxResponseBytes = 4096;
    ScriptedIMAPServer server;
    // There is no CR LF in these 8192 bytes, so the cap has to hold for an unfinished line and not
    // just for complete ones.
    server.answer = [](const QByteArray&) -> QByteArray { return QByteArray(8192, 'a'); };
    const SessionOutcome outcome = runScript(server, {"NOOP"}, settings);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), IMAPError::Kind::server);
}

TEST_F(IMAPSessionTest, ServerThatClosesOrFallsSilent) {
    // The close comes right after the handshake, before any command is answered.
    ScriptedIMAPServer closing(ScriptedIMAPServer::Mode::closeAtOnce);
    SessionOutcome outcome = runScript(closing, {"NOOP"}, imap_test::trustingSettings());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(*outcome.error, IMAPError::connection("closed by server"));
    EXPECT_EQ(outcome.error->message(), QStringLiteral("Couldn't reach the mail server (closed by server)."));

    IMAPSettings quick = imap_test::trustingSettings();
    quick.commandTimeout = std::chrono::milliseconds(300);
    quick.openTimeout = std::chrono::milliseconds(300);
    // No answer is set, so this server finishes the handshake, records the command and says
    // nothing. The received line below shows that the wait ended after sending, not while opening.
    ScriptedIMAPServer silent;
    outcome = runScript(silent, {"NOOP"}, quick);
    EXPECT_EQ(outcome.error, IMAPError::timeout());
    EXPECT_EQ(silent.received, QList<QByteArray>{"M001 NOOP"});

    // TCP connects but the TLS handshake never ends, so this is the open timeout. The connection
    // count shows that the client did reach the server.
    ScriptedIMAPServer noHandshake(ScriptedIMAPServer::Mode::noHandshake);
    QElapsedTimer clock;
    clock.start();
    outcome = runScript(noHandshake, {"NOOP"}, quick);
    EXPECT_EQ(outcome.error, IMAPError::timeout());
    EXPECT_EQ(noHandshake.connections, 1);
    EXPECT_EQ(outcome.error->message(), QStringLiteral("The mail server took too long to answer."));
}

// A server that keeps sending a byte now and then is never silent for long, yet the
// conversation ends at its deadline.
TEST_F(IMAPSessionTest, AServerThatTricklesBytesReachesTheDeadline) {
    ScriptedIMAPServer trickling;
    trickling.oneByteWrites = true;
    trickling.byteInterval = 20;  // the whole answer would take 40 s
    trickling.answer = okAfter("* OK " + QByteArray(2000, 'x') + "\r\n");
    IMAPSettings settings = imap_test::trustingSettings();
    settings.commandTimeout = std::chrono::seconds(30);
    // At 20 ms a byte, about 25 of the 2021 bytes arrive within these 500 ms. The 30 s command
    // limit is far off, so it cannot be what ends the run.
    settings.transferTimeout = std::chrono::milliseconds(500);
    const SessionOutcome outcome = runScript(trickling, {"NOOP"}, settings);
    EXPECT_EQ(outcome.error, IMAPError::timeout());
    EXPECT_EQ(trickling.received, QList<QByteArray>{"M001 NOOP"});
}

TEST_F(IMAPSessionTest, UntrustedCertificateIsAConnectionError) {
    ScriptedIMAPServer server;
    server.answer = okAfter();
    // Default settings do not include the test certificate, which is self-signed, so verification
    // fails during the handshake.
    const SessionOutcome outcome = runScript(server, {"NOOP"}, IMAPSettings{});
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind(), IMAPError::Kind::connection);
    EXPECT_FALSE(outcome.error->detail().isEmpty());
    // The command must not leave the client before the certificate is accepted.
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(IMAPSessionTest, LoginSendsTextBeyondASCIIAsASynchronizingLiteral) {
    // The password has 4 characters but 5 bytes in UTF-8, and a literal is announced in bytes:
    // {5}.
    const std::optional<IMAPCommand> login =
        imapLoginCommand(QStringLiteral("me@example.test"), QStringLiteral("grün"));
    ASSERT_TRUE(login);
    ScriptedIMAPServer server;
    // Plays both halves of the exchange. The line that ends in an announcement gets the go-ahead,
    // and the untagged password line gets the completion for M001. Anything else is met with
    // silence.
    server.answer = [](const QByteArray& line) -> QByteArray {
        if (line.endsWith('}')) return "+ go ahead\r\n";
        return line.startsWith("gr") ? "M001 OK logged in\r\n" : QByteArray();
    };
    const auto run = [](quint16 port, IMAPCommand command) -> QCoro::Task<QByteArray> {
        IMAPSession session(QStringLiteral("127.0.0.1"), port, imap_test::trustingSettings());
        co_await session.open();
        co_return co_await session.send(std::move(command));
    };
    // The go-ahead line is part of the returned response.
    EXPECT_EQ(ts::test::run(run(server.port(), *login)), QByteArray("+ go ahead\r\nM001 OK logged in\r\n"));
    EXPECT_EQ(server.received, (QList<QByteArray>{"M001 LOGIN \"me@example.test\" {5}", "grün"}));
}

TEST(IMAPLogin, QuotingAndRefusedText) {
    const std::optional<IMAPCommand> quoted =
        imapLoginCommand(QStringLiteral("me@example.test"), QStringLiteral(R"(a\b"c)"));
    ASSERT_TRUE(quoted);
    // Inside a quoted string, backslash and double quote each get a backslash in front.
    EXPECT_EQ(quoted->pieces, QList<QByteArray>{R"(LOGIN "me@example.test" "a\\b\"c")"});
    const std::optional<IMAPCommand> both = imapLoginCommand(QStringLiteral("jö@example.test"), QStringLiteral("ü"));
    ASSERT_TRUE(both);
    // Each piece ends at an announcement, where the sender must wait for the server. The next
    // piece starts with the literal itself and goes on with the rest of the command. The address
    // counts 16 bytes because ö takes two.
    EXPECT_EQ(both->pieces, (QList<QByteArray>{"LOGIN {16}", "jö@example.test {2}", "ü"}));
    // CR, LF and NUL are refused in either argument, and no command is built at all.
    for (const QString& bad : QStringList{"a\r\nb", "a\nb", "a\rb", QStringLiteral("a") + QChar(0)}) {
        EXPECT_FALSE(imapLoginCommand(bad, QStringLiteral("pw")));
        EXPECT_FALSE(imapLoginCommand(QStringLiteral("me@example.test"), bad));
    }
}

TEST_F(IMAPSessionTest, PasswordWithALineBreakNeverReachesTheServer) {
    ScriptedIMAPServer server;
    server.answer = okAfter();
    const IMAPAccount account{"ID", "me@example.test", IMAPPreset::other, "127.0.0.1", server.port()};
    std::optional<IMAPError> error;
    // This coroutine uses variables captured by reference, so the lambda and the test's locals
    // must outlive it. They do, because the run below finishes before the test returns.
    const auto fetch = [&]() -> QCoro::Task<void> {
        const QString password = QStringLiteral("pw\r\nA2 DELETE INBOX");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const IMAPSettings settings = imap_test::trustingSettings();
        try {
            co_await fetchIMAPInbox(account, password, 40, now, settings);
        } catch (const IMAPError& e) {
            error = e;
        }
    };
    ts::test::run(fetch());
    EXPECT_EQ(error, IMAPError::authentication());
    // The password is refused before any connection is opened, not merely before LOGIN is sent.
    EXPECT_EQ(server.connections, 0);
}

TEST(IMAPLiteral, Announcements) {
    // An announcement counts only at the end of the line, with trailing spaces allowed. The "+"
    // form is read like the plain one, and "{9{4}" takes the last brace. A negative count is
    // returned as it stands, and the session rejects it. Twenty digits do not fit in 64 bits and
    // read as no announcement.
    const QList<std::pair<QByteArray, std::optional<qint64>>> cases{
        {"* 1 FETCH (BODY[TEXT] {42}\r\n", 42},
        {"{+7}  \r\n", 7},
        {"{-3}\r\n", -3},
        {"{}\r\n", std::nullopt},
        {"{12a}\r\n", std::nullopt},
        {"{5} trailing\r\n", std::nullopt},
        {"{9{4}\r\n", 4},
        {"{99999999999999999999}\r\n", std::nullopt},
        {"no literal\r\n", std::nullopt},
    };
    for (const auto& [line, count] : cases) EXPECT_EQ(imapLiteralLength(line), count) << line.constData();
}
