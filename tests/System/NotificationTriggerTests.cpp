/*
 * Checks when calendar triggers fire, how requests survive JSON, which deep links are accepted and
 * how desktop notifications treat text and a slow bus. The trigger and link tests run tables of
 * cases through one function each, with the time zone given explicitly so that the machine's own
 * does not matter. The bus test needs no notification server: a local socket accepts the
 * connection and stays silent, which shows whether callers are made to wait.
 */
#include "System/Notifications/DesktopNotifications.h"
#include "System/Notifications/NotificationTypes.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace ts::notifications;

namespace {

// Berlin is one hour ahead of UTC in winter and two in summer, so the table can cover both clock
// changes.
const QTimeZone kBerlin("Europe/Berlin");

// Takes Berlin wall-clock time and gives UTC: 9:30 on 10 March 2024 becomes 8:30. A time that is
// skipped or occurs twice has no single answer, so the expected values for those cases are written
// in UTC instead.
QDateTime berlin(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kBerlin).toUTC();
}

// An empty field sets no condition. The weekday stands between day and hour, and triggers repeat
// unless told otherwise.
CalendarTrigger trigger(std::optional<int> year, std::optional<int> month, std::optional<int> day,
                        std::optional<int> weekday, std::optional<int> hour, std::optional<int> minute,
                        bool repeats = true) {
    CalendarTrigger t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.weekday = weekday;
    t.hour = hour;
    t.minute = minute;
    t.repeats = repeats;
    return t;
}

}  // namespace

// The start time is exclusive, and an empty expected value means that the trigger never fires.
TEST(NotificationTrigger, NextFireDateTable) {
    const std::nullopt_t _ = std::nullopt;
    struct Case {
        const char* name;
        CalendarTrigger trigger;
        QDateTime after;
        std::optional<QDateTime> expected;
    };
    // The far cases show how long the search must go on: from 1 March 2024 the next 29 February is
    // in 2028, and the single date in 2030 is more than five years off. It must also end for 30
    // February, which no year has. On 27 October the two 02:30s are 00:30 and 01:30 UTC; starting
    // from the first, the second is skipped and the result is 02:30 on the 28th.
    const std::vector<Case> cases{
        {"daily, later today", trigger(_, _, _, _, 9, 30), berlin(2024, 3, 10, 8, 0), berlin(2024, 3, 10, 9, 30)},
        {"daily, strictly after", trigger(_, _, _, _, 9, 30), berlin(2024, 3, 10, 9, 30), berlin(2024, 3, 11, 9, 30)},
        // 2024-03-31 02:00 -> 03:00: 02:30 does not exist, the next existing time is 03:00.
        {"gap", trigger(_, _, _, _, 2, 30), berlin(2024, 3, 31, 0, 0),
         QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC)},
        // 2024-10-27 03:00 -> 02:00: 02:30 happens twice; the first one (00:30 UTC) fires, once.
        {"fold, first occurrence", trigger(_, _, _, _, 2, 30), berlin(2024, 10, 27, 0, 0),
         QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC)},
        {"fold, not the second", trigger(_, _, _, _, 2, 30), QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC),
         berlin(2024, 10, 28, 2, 30)},
        // 2024-03-13 is a Wednesday; weekday 1 is Sunday.
        {"weekly on Sunday", trigger(_, _, _, 1, 10, 0), berlin(2024, 3, 13, 12, 0), berlin(2024, 3, 17, 10, 0)},
        {"weekly on Saturday", trigger(_, _, _, 7, 10, 0), berlin(2024, 3, 13, 12, 0), berlin(2024, 3, 16, 10, 0)},
        {"monthly on the 31st skips April", trigger(_, _, 31, _, 9, 0), berlin(2024, 4, 1, 0, 0),
         berlin(2024, 5, 31, 9, 0)},
        {"yearly on 29 February", trigger(_, 2, 29, _, 8, 0), berlin(2024, 3, 1, 0, 0), berlin(2028, 2, 29, 8, 0)},
        {"once, in a later year", trigger(2030, 1, 1, _, 0, 0, false), berlin(2024, 6, 1, 0, 0),
         berlin(2030, 1, 1, 0, 0)},
        {"once, already past", trigger(2024, 3, 10, _, 9, 30, false), berlin(2024, 3, 10, 9, 30), std::nullopt},
        {"30 February never comes", trigger(_, 2, 30, _, 9, 0), berlin(2024, 1, 1, 0, 0), std::nullopt},
        {"hour out of range", trigger(_, _, _, _, 24, 0), berlin(2024, 1, 1, 0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto next = nextFireDate(c.trigger, c.after, kBerlin);
        EXPECT_EQ(next.has_value(), c.expected.has_value()) << c.name;
        // When only one side has a value, the check above has already failed; this keeps the empty
        // one from being read.
        if (next && c.expected) {
            // Compared in UTC because the function may answer in another zone; what counts is the
            // instant.
            EXPECT_EQ(next->toUTC(), c.expected->toUTC())
                << c.name << ": " << next->toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(NotificationTrigger, RoundTripsThroughJson) {
    NotificationRequest request;
    request.identifier = QStringLiteral("B7E0C7B4-0000-4000-8000-000000000001");
    request.content.title = QStringLiteral("Reminder");
    request.content.body = QStringLiteral("Call the bank");
    request.content.sound = kDefaultSound;
    request.content.userInfo.insert(kDeepLinkKey, QStringLiteral("tessaly://today"));
    request.trigger = trigger(2025, 5, 6, std::nullopt, 9, 30, false);
    const auto back = ts::json::decode<NotificationRequest>(ts::json::encode(request).value());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier, request.identifier);
    EXPECT_EQ(back->content.userInfo, request.content.userInfo);
    ASSERT_TRUE(back->trigger);
    EXPECT_EQ(back->trigger->year, 2025);
    // A missing weekday has to stay missing. Any number in its place would be a further condition
    // on the date.
    EXPECT_FALSE(back->trigger->weekday.has_value());
    EXPECT_EQ(back->trigger->minute, 30);
}

TEST(NotificationTrigger, DeepLinkOnlyForTheApplicationsScheme) {
    const struct {
        QJsonValue value;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("tessaly://life"), QStringLiteral("tessaly://life")},
        {QStringLiteral("TESSALY://assistant?q=hi"), QStringLiteral("tessaly://assistant?q=hi")},
        {QStringLiteral("https://example.com"), std::nullopt},
        {QStringLiteral("--help"), std::nullopt},
        {QJsonValue(42), std::nullopt},
    };
    // A link must be a string with the application's own scheme. Upper case is accepted and comes
    // back in lower case, since QUrl normalises the scheme; the query is left as it is.
    for (const auto& c : cases) {
        NotificationContent content;
        content.userInfo.insert(kDeepLinkKey, c.value);
        const auto link = deepLink(content);
        EXPECT_EQ(link.has_value(), c.expected.has_value()) << c.value.toString().toStdString();
        if (link && c.expected) {
            EXPECT_EQ(link->toString(), *c.expected);
        }
    }
}

TEST(NotificationTrigger, BodyIsEscapedOnlyForServersThatReadMarkup) {
    NotificationContent content;
    content.subtitle = QStringLiteral("Bills");
    content.body = QStringLiteral("<b>Tom & Jerry</b> <a href=\"x\">");
    // The flag says whether the server reads markup. If it does, the characters < > & and " in the
    // body must be escaped to show as typed; if not, escaping would itself become visible.
    EXPECT_EQ(DesktopNotifications::bodyText(content, true),
              QStringLiteral("Bills\n&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &lt;a href=&quot;x&quot;&gt;"));
    EXPECT_EQ(DesktopNotifications::bodyText(content, false),
              QStringLiteral("Bills\n<b>Tom & Jerry</b> <a href=\"x\">"));
    content.subtitle.clear();
    // With no subtitle the line break goes too, so the text does not start with an empty line.
    EXPECT_EQ(DesktopNotifications::bodyText(content, false), content.body);
}

namespace {

// A bus that takes the connection and says nothing until told to hang up (or half a
// minute has passed, so that a constructor that waits for it ends the test with a failure).
class SilentBus {
public:
    // The socket listens before the thread starts and before the address can be used, so a client
    // can connect even if accept() has not been reached yet.
    SilentBus() {
        const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("bus")));
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        // The extra byte copies the terminating zero.
        std::memcpy(where.sun_path, path.constData(), size_t(path.size()) + 1);
        const bool listening = m_listener >= 0 &&
                               ::bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                               ::listen(m_listener, 1) == 0;
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(listening);
        address = QStringLiteral("unix:path=") + QFile::decodeName(path);
        m_thread = std::thread([this, hangUp = m_hangUp.get_future()] {
            const int peer = ::accept(m_listener, nullptr, nullptr);
            hangUp.wait_for(std::chrono::seconds(30));
            // Set before the connection is closed, so whoever notices the hang-up also finds the
            // flag true.
            hungUp = true;
            if (peer >= 0) ::close(peer);
        });
    }
    ~SilentBus() {
        // The order matters: first end the wait of a connected peer, then shut the socket down to
        // wake an accept() that no client ever reached. Only then can the join finish, and the
        // descriptor is closed once the thread no longer uses it.
        hangUp();
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    void hangUp() {
        // Called by the test and again by the destructor; a second set_value() on the same promise
        // would throw.
        if (!m_told.exchange(true)) m_hangUp.set_value();
    }

    QString address;
    // Atomic because the bus thread writes it while the test reads it.
    std::atomic<bool> hungUp{false};

private:
    QTemporaryDir m_folder;
    int m_listener = -1;
    std::promise<void> m_hangUp;
    std::atomic<bool> m_told{false};
    std::thread m_thread;
};

}  // namespace

