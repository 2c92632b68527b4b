/*
 * Follows a request from scheduleNotification into the centre's pending list and its sealed file,
 * through permission, hidden details and the budget. The fixture makes its own centre the shared
 * one, because scheduleNotification takes no centre, and gives it a clock that the tests set.
 * Permission and the hide setting are read from the standard preferences, so a test writes them
 * before it schedules. The bus address leads nowhere, so the checks look at what is pending and
 * not at what is shown.
 */
#include "Tessaly/Platform/NotificationSubmitter.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ts::notifications;

static QTimeZone submitterZone() { return QTimeZone("Europe/Berlin"); }

// The shared centre on this test's folder, with a clock the test sets and no bus.
struct NotificationSubmitterTest : testing::Test {
    // Ten in the morning lies within the day hours, so a test has to move the clock to see a
    // deferral.
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), submitterZone());
    // The state file's own data key: other tests leave the standard keychain locked.
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    std::unique_ptr<NotificationCenter> center;
    // How often the permission prompt has run.
    int asked = 0;

    void SetUp() override {
        ts::Calendar::setDefaultTimeZone(submitterZone());
        // The clock function reads the member on each call, so assigning to it moves the centre's
        // time. The centre also keeps a pointer to the protection, which is declared earlier and
        // so destroyed later.
        center = std::make_unique<NotificationCenter>(
            NotificationCenter::Options{NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
                                        QStringLiteral("unix:path=/nonexistent"), &protection});
        // Grants permission and counts the question. It answers without suspending, so it adds no
        // wait of its own.
        center->setAuthorizationPrompt([this]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        });
        NotificationCenter::setSharedForTesting(center.get());
    }
    void TearDown() override {
        // Cleared while the centre still exists, since the member is destroyed only after
        // TearDown.
        NotificationCenter::setSharedForTesting(nullptr);
        ts::Calendar::setDefaultTimeZone(QTimeZone());
    }
    // Stores the status directly instead of going through the prompt, so the count of questions
    // stays at zero.
    void authorise() {
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }

    // Title, subtitle, body and link each carry a detail that hiding must remove; the sound is the
    // part that may stay.
    static NotificationRequest request(const QString& id, std::optional<CalendarTrigger> trigger = std::nullopt) {
        NotificationRequest r;
        r.identifier = id;
        r.content.title = QStringLiteral("Pay the rent");
        r.content.subtitle = QStringLiteral("Bills");
        r.content.body = QStringLiteral("Account 4711 at Nordbank");
        r.content.sound = kDefaultSound;
        r.content.userInfo.insert(kDeepLinkKey, QStringLiteral("tessaly://life"));
        r.trigger = trigger;
        return r;
    }
};

TEST_F(NotificationSubmitterTest, PrivatisedContentTable) {
    NotificationContent own = request(QStringLiteral("x")).content;
    own.categoryIdentifier = QStringLiteral("bills");
    const NotificationContent none = request(QStringLiteral("x")).content;

    const auto shown = privatizedContent(none, false);
    // Content without a category gets the private one, even when its details are shown.
    EXPECT_EQ(shown.categoryIdentifier, kPrivateNotificationCategory);
    EXPECT_EQ(shown.body, none.body);
    EXPECT_EQ(shown.userInfo, none.userInfo);

    const auto hidden = privatizedContent(own, true);
    // A category set by the caller is kept, even when the details are hidden.
    EXPECT_EQ(hidden.categoryIdentifier, QStringLiteral("bills"));
    EXPECT_EQ(hidden.title, QStringLiteral("Tessaly"));
    EXPECT_EQ(hidden.subtitle, QString());
    EXPECT_EQ(hidden.body, QStringLiteral("You have a reminder. Open Tessaly to see it."));
    // The link goes too, as its target would say what the reminder is about.
    EXPECT_TRUE(hidden.userInfo.isEmpty());
    EXPECT_EQ(hidden.sound, kDefaultSound);
    EXPECT_EQ(own.title, QStringLiteral("Pay the rent"));  // the input is never changed
}

