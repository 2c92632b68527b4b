// The capture and read-out intents from a shell: the real program runs as the instance
// (offscreen, its AI a local server at a fake provider on 127.0.0.1, its
// session bus a private one) and `tessaly intent` and gdbus call it.
#include "System/Intents/IntentBus.h"
#include "System/Intents/Intents.h"
#include "System/Preferences/Preferences.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/App/IntentCommand.h"
#include "Tessaly/App/Screens/IntentValueDialog.h"
#include "Tessaly/App/TessalyApp.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Support/NotificationServer.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <gtest/gtest.h>

namespace capture_intent_command_tests {

// A chat answer that also lists a model, for the local server's health checks.
FakeProviderServer::Reply localReply(const QString& text) {
    // A chat reply and a model list share one JSON object: the reply keeps its own fields and
    // gains a "data" array with one model id. A server that gives this same body to every request
    // therefore satisfies the health check and the chat call alike, in whatever order and number
    // they come.
    QJsonObject body = QJsonDocument::fromJson(FakeProviderServer::chatReply(text)).object();
    body[QStringLiteral("data")] = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("local-model")}}};
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// One long-lived instance per test, with short-lived client processes calling it. Both sides get
// the same environment, so they meet on the same private bus. Members are destroyed in reverse
// order, so the process object goes before the notification daemon and the fake server it talks
// to.
struct CaptureIntentCommandTest : testing::Test {
    FakeProviderServer server;
    ts::test::NotificationServer notifications{QStringLiteral("capture-intent-notifications")};
    QProcess running;
    QProcessEnvironment env = apptest::programEnvironment(QStringLiteral("memory"));

    // The order matters: the settings, the server's default reply and the bus address must all be
    // in place before the instance starts, because a process takes its environment once, at its
    // start.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) TS_PEER_MISSING("gdbus");
        notifications.start();
        if (!notifications.isRunning()) TS_PEER_MISSING("python3-dbusmock's notification daemon");
        ts::Preferences& prefs = ts::Preferences::standard();
        CorvaneAISettings settings{prefs};
        settings.setEngine(CorvaneAIEngine::custom);
        settings.setSelectedProvider(CorvaneProvider::lmStudio);
        prefs.set(LocalLLMDiscovery::customHostKey(CorvaneProvider::lmStudio), QStringLiteral("127.0.0.1"));
        prefs.set(LocalLLMDiscovery::customPortKey(CorvaneProvider::lmStudio), QUrl(server.baseURL()).port());
        prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
        // The instance is a separate process and can't see values held in this one's memory, so
        // the settings have to be on disk before it starts.
        ts::Preferences::flushAll();
        // The instance finds the local server as it starts: it answers from the first request on.
        server.setDefaultReply(localReply(QStringLiteral("TYPE: reminder\nTITLE: Call the bank\nTIME: 15:00")));
        // This bus is the one the notification daemon listens on, so a notification sent by any
        // process started with this environment can later be found in notifyCalls().
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), notifications.address());
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        running.setProcessEnvironment(env);
        // The instance's error output goes straight to the test's own, where it helps explain a
        // failed start.
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A start of its own (one started for a call would end once it has answered it).
        running.start(apptest::tessalyProgram(), {});
        ASSERT_TRUE(running.waitForStarted());
        // Ready once it answers a call (asking directly never starts another instance).
        const ts::SingleInstance probe;
        // The probe asks for something that logs nothing the test counts: however many tries it
        // takes, the first log-water below still says 1/8.
        const QJsonObject ask = ts::intents::callRequest(QStringLiteral("check-habits"), {});
        ASSERT_TRUE(ts::test::waitUntil(
            [&] {
                QJsonObject answer;
                // Only a real answer ends the wait. Any other outcome, as while the instance is
                // still starting, leads to another try.
                return probe.request(ask, &answer, 2000) == ts::SingleInstance::RequestOutcome::answered;
            },
            30000));
    }
    // googletest calls this even when SetUp stopped early, so the process may never have been
    // started.
    void TearDown() override {
        // Without this return the process id would be 0, and kill(0, SIGTERM) signals the whole
        // process group, the test program included.
        if (running.state() == QProcess::NotRunning) return;
        ::kill(pid_t(running.processId()), SIGTERM);
        // SIGTERM gives the instance 20 seconds to end by itself before it is killed. The wait
        // blocks this thread, so the fake server answers nothing meanwhile.
        if (!running.waitForFinished(20000)) running.kill();
    }
    // Gives back the exit code and both outputs unjudged, for the calls that are expected to be
    // refused or to fail.
    apptest::ProcessRun intent(const QStringList& words) {
        return apptest::runToEnd(apptest::tessalyProgram(), QStringList{QStringLiteral("intent")} + words, env);
    }
    // For calls that must succeed. A bad exit code is recorded with the words and the error text,
    // and the output is still returned, so the caller's comparison shows as well.
    QString say(const QStringList& words) {
        const apptest::ProcessRun run = intent(words);
        EXPECT_EQ(run.code, 0) << words.join(u' ').toStdString() << ": " << run.err.toStdString();
        return run.out;
    }
    // `arguments` is a dictionary in GVariant text: quotes make a string and angle brackets wrap
    // it as a variant. In {'minutesFromNow': <'-1'>} the number thus travels as a string, as it
    // does from the shell.
    apptest::ProcessRun gdbus(const QString& name, const QString& arguments) {
        return apptest::runToEnd(
            QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
             QStringLiteral("app.tessaly.Tessaly"), QStringLiteral("--object-path"),
             QString::fromLatin1(ts::intents::kBusObjectPath), QStringLiteral("--method"),
             QString::fromLatin1(ts::intents::kBusInterface) + QStringLiteral(".Perform"), name, arguments},
            env);
    }
};

}  // namespace capture_intent_command_tests
using capture_intent_command_tests::CaptureIntentCommandTest;
using capture_intent_command_tests::localReply;

