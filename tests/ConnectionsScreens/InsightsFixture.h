#pragma once
// The insight screens' setup: a secretary on a protected store of its own with a fixed
// clock, and a connections hub over a seeded "mail.json".
#include "Tessaly/Connections/Screens/SignalRow.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Connections/HubFixture.h"
#include "tests/Design/StoreFixture.h"

#include <QAbstractItemView>
#include <QTest>

namespace insights_test {

inline QDateTime fixedNow() { return QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC); }

struct Fixture {
    design_test::ProtectedStore s{QStringLiteral("data-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    QDateTime now = fixedNow();
    SecretaryManager secretary{s.store, [this] { return now; }};
    hub_test::HubFixture hubs;

    Fixture() { hubs.clock = now; }

    // A hub whose mail file holds these messages.
    ConnectionsHub& hubWith(const QList<EmailMessage>& messages, QMap<QString, QString> accounts = {}) {
        ConnectionsHub::MailCache cache;
        cache.accounts = std::move(accounts);
        cache.messages = messages;
        hubs.writeMailFile(ts::json::encode(cache).value());
        return hubs.make();
    }

    // The tasks as saved under "secretary_tasks".
    QList<SecretaryTask> savedTasks() {
        return secretary::loadJournaledList<SecretaryTask>(SecretaryManager::tasksKey, s.store)
            .value_or(QList<SecretaryTask>{});
    }
};

inline EmailMessage mail(const QString& id, const QString& fromName, const QString& fromAddress, const QString& subject,
                         const QDateTime& date, bool unread = true, std::optional<QString> webLink = std::nullopt) {
    EmailMessage m;
    m.id = id;
    m.provider = MailProvider::gmail;
    m.fromName = fromName;
    m.fromAddress = fromAddress;
    m.subject = subject;
    m.date = date;
    m.isUnread = unread;
    m.webLink = std::move(webLink);
    return m;
}

// Clicks the point of a list's row (in the row's own coordinates of the viewport).
inline void clickAt(QAbstractItemView* view, const QPoint& point) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

}  // namespace insights_test
