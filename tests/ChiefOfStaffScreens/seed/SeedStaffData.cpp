// Fills the data folder of $TESSALY_HOME (run with TESSALY_KEYCHAIN=file, as scripts/capture
// is then) with what makes the chief of staff's card busy for screen pictures: two meetings
// left today and one tomorrow with attendees, a backlog of overdue tasks, and contacts whose
// follow-up is due; the working day is stretched to 23:00 so that a late capture still has a
// plan. Run seed_life_data first for bills and subscriptions. The records are written through
// the application's own store.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

using ts::Calendar;

// The next quarter hour at least `minutes` after now.
QDateTime quarterAfter(const QDateTime& now, int minutes) {
    const QDateTime later = now.addSecs(qint64(minutes) * 60);
    const ts::DateComponents parts = Calendar::components(later);
    return Calendar::setTime(later, parts.hour, (parts.minute / 15) * 15).addSecs(900);
}

Meeting meeting(const char* title, const QDateTime& start, double minutes, QStringList attendees) {
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = QString::fromUtf8(title);
    m.startTime = start;
    m.duration = minutes * 60;
    m.attendees = std::move(attendees);
    m.createdAt = start.addDays(-3);
    return m;
}

void seedSecretary(SecureStore& store, const QDateTime& now) {
    const QList<Meeting> meetings{
        meeting("Design review", quarterAfter(now, 20), 30, {QStringLiteral("Maya"), QStringLiteral("Jon")}),
        meeting("Vendor call", quarterAfter(now, 80), 45, {QStringLiteral("Priya")}),
        meeting("Quarterly planning", Calendar::setTime(Calendar::addDays(now, 1), 10, 0), 90,
                {QStringLiteral("Maya"), QStringLiteral("Leo"), QStringLiteral("Ana")}),
    };
    QList<SecretaryTask> tasks;
    const struct {
        const char* title;
        TaskPriority priority;
        int daysOverdue;
    } rows[] = {
        {"Expense report for March", TaskPriority::medium, 4},
        {"Renew parking permit", TaskPriority::low, 6},
        {"Update team wiki", TaskPriority::low, 3},
        {"Send contract draft", TaskPriority::high, 2},
        {"Book dentist", TaskPriority::medium, 9},
    };
    for (const auto& r : rows) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = QString::fromUtf8(r.title);
        t.priority = r.priority;
        t.dueDate = Calendar::setTime(Calendar::addDays(now, -r.daysOverdue), 17, 0);
        t.createdAt = Calendar::addDays(now, -14);
        tasks << t;
    }
    store.setData(ts::json::encode(meetings).value(), SecretaryManager::meetingsKey);
    store.setData(ts::json::encode(tasks).value(), SecretaryManager::tasksKey);
}

void seedContacts(SecureStore& store, const QDateTime& now) {
    QList<NetworkingContact> contacts;
    const struct {
        const char* name;
        const char* company;
        int lastContactDaysAgo;
        int followUpDaysAgo;
    } rows[] = {
        {"Nora Lindqvist", "Brightwell", 40, 1},
        {"Sam Okafor", "Harbor Labs", 12, 0},
    };
    for (const auto& r : rows) {
        NetworkingContact c;
        c.id = QUuid::createUuid();
        c.name = QString::fromUtf8(r.name);
        c.company = QString::fromUtf8(r.company);
        c.email = c.name.section(u' ', 0, 0).toLower() + QStringLiteral("@example.org");
        c.lastContactDate = Calendar::addDays(now, -r.lastContactDaysAgo);
        c.followUpDate = Calendar::addDays(now, -r.followUpDaysAgo).addSecs(-3600);
        contacts << c;
    }
    store.setData(ts::json::encode(contacts).value(), CareerManager::networkingKey);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TESSALY_HOME")) {
        std::fprintf(stderr, "seed_staff_data: set TESSALY_HOME to the data folder to fill\n");
        return 2;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ts::Preferences& preferences = ts::Preferences::standard();
    preferences.set(QStringLiteral("hasCompletedOnboarding"), true);
    preferences.set(DayPlannerSettings::startKey, 6);
    preferences.set(DayPlannerSettings::endKey, 23);
    SecureStore store(SecureStore::defaultDirectory(), preferences, ts::FileProtection::standard(), [](auto, auto) {});
    seedSecretary(store, now);
    seedContacts(store, now);
    store.flush();
    ts::Preferences::flushAll();
    return 0;
}
