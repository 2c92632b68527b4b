#include "Tessaly/App/IntentCommand.h"

#include "Tessaly/App/AskCommand.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/CommandLine.h"
#include "System/Foundation/Text.h"
#include "System/Intents/IntentBus.h"
#include "System/Intents/Intents.h"
#include "System/Preferences/Preferences.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Capture/CaptureIntents.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

using ts::intents::Registry;
using ts::intents::Result;

namespace {

int finish(const Result& result) {
    if (result.ok()) {
        if (!result.text.isEmpty()) writeCommandOutput(stdout, result.text + u'\n');
    } else {
        writeCommandOutput(stderr, QStringLiteral("tessaly: ") + result.text + u'\n');
    }
    return result.exitCode();
}

const QString kUsage = QStringLiteral(
    "usage: tessaly intent NAME [ARG=VALUE...]\n"
    "       tessaly intent --list\n"
    "       tessaly intent --shortcuts\n");

// A value typed on the terminal is one line, at most this long.
constexpr std::size_t kMaximumTypedValue = 4096;

bool onTerminal(int descriptor) { return isatty(descriptor) == 1; }

// Asks for the value on the terminal; nothing at the end of input or for an over-long line.
std::optional<QString> askOnTerminal(const QString& title) {
    writeCommandOutput(stderr, title + QStringLiteral(": "));
    std::string line;
    if (!std::getline(std::cin, line) || line.size() > kMaximumTypedValue) return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

// Shows the answer where a call without a terminal (a launcher's action) is seen: a
// desktop notification. Nothing happens without a notification server.
void notifyOnDesktop(const QString& title, const Result& result) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Tessaly") << uint(0) << QStringLiteral("tessaly") << title << result.text << QStringList()
         << QVariantMap() << int(-1);
    QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// Whether the process `pid` still runs.
bool runs(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// Starts an instance for the call: without its window, on the offscreen platform when no
// display is there to start it on, its output apart from the caller's (who reads the
// call's answer alone, and whose `$(…)` would otherwise wait for the instance to end).
// It ends once it has answered. Its process id, or 0 when it could not be started.
qint64 startInstanceForCalls(int argc, char** argv) {
    QProcess instance;
    instance.setProgram(QCoreApplication::applicationFilePath());
    instance.setArguments({QStringLiteral("--") + QString::fromLatin1(kNoWindowOption)});
    instance.setStandardInputFile(QProcess::nullDevice());
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(QProcess::nullDevice());
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!ts::windowSystemExpected(argc, argv) &&
        (platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland"))) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        instance.setProcessEnvironment(environment);
    }
    qint64 pid = 0;
    return instance.startDetached(&pid) ? pid : 0;
}

// Hands the call to the running instance; starts one when none answers.
Result forward(const QString& name, const QHash<QString, QString>& values, int argc, char** argv) {
    const ts::SingleInstance instance;
    const QJsonObject request = ts::intents::callRequest(name, values);
    QJsonObject answer;
    auto outcome = instance.request(request, &answer);
    QElapsedTimer waited;
    waited.start();
    qint64 started = 0;
    // Nothing took the call: start an instance for it (again, should the one started end
    // first, such as one that found another starting) and ask until one answers.
    while (outcome == ts::SingleInstance::RequestOutcome::noInstance && waited.elapsed() < 30000) {
        if (!runs(started) && !(started = startInstanceForCalls(argc, argv)))
            return Result::failed(QStringLiteral("Tessaly is not running and could not be started"));
        QThread::msleep(100);
        outcome = instance.request(request, &answer);
    }
    if (outcome != ts::SingleInstance::RequestOutcome::answered)
        return Result::failed(QStringLiteral("the running Tessaly did not answer"));
    return Result::fromJson(answer);
}

}  // namespace

bool isIntentCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "intent") == 0; }