TEST_F(NotificationSubmitterTest, HiddenDetailsNeverReachTheStoredRequest) {
    authorise();
    ts::Preferences::standard().set(kHideNotificationDetailsKey, true);
    CalendarTrigger t;
    t.hour = 9;
    t.minute = 0;
    scheduleNotification(request(QStringLiteral("rent"), t), true);
    // The placeholders are already in the pending request, so the real text was replaced before
    // the centre received it.
    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].content.title, kHiddenNotificationTitle);
    EXPECT_EQ(pending[0].content.body, kHiddenNotificationBody);
    EXPECT_TRUE(pending[0].content.userInfo.isEmpty());
    // The file must be finished before it is read back.
    center->waitForFile();
    QFile file(QDir(NotificationCenter::defaultFolder()).filePath(QStringLiteral("notifications.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(ts::FileProtection::isSealed(bytes));
    // Searches the raw bytes as well, so the check does not rest on the seal's marker alone.
    EXPECT_FALSE(bytes.contains("Nordbank"));
    EXPECT_FALSE(bytes.contains("Pay the rent"));
    EXPECT_FALSE(bytes.contains("tessaly://life"));
}

TEST_F(NotificationSubmitterTest, NightRequestsWaitForTheMorningAndScheduledOnesPassTheBudget) {
    authorise();
    // Eleven at night is outside the day hours, so the request without a trigger moves to 07:30.
    clock = QDateTime(QDate(2024, 5, 6), QTime(23, 0), submitterZone());
    scheduleNotification(request(QStringLiteral("alert")), false);
    CalendarTrigger t;
    t.hour = 23;
    t.minute = 30;
    // Six requests are more than the daily cap of four, and 23:30 is within the night. All must
    // still keep their time.
    for (int i = 0; i < 6; ++i)
        scheduleNotification(request(QStringLiteral("scheduled") + QString::number(i), t), false);

    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 7);
    // Pending requests are ordered by due time and not by arrival: "alert" was added first but is
    // due last, on the next morning.
    EXPECT_EQ(pending.last().identifier, QStringLiteral("alert"));
    EXPECT_EQ(pending.last().content.categoryIdentifier, kPrivateNotificationCategory);
    EXPECT_EQ(center->nextFireDate(QStringLiteral("alert")),
              QDateTime(QDate(2024, 5, 7), QTime(7, 30), submitterZone()));
    EXPECT_EQ(center->nextFireDate(QStringLiteral("scheduled5")),
              QDateTime(QDate(2024, 5, 6), QTime(23, 30), submitterZone()));
}

TEST_F(NotificationSubmitterTest, PermissionIsAskedOnlyWhenTheCallerAllowsIt) {
    scheduleNotification(request(QStringLiteral("first")), false);
    // Without leave to ask, the request is dropped and the status stays undecided, so a later call
    // can still ask.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    EXPECT_EQ(center->authorizationStatus(), AuthorizationStatus::notDetermined);

    CalendarTrigger t;
    t.hour = 12;
    // Noon is two hours ahead of the fixture's clock, so the request stays pending once the prompt
    // has granted permission.
    scheduleNotification(request(QStringLiteral("second"), t), true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);

    ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("denied"));
    scheduleNotification(request(QStringLiteral("third"), t), true);
    // A refusal is final here: the prompt is not repeated although the caller allows it. The one
    // pending request is still "second".
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);
}

TEST_F(NotificationSubmitterTest, ThePrivateCategoryIsRegisteredOnceBesideOthers) {
    center->setNotificationCategories({{QStringLiteral("bills"), QString()}});
    ts::test::run(registerPrivateNotificationCategory());
    // The second call must find the category already there and add nothing.
    ts::test::run(registerPrivateNotificationCategory());
    const auto categories = center->notificationCategories();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].identifier, QStringLiteral("bills"));
    EXPECT_EQ(categories[1].identifier, kPrivateNotificationCategory);
    EXPECT_EQ(categories[1].hiddenPreviewsBodyPlaceholder, QStringLiteral("Tessaly reminder"));
}

TEST_F(NotificationSubmitterTest, BoolSettingFallsBackUnlessTheValueIsABoolean) {
    auto& prefs = ts::Preferences::standard();
    prefs.set(QStringLiteral("k.text"), QStringLiteral("true"));
    prefs.set(QStringLiteral("k.int"), 1);
    prefs.set(QStringLiteral("k.false"), false);
    EXPECT_TRUE(boolSetting(QStringLiteral("k.text"), true));
    // The number 1 would convert to true, so getting false shows that the fallback was used.
    EXPECT_FALSE(boolSetting(QStringLiteral("k.int"), false));
    // The reverse case: a stored false wins over a fallback of true.
    EXPECT_FALSE(boolSetting(QStringLiteral("k.false"), true));
    EXPECT_TRUE(boolSetting(QStringLiteral("k.absent"), true));
}