// All steps share one instance, so what they log adds up and their order is part of the expected
// texts: the water total, the last mood and the server's reply carry over from step to step.
TEST_F(CaptureIntentCommandTest, AddsCapturesLogsAndReadsOutFromTheShellAndTheBus) {
    // A priority is matched without regard to case or to blanks around it.
    for (const char* priority : {"priority=URGENT", "priority=high "})
        EXPECT_EQ(say({QStringLiteral("add-task"), QStringLiteral("taskDescription=Call the bank"),
                       QString::fromUtf8(priority)}),
                  QStringLiteral("Task added: Call the bank\n"));
    // Nothing from outside reaches the terminal as a control: not in a title said back, nor
    // in a refusal that quotes a value.
    EXPECT_EQ(say({QStringLiteral("add-task"), QStringLiteral("taskDescription=\x1b]0;owned\x07Pay\x1b[2J rent")}),
              QStringLiteral("Task added: Pay rent\n"));
    // A description that is only white space is refused, as an empty typed title is.
    const apptest::ProcessRun blank = intent({QStringLiteral("add-task"), QStringLiteral("taskDescription=   ")});
    // Exit code 2 means the value was refused. A call that was accepted but whose work failed ends
    // with 1, as the failed capture below does.
    EXPECT_EQ(blank.code, 2);
    EXPECT_EQ(blank.err, QStringLiteral("tessaly: taskDescription is empty\n"));
    const apptest::ProcessRun veryHigh = intent(
        {QStringLiteral("add-task"), QStringLiteral("taskDescription=x"), QStringLiteral("priority=very\x1b[2Jhigh")});
    EXPECT_EQ(veryHigh.code, 2);
    // The whole escape sequence is dropped, not just its first byte: "very", ESC[2J, "high" is
    // quoted as "veryhigh", with no "[2J" left in it.
    EXPECT_EQ(veryHigh.err, QStringLiteral("tessaly: priority must be one of urgent, high, medium, low, not "
                                           "\"veryhigh\"\n"));
    EXPECT_EQ(say({QStringLiteral("add-task"), QStringLiteral("taskDescription=Pay rent")}),
              QStringLiteral("Task added: Pay rent\n"));
    // Without minutesFromNow the reminder is set 60 minutes ahead.
    EXPECT_EQ(say({QStringLiteral("set-reminder"), QStringLiteral("reminderText=Stretch")}),
              QStringLiteral("Reminder set: Stretch in 60 minutes\n"));
    EXPECT_EQ(say({QStringLiteral("set-reminder"), QStringLiteral("reminderText=Stretch"),
                   QStringLiteral("minutesFromNow=1")}),
              QStringLiteral("Reminder set: Stretch in 1 minutes\n"));
    // Zero is the lower end of the range and is accepted, not taken for a missing value that would
    // become 60.
    EXPECT_EQ(
        say({QStringLiteral("set-reminder"), QStringLiteral("reminderText=Now"), QStringLiteral("minutesFromNow=0")}),
        QStringLiteral("Reminder set: Now in 0 minutes\n"));
    // The values just outside the range on either side. 525600 minutes are 365 days.
    for (const char* bad : {"minutesFromNow=-1", "minutesFromNow=525601"}) {
        const apptest::ProcessRun refused =
            intent({QStringLiteral("set-reminder"), QStringLiteral("reminderText=x"), QString::fromUtf8(bad)});
        EXPECT_EQ(refused.code, 2) << bad;
        EXPECT_TRUE(refused.err.contains(QStringLiteral("minutesFromNow must be from 0 to 525600")))
            << refused.err.toStdString();
    }

    // The default reply from SetUp is still in force here: a reminder titled "Call the bank" at
    // 15:00, which agrees with the 3pm in the captured text.
    EXPECT_EQ(say({QStringLiteral("quick-capture"), QStringLiteral("captureText=remind me to call the bank at 3pm")}),
              QStringLiteral("Reminder created: Call the bank\n"));
    // Nothing sets the reply back, so every later step runs with an AI server that fails, and its
    // expected text must not depend on an answer from it.
    server.setDefaultReply(FakeProviderServer::status(500));
    const apptest::ProcessRun failed =
        intent({QStringLiteral("quick-capture"), QStringLiteral("captureText=buy milk")});
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.startsWith(QStringLiteral("tessaly: "))) << failed.err.toStdString();

    // Without a number one glass is logged. The total then runs on: 1, and with the next call 1 +
    // 2 = 3 of 8.
    EXPECT_EQ(say({QStringLiteral("log-water")}), QStringLiteral("Logged 1 glass. Today: 1/8\n"));
    EXPECT_EQ(say({QStringLiteral("log-water"), QStringLiteral("glasses=2")}),
              QStringLiteral("Logged 2 glasses. Today: 3/8\n"));
    // A refused amount changes nothing: the wellness check below still counts 3 glasses.
    EXPECT_EQ(intent({QStringLiteral("log-water"), QStringLiteral("glasses=-1")}).code, 2);
    // The energy is not given but follows from the mood: low gives Low, okay gives Moderate. The
    // mood's name is matched without regard to case.
    EXPECT_EQ(say({QStringLiteral("log-mood"), QStringLiteral("moodText=Low")}),
              QStringLiteral("Mood logged: Low, energy: Low\n"));
    EXPECT_EQ(say({QStringLiteral("log-mood"), QStringLiteral("moodText=okay")}),
              QStringLiteral("Mood logged: Okay, energy: Moderate\n"));
    const apptest::ProcessRun ecstatic = intent({QStringLiteral("log-mood"), QStringLiteral("moodText=ecstatic")});
    EXPECT_EQ(ecstatic.code, 2);
    EXPECT_EQ(ecstatic.err,
              QStringLiteral("tessaly: moodText must be one of great, good, okay, low, bad, not \"ecstatic\"\n"));
    EXPECT_EQ(say({QStringLiteral("check-habits")}), QStringLiteral("No habits due today.\n"));
    // The mood is the last one accepted, Okay: neither the earlier Low nor the refused "ecstatic"
    // shows. The blank before the line break belongs to the text.
    EXPECT_EQ(say({QStringLiteral("wellness-check")}),
              QStringLiteral("Wellness score: not recorded. Water: 3/8. Mood: Okay. \n"));
    EXPECT_TRUE(say({QStringLiteral("get-briefing")}).endsWith(QStringLiteral("3 glasses of water. \n")));

    // Either form passes: the sentence that nothing is urgent, or a list numbered from 1.
    const QString attention = say({QStringLiteral("needs-attention")});
    EXPECT_TRUE(attention.startsWith(QStringLiteral("Nothing urgent. Work health is ")) ||
                attention.startsWith(QStringLiteral("1. ")))
        << attention.toStdString();

    // On a terminal a missing required value is asked for under its title.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty()) TS_PEER_MISSING("script (util-linux)");
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    // script runs the command on a pseudo-terminal, so the program finds a terminal although the
    // test talks to it through pipes. -q leaves out script's own messages, and -e passes on the
    // program's exit code, without which the check of exitCode() below would say nothing about the
    // program.
    terminal.start(script, {QStringLiteral("-qec"), apptest::tessalyProgram() + QStringLiteral(" intent add-task"),
                            QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForStarted());
    ASSERT_TRUE(ts::test::waitUntil(
        [&] {
            // Each read takes the output away, so the final check sees only what came after the
            // prompt. An early exit also ends the wait, instead of using up all of it.
            return terminal.readAllStandardOutput().contains("Task Description: ") ||
                   terminal.state() == QProcess::NotRunning;
        },
        20000));
    terminal.write("Water the plants\n");
    ASSERT_TRUE(ts::test::waitUntil([&] { return terminal.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(terminal.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(terminal.readAllStandardOutput()).contains(QStringLiteral("Task added: Water the plants")));

    // Run from a launcher (no terminal, a desktop session) the answer is also a notification.
    QProcessEnvironment desktop = env;
    // SetUp removed both display variables from env, so this copy alone names a display.
    desktop.insert(QStringLiteral("DISPLAY"), QStringLiteral(":404"));
    const apptest::ProcessRun launched = apptest::runToEnd(
        apptest::tessalyProgram(), {QStringLiteral("intent"), QStringLiteral("check-habits")}, desktop);
    EXPECT_EQ(launched.code, 0) << launched.err.toStdString();
    bool notified = false;
    // One matching call is enough, since the daemon may have received other notifications from the
    // instance too.
    for (const auto& call : notifications.notifyCalls())
        notified |= call.summary == u"Check Habits" && call.body == u"No habits due today.";
    EXPECT_TRUE(notified);

    // The same calls on the session bus give the same texts.
    apptest::ProcessRun run = gdbus(QStringLiteral("log-mood"), QStringLiteral("{'moodText': <'okay'>}"));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // gdbus prints the reply as a tuple, and a tuple of one value is written with a comma after
    // it.
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("('Mood logged: Okay, energy: Moderate',)"));
    run = gdbus(QStringLiteral("log-mood"), QStringLiteral("{'moodText': <'ecstatic'>}"));
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("great, good, okay, low, bad"))) << run.err.toStdString();
    run = gdbus(QStringLiteral("check-habits"), QStringLiteral("{}"));
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("('No habits due today.',)"));
    run = gdbus(QStringLiteral("set-reminder"), QStringLiteral("{'reminderText': <'x'>, 'minutesFromNow': <'-1'>}"));
    EXPECT_NE(run.code, 0);
    // On the bus the kind of refusal is told by the error's name, where the shell has exit code 2.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Intents.Error.InvalidArguments"))) << run.err.toStdString();
}

