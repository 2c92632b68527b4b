#include "Tessaly/App/IntentCommand.h"

#include "Tessaly/App/AskCommand.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Intents/IntentBus.h"
#include "System/Intents/Intents.h"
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
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <memory>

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
    "       tessaly intent --list\n");

// Hands the call to the running instance; starts one when none answers.
Result forward(const QString& name, const QHash<QString, QString>& values) {
    ts::SingleInstance instance;
    const QJsonObject request = ts::intents::callRequest(name, values);
    QJsonObject answer;
    auto outcome = instance.request(request, &answer);
    if (outcome == ts::SingleInstance::RequestOutcome::noInstance) {
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
            return Result::failed(QStringLiteral("Tessaly is not running and could not be started"));
        QElapsedTimer waited;
        waited.start();
        // A starting instance listens before it can answer: ask again until it does.
        do {
            QThread::msleep(200);
            outcome = instance.request(request, &answer);
        } while (outcome != ts::SingleInstance::RequestOutcome::answered && waited.elapsed() < 30000);
    }
    if (outcome != ts::SingleInstance::RequestOutcome::answered)
        return Result::failed(QStringLiteral("the running Tessaly did not answer"));
    return Result::fromJson(answer);
}

}  // namespace

bool isIntentCommand(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "intent") == 0; }

int runIntentCommand(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ts::app::kFallbackBundleIdentifier));
    }
    Registry& registry = Registry::shared();
    registerPlanningIntents(registry);
    registerCaptureIntents(registry);

    const QStringList words = QCoreApplication::arguments().mid(2);
    if (words.isEmpty() || words.first() == QStringLiteral("--help") || words.first() == QStringLiteral("-h")) {
        writeCommandOutput(words.isEmpty() ? stderr : stdout, kUsage);
        return words.isEmpty() ? 2 : 0;
    }
    if (words.first() == QStringLiteral("--list")) {
        writeCommandOutput(stdout, registry.listing());
        return 0;
    }
    const QString name = words.first();
    const auto* definition = registry.definition(name);
    if (!definition)
        return finish(Result::invalid(
            QStringLiteral("there is no intent \"%1\" (tessaly intent --list shows them)").arg(name.left(60))));
    const auto values = Registry::parseAssignments(words.mid(1));
    if (const auto* why = std::get_if<QString>(&values)) return finish(Result::invalid(*why));
    const auto& raw = std::get<QHash<QString, QString>>(values);
    if (const auto checked = Registry::validate(*definition, raw); std::holds_alternative<QString>(checked))
        return finish(Result::invalid(std::get<QString>(checked)));
    return finish(forward(name, raw));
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
    registry.setSettle([] {
        return settleBeforeChanges(ts::FileProtection::standard(), SecretaryManager::shared(), ChiefOfStaff::shared());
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