int runIntentCommand(int argc, char** argv, IntentCommandWindows windows) {
    Registry& registry = Registry::shared();
    registerPlanningIntents(registry);
    registerCaptureIntents(registry);
    QStringList words;
    for (int i = 2; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    const QString name = words.value(0);
    const auto* definition = registry.definition(name);
    const auto values = Registry::parseAssignments(words.mid(1));
    const auto* given = std::get_if<QHash<QString, QString>>(&values);
    // Required values the call left out.
    QList<ts::intents::Parameter> missing;
    if (definition && given)
        for (const ts::intents::Parameter& parameter : definition->parameters)
            if (!parameter.defaultValue && !given->contains(parameter.name)) missing << parameter;
    const bool terminal = onTerminal(STDIN_FILENO);
    // A dialog asks for them when there is no terminal but a display: only then a widgets
    // application. With neither, the call fails at once, naming the first one missing.
    const bool dialogs = !terminal && !missing.isEmpty() && windows.makeApplication && windows.askInDialog &&
                         ts::windowSystemExpected(argc, argv);

    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = dialogs ? windows.makeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ts::app::kFallbackBundleIdentifier));
    }

    if (words.isEmpty() || words.first() == QStringLiteral("--help") || words.first() == QStringLiteral("-h")) {
        writeCommandOutput(words.isEmpty() ? stderr : stdout, kUsage);
        return words.isEmpty() ? 2 : 0;
    }
    if (words.first() == QStringLiteral("--list")) {
        writeCommandOutput(stdout, registry.listing());
        return 0;
    }
    if (words.first() == QStringLiteral("--shortcuts")) {
        writeCommandOutput(stdout, shortcutListing());
        return 0;
    }
    if (!definition)
        return finish(Result::invalid(QStringLiteral("there is no intent \"%1\" (tessaly intent --list shows them)")
                                          .arg(ts::cleanOutsideText(name, 60))));
    if (!given) return finish(Result::invalid(std::get<QString>(values)));
    QHash<QString, QString> raw = *given;
    const bool canShowDialogs = QCoreApplication::instance()->inherits("QGuiApplication");
    for (const ts::intents::Parameter& parameter : std::as_const(missing)) {
        std::optional<QString> value;
        if (terminal)
            value = askOnTerminal(parameter.title);
        else if (dialogs && canShowDialogs)
            value = windows.askInDialog(parameter.title);
        if (value) raw.insert(parameter.name, *value);
    }
    if (const auto checked = Registry::validate(*definition, raw); std::holds_alternative<QString>(checked))
        return finish(Result::invalid(std::get<QString>(checked)));
    const Result result = forward(name, raw, argc, argv);
    // Run from a launcher's action (no terminal in a desktop session): the answer shows there.
    const bool desktop = qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!terminal && !onTerminal(STDOUT_FILENO) && desktop) notifyOnDesktop(definition->title, result);
    return finish(result);
}

void installIntents(ts::SingleInstance& instance) {
    Registry& registry = Registry::shared();
    registerPlanningIntents(registry);
    registerCaptureIntents(registry);
    registry.setGate([](const ts::intents::Definition& definition) -> std::optional<QString> {
        if (definition.touchesData && TSAppLockService::shared().showsLockScreen())
            return QStringLiteral("Tessaly is locked. Unlock it in its window, then try again.");
        return std::nullopt;
    });
    registry.setSettle([]() -> QCoro::Task<> {
        QCoro::Task<> settling = settleBeforeChanges(ts::FileProtection::standard(), SecretaryManager::shared(),
                                                     ChiefOfStaff::shared(), SecureStore::shared());
        co_await std::move(settling);
        // Settings changed so far are on disk (or refused, and told) before the answer.
        QFuture<void> written = ts::Preferences::written();
        co_await written;
    });
    // Changes a locked store refused are no success.
    registry.setSaveCheck([] { return DataNotices::shared().watchRefusals(); });
    instance.setRequestHandler([&registry](QJsonObject request) -> QCoro::Task<QJsonObject> {
        QString name;
        QHash<QString, QString> values;
        if (!ts::intents::readCallRequest(request, &name, &values))
            co_return Result::invalid(QStringLiteral("the request is not an intent call")).toJson();
        const Result result = co_await registry.perform(std::move(name), std::move(values));
        co_return result.toJson();
    });
}

void exportIntentsOnSessionBus(QObject* owner) {
    auto* bus = new ts::intents::IntentBus(Registry::shared(), owner);
    // Connecting to the bus and claiming the name wait on the bus daemon: not on this thread.
    QCoro::connect(
        bus->exportInBackground([] { return QDBusConnection::sessionBus(); }, ts::app::bundleIdentifierOrFallback()),
        bus, [](const QString& error) {
            if (!error.isEmpty())
                TSAppLogger::shared().logWarning(QStringLiteral("Intents are not on the session bus: ") + error);
        });
}
