/*
 * Answers one prompt from the command line and reports the result through a stream and an exit
 * code. The arguments are parsed first, then the AI engine is configured, and a coroutine connects
 * the saved local servers before it sends the request. That coroutine turns the exceptions it
 * catches into an outcome, so the caller only has to pick the stream and return the code.
 */
#include "Tessaly/App/AskCommand.h"

#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Errors.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/TessalyApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct AskOutcome {
    int code = 0;
    QString output;  // standard output on success, standard error otherwise
};

QString routeLine(const CorvaneAIResponse& response) {
    QString line = QStringLiteral("Route: ") + response.answeredBy();
    // The model is added only when it is present, non-empty and the answer is not from the demo: a
    // provider "P" with model "m" gives "Route: P (m)", otherwise just "Route: P".
    if (response.model && !response.model->isEmpty() && !response.fromDemo)
        line += QStringLiteral(" (") + *response.model + u')';
    return line;
}

// Takes the prompt by value so that the coroutine frame owns it; a reference could dangle once the
// coroutine suspends.
QCoro::Task<AskOutcome> ask(QString prompt) {
    // The local servers count as ready only once connected; the window connects in the
    // background, a single request waits for it.
    co_await LocalLLMDiscovery::shared().connectSavedServers();

    CorvaneAIClient::Request request;
    request.prompt = std::move(prompt);
    try {
        const CorvaneAIResponse response = co_await CorvaneAIClient::shared().ask(std::move(request));
        co_return AskOutcome{0, response.text + u'\n' + routeLine(response) + u'\n'};
    } catch (const ts::UserFacingError& error) {
        QString text = error.message() + u'\n';
        // The way to the mend: the link opens AI Settings in the window.
        if (corvane::needsAISettings(std::current_exception()))
            text += QStringLiteral("Open AI Settings: ") + QString::fromLatin1(corvane::kAISettingsLink) + u'\n';
        co_return AskOutcome{1, text};
    } catch (const std::exception& error) {
        co_return AskOutcome{1, QString::fromUtf8(error.what()) + u'\n'};
    }
}

}  // namespace

void writeCommandOutput(FILE* stream, const QString& text) {
    // The length written must be that of the UTF-8 bytes, not of the QString: "é" is one QChar but
    // two bytes.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

bool isAskCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Comparing six characters includes the equals sign, so "--ask=hi" matches and "--asking"
        // does not.
        if (std::strcmp(argv[i], "--ask") == 0 || std::strncmp(argv[i], "--ask=", 6) == 0) return true;
    }
    return false;
}

int runAskCommand(int argc, char** argv) {
    // Declared at function level so that an application created here outlives the wait below,
    // which needs its event loop.
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ts::app::kFallbackBundleIdentifier));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tessaly, a private personal organiser."));
    parser.addHelpOption();
    const QCommandLineOption askOption(QStringLiteral("ask"),
                                       QStringLiteral("Asks the AI engine once and prints the answer and its route."),
                                       QStringLiteral("prompt"));
    parser.addOption(askOption);
    if (!parser.parse(QCoreApplication::arguments())) {
        writeCommandOutput(stderr, QStringLiteral("tessaly: ") + parser.errorText() + u'\n');
        return 2;
    }
    const QString prompt = parser.value(askOption).trimmed();
    // The prompt is already trimmed, so one made only of spaces also ends here with code 2, before
    // the engine is configured.
    if (prompt.isEmpty()) {
        writeCommandOutput(stderr, QStringLiteral("tessaly: --ask needs a prompt\n"));
        return 2;
    }

    configureAIEngine();
    // Runs an event loop until the coroutine finishes, which keeps this function synchronous for
    // its caller.
    const AskOutcome outcome = QCoro::waitFor(ask(prompt));
    writeCommandOutput(outcome.code == 0 ? stdout : stderr, outcome.output);
    return outcome.code;
}