TEST(CaptureShortcutsCommand, ListsTheTenShortcutsAndTheDesktopEntryOffersThem) {
    const apptest::ProcessRun run =
        apptest::runToEnd(apptest::tessalyProgram(), {QStringLiteral("intent"), QStringLiteral("--shortcuts")},
                          apptest::programEnvironment(QStringLiteral("memory")));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QList<int> phrases;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        // A line that isn't indented starts a shortcut with a count of 0, and each indented
        // "phrase:" line below adds to the last count. A heading with four phrases gives the
        // leading 4. The check for an empty list keeps last() from being called before the first
        // heading.
        if (!line.startsWith(u' '))
            phrases << 0;
        else if (!phrases.isEmpty() && line.trimmed().startsWith(QStringLiteral("phrase:"))) {
            ++phrases.last();
            EXPECT_TRUE(line.endsWith(QStringLiteral(" Tessaly\""))) << line.toStdString();
        }
    }
    // Comparing the whole list checks three things at once: that there are ten shortcuts, how many
    // phrases each has, and their order.
    EXPECT_EQ(phrases, (QList<int>{4, 2, 3, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("get-briefing  \"Get Briefing\"  symbol: newspaper.fill\n")));

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty()) TS_PEER_MISSING("desktop-file-validate (desktop-file-utils)");
    const QString entry = ts::test::sourceFolder() + QStringLiteral("/data/tessaly.desktop");
    const apptest::ProcessRun checked = apptest::runToEnd(validate, {entry}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(checked.code, 0) << checked.out.toStdString() << checked.err.toStdString();
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks around the pattern make it match a whole line, so an Exec with further
    // arguments wouldn't count.
    for (const char* name : {"get-briefing", "needs-attention", "add-task", "set-reminder", "quick-capture",
                             "check-schedule", "log-water", "log-mood", "plan-my-day", "start-focus"})
        EXPECT_TRUE(text.contains(QStringLiteral("\nExec=tessaly intent %1\n").arg(QString::fromLatin1(name)))) << name;
}

TEST(IntentValueDialog, AsksForTheValueUnderTheParametersTitle) {
    QString title;
    // askIntentValue() returns only when its dialog closes, so the timer is set first and fires
    // inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ok"));
        // An empty value can't be confirmed. click() does nothing on a disabled button, so the
        // value returned below also shows that typing enabled it.
        EXPECT_FALSE(ok->isEnabled());
        dialog->findChild<QLineEdit*>(QStringLiteral("value"))->setText(QStringLiteral("Call the bank"));
        ok->click();
    });
    EXPECT_EQ(askIntentValue(QStringLiteral("Task Description")), QStringLiteral("Call the bank"));
    EXPECT_EQ(title, QStringLiteral("Task Description"));

    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    // Cancelling gives no value at all, which a caller can tell from an empty text.
    EXPECT_EQ(askIntentValue(QStringLiteral("Reminder")), std::nullopt);
}
