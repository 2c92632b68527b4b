// Opening the task list over 10,000 tasks: the store publishes the tasks, the list model
// resets (filter and priority sort) and the list view paints its first screen through the
// row delegate, offscreen. Beside it the same rows built as plain strings ("title ·
// priority · due") in a string list model painted by the default delegate. Prints both
// times per opening and the ratio.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Formatters.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kTasks = 10000;
constexpr int kRounds = 30;

double millisPerRound(auto&& open) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) open(i);
    return double(clock.nsecsElapsed()) / kRounds / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));

    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});
    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    SecretaryManager secretary(store, [now] { return now; });
    const QList<SecretaryTask> lists[2] = {ts::test::randomTasks(kTasks, now, 7),
                                           ts::test::randomTasks(kTasks, now, 8)};

    // The task list: model, delegate and view as the screen builds them.
    TaskListModel model(secretary);
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new secretary::TaskRowDelegate({}, &view));
    view.setUniformItemSizes(true);
    view.resize(800, 700);
    view.show();
    qsizetype sink = 0;
    const double modelled = millisPerRound([&](int i) {
        secretary.setTasks(lists[i % 2]);  // the store publishes; the model resets
        sink += view.grab().width();       // first paint
    });

    // The peer: the same rows as plain strings.
    QStringListModel strings;
    QListView plain;
    plain.setModel(&strings);
    plain.setUniformItemSizes(true);
    plain.resize(800, 700);
    plain.show();
    const double plainStrings = millisPerRound([&](int i) {
        QStringList rows;
        rows.reserve(kTasks);
        for (const SecretaryTask& t : lists[i % 2]) {
            if (t.isCompleted) continue;
            QString row = t.title + QStringLiteral(" · ") + displayName(t.priority);
            if (t.dueDate) row += QStringLiteral(" · ") + secretary::dueText(*t.dueDate);
            rows.append(row);
        }
        strings.setStringList(rows);
        sink += plain.grab().width();
    });

    std::printf("task list open, %d tasks (%lld shown): %.2f ms (model reset + sort + delegate paint)\n", kTasks,
                static_cast<long long>(model.rowCount()), modelled);
    std::printf("plain strings, same rows:               %.2f ms (build strings + string model + paint)\n",
                plainStrings);
    std::printf("ratio: %.2f (sink %lld)\n", modelled / plainStrings, static_cast<long long>(sink));
    return 0;
}
