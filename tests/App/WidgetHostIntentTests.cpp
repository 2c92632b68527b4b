// The life widget's second habit button, run by the widget host as "tessaly intent
// complete-habit habitID=…", completes that habit in the running instance.
#include "System/FileProtection/FileProtection.h"
#include "System/Intents/Intents.h"
#include "System/SingleInstance/SingleInstance.h"
#include "System/Widgets/LifeWidgetSnapshot.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/IntentCommand.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "TessalyWidgets/Host/WidgetLauncher.h"
#include "TessalyWidgets/TessalyWidgets.h"
#include "TessalyWidgets/WidgetIntents.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <memory>
#include <gtest/gtest.h>

TEST(WidgetHostIntents, TheSecondHabitButtonCompletesThatHabitInTheRunningInstance) {
    ASSERT_TRUE(QFile::exists(apptest::tessalyProgram()));
    // The app lock setting is shared by the whole process, so the test sets it off itself and does
    // not depend on its earlier value.
    TSAppLockService::shared().setAppLockEnabled(false);
    AppHooks wired;
    wireAppHooks(wired);
    // Wiring fills the local hooks, but only this step is run, so no other launch step is run from
    // here.
    wired.run(step::installWidgetIntentHandler);
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    installIntents(running);
    // The test process plays the running instance. It has to be primary before the button starts a
    // second process, because the completion is later looked for in this process's HabitTracker.
    ASSERT_TRUE(running.becomePrimary());

    QStringList ids, names;
    // Both lists grow in the same pass, so one index means the same habit in each: index 1 is
    // Stretch, by name and by ID. A false result from addHabit is the successful one here.
    for (const char* name : {"Read", "Stretch", "Meditate"}) {
        Habit habit;
        habit.name = QString::fromLatin1(name);
        ASSERT_FALSE(HabitTracker::shared().addHabit(habit));
        ids << habit.id.toString(QUuid::WithoutBraces).toUpper();
        names << habit.name;
    }
    LifeWidgetSnapshot snapshot;
    snapshot.habitsDue = 3;
    snapshot.remainingHabits = names;
    snapshot.remainingHabitIDs = ids;
    snapshot.updatedAt = QDateTime::currentDateTimeUtc();
    // The snapshot has to be on disk before the timeline is asked for: the bundle is handed a
    // kind, a family and a launcher below, but no habits.
    ASSERT_TRUE(ts::FileProtection::standard().writeFile(*lifeWidgetSnapshotURL(), *ts::json::encode(snapshot)));

    // Declared before the launcher because its callback fills this by reference. Locals are
    // destroyed in reverse order, so the process object outlives the launcher and the view.
    std::unique_ptr<QProcess> intent;
    tessaly_widgets::WidgetLauncher launcher(apptest::tessalyProgram(),
                                             [&](const QString& program, const QStringList& arguments) {
                                                 intent = std::make_unique<QProcess>();
                                                 intent->setProcessChannelMode(QProcess::ForwardedChannels);
                                                 intent->start(program, arguments);
                                                 return intent->waitForStarted();
                                             });
    tessaly_widgets::TessalyWidgetsBundle bundle;
    auto timeline = bundle.timeline(QString::fromLatin1(tessaly_widgets::kLifeKind),
                                    {tessaly_widgets::WidgetFamily::systemMedium, false, false}, launcher);
    ASSERT_TRUE(timeline);
    // The test takes ownership of the raw view pointer. Being declared last of these objects, the
    // view goes first, while the launcher its buttons use is still there.
    std::unique_ptr<QWidget> view(timeline->view);
    // Button names count from zero, so habitButton1 is the second button and belongs to ids[1].
    auto* second = view->findChild<QPushButton*>(QStringLiteral("habitButton1"));
    ASSERT_TRUE(second);
    second->click();
    // The process must exist as soon as click() returns, so the launch has to happen within the
    // click and not at some later turn of the event loop.
    ASSERT_TRUE(intent);
    const QUuid stretch = QUuid::fromString(ids[1]);
    EXPECT_TRUE(ts::test::waitUntil(
        [&] { return HabitTracker::shared().isCompleted(stretch, QDateTime::currentDateTimeUtc()); }, 20000));
    // An exit code means something only once the process has ended; QProcess reports 0 before that
    // as well, so the check below would pass without this wait.
    EXPECT_TRUE(ts::test::waitUntil([&] { return intent->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(intent->exitCode(), 0);
    // The first habit stays open, which shows that the ID passed decides and not the place in the
    // list.
    EXPECT_FALSE(HabitTracker::shared().isCompleted(QUuid::fromString(ids[0]), QDateTime::currentDateTimeUtc()));
}

// The widgets' buttons run the application's widget intents, declared alike on both sides:
// the same names, titles and parameters.
TEST(WidgetHostIntents, EveryWidgetIntentIsTheApplicationsWidgetIntentOfThatName) {
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("declared")));
    installIntents(running);
    const ts::intents::Registry& registry = ts::intents::Registry::shared();
    // The walk starts from the widgets' side, so an application intent without a widget
    // counterpart goes unnoticed. Parameter names are compared as lists, which makes their order
    // count too.
    for (const tessaly_widgets::WidgetIntent* intent : tessaly_widgets::widgetIntents) {
        SCOPED_TRACE(intent->name.toStdString());
        const ts::intents::Definition* definition = registry.definition(intent->name);
        ASSERT_TRUE(definition);
        EXPECT_EQ(definition->title, intent->title);
        QStringList parameters;
        for (const ts::intents::Parameter& parameter : definition->parameters) parameters << parameter.name;
        EXPECT_EQ(parameters, intent->parameters);
    }
}