TEST(DesktopNotificationsBus, TheBusIsOpenedWithoutTheCallerWaitingAndWhatIsShownMeanwhileWaitsForIt) {
    SilentBus bus;
    auto desktop = std::make_unique<DesktopNotifications>(bus.address);
    // A constructor that waited for an answer would return only after the bus gave up at 30
    // seconds, with the flag already true.
    EXPECT_FALSE(bus.hungUp) << "the constructor waited for the bus";
    NotificationRequest request;
    request.identifier = QStringLiteral("water");
    request.content.title = QStringLiteral("Drink water");
    std::optional<DesktopNotifications::Outcome> outcome;
    desktop->show(request, [&](DesktopNotifications::Outcome o) { outcome = o; });
    // The request is held back, neither shown nor refused, while the connection is still being
    // opened.
    EXPECT_FALSE(outcome.has_value());
    // The bus hangs up before it ever answers: the waiting request learns there is no server.
    bus.hangUp();
    // The outcome needs this thread's event loop, which qWaitFor() keeps running. Its 60 seconds
    // are longer than the 30 after which the bus hangs up by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60'000));
    EXPECT_EQ(outcome, DesktopNotifications::Outcome::serverMissing);
    // Gone while its bus is still being opened: the destructor waits for the opening.
    SilentBus second;
    auto early = std::make_unique<DesktopNotifications>(second.address);
    // Must come before the reset: the opening cannot end while the bus is silent, so the
    // destructor would otherwise block until the 30 seconds are over.
    second.hangUp();
    early.reset();
}
