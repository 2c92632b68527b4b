// The request engine's overhead per request: a whole ask (planning, masking, building the
// provider request, sending, reading the reply, unmasking, usage log) against a local
// server that answers at once, beside a bare HTTP request of the same body to the same
// server (its request made and posted as any caller does). Both go through the same
// QNetworkAccessManager, so one network thread serves both and the ratio measures the
// engine's own work, not where two network threads land. The two run in turns (rounds of
// 25 requests each, the order swapped every round, so that both see the same load of a
// shared machine). Twelve runs of 21 rounds each; every run prints the medians of both, of
// the round-by-round ratios, and of the CPU time the event-loop thread spends per request
// in each (far steadier than the wall clock). Goal: every run within 1.05 (wall) and 1.10
// (CPU). `--only engine|bare N` runs N requests of one kind alone, for a profiler.
//
// The keys live in the real keychain backend: the Secret Service when the session bus has
// one (run under bench/with-keyring for a private bus with a fresh keyring), else the
// private file. $TESSALY_KEYCHAIN=memory measures without a keyring.
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const QByteArray kReply = R"({"choices":[{"message":{"role":"assistant","content":"Done: wrote to ⟦EMAIL_1⟧."}}],)"
                          R"("usage":{"prompt_tokens":40,"completion_tokens":8}})";

// Answers every complete HTTP request at once with the same chat reply.
void serve(QTcpServer& server) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                const qsizetype lengthAt = buffer->toLower().indexOf("content-length:");
                const qsizetype length =
                    lengthAt < 0 ? 0
                                 : buffer->mid(lengthAt + 15, buffer->indexOf('\r', lengthAt) - lengthAt - 15)
                                       .trimmed()
                                       .toLongLong();
                if (buffer->size() < end + 4 + length) return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(kReply.size()) + "\r\nConnection: close\r\n\r\n" + kReply);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QCoro::Task<qint64> runEngine(CorvaneAIClient& engine, int count) {
    qint64 chars = 0;
    for (int i = 0; i < count; ++i) {
        CorvaneAIClient::Request request;
        request.prompt = QStringLiteral("Write a short note to ann@example.com about Friday's meeting.");
        chars += (co_await engine.ask(request)).text.size();
    }
    co_return chars;
}

// A bare request as a caller writes one: the request made (URL, headers, timeout) and posted.
QCoro::Task<qint64> runBare(QNetworkAccessManager& manager, const CorvaneProviderRequest& request, int count) {
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkReply* reply = manager.post(request.toNetworkRequest(), request.body);
        co_await reply;
        bytes += reply->readAll().size();
        reply->deleteLater();
    }
    co_return bytes;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU time of the calling thread (the one that runs the event loop), in nanoseconds.
qint64 threadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Wall-clock microseconds per request; adds the calling thread's CPU microseconds per
// request to `cpu` when given.
template <typename T>
double microsPer(int count, QCoro::Task<T>&& task, T& sink, std::vector<double>* cpu = nullptr) {
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuStart = threadCpuNanos();
    sink += QCoro::waitFor(std::move(task));
    if (cpu) cpu->push_back(static_cast<double>(threadCpuNanos() - cpuStart) / count / 1000);
    return static_cast<double>(clock.nsecsElapsed()) / count / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    serve(server);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

    ts::Preferences& prefs = ts::Preferences::standard();
    prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), base);
    prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
    ts::Keychain keychain{ts::Keychain::makeDefaultBackend()};
    std::printf("keychain: %s\n", qPrintable(keychain.backend()->name()));
    CorvaneAISettings settings{prefs};
    CorvaneAIKeys keys = settings.keys();
    keys.keychain.keychain = &keychain;
    settings.setKeys(keys);
    keys.setKey(QStringLiteral("gsk-bench"), CorvaneProvider::groq);
    keys.preload();  // as the application does at launch, on a worker
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    QNetworkAccessManager manager;
    CorvaneAIClient engine{settings, catalog, usage};
    engine.setTransport(std::make_shared<CorvaneNetworkTransport>(&manager));
    engine.setConditions([] { return CorvaneDeviceConditions{}; });

    // The bare peer sends what the engine sends: the same URL, headers and body.
    CorvaneRequestSpec spec;
    spec.provider = CorvaneProvider::groq;
    spec.model = corvane::defaultModel(CorvaneProvider::groq);
    spec.prompt = QStringLiteral("Write a short note to ⟦EMAIL_1⟧ about Friday's meeting.");
    spec.maxOutputTokens = 8192;
    spec.appName = QStringLiteral("Tessaly");
    const CorvaneProviderRequest bare = corvane::makeProviderRequest(spec, QStringLiteral("gsk-bench"));

    qint64 sink = 0;

    // `--only engine|bare N`: N requests of one kind and nothing else, for a profiler.
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QStringLiteral("--only")) {
        const int n = args.size() > 3 ? args.at(3).toInt() : 500;
        if (args.at(2) == QStringLiteral("engine"))
            microsPer(n, runEngine(engine, n), sink);
        else
            microsPer(n, runBare(manager, bare, n), sink);
        keys.setKey(QString(), CorvaneProvider::groq);
        return sink > 0 ? 0 : 1;
    }

    // Each run: rounds of `count` requests of each kind, the order swapped every round;
    // the run's figures are the medians of its rounds. Every run must meet the goal.
    const int count = 25, rounds = 21, runs = 12;
    const double wallGoal = 1.05, cpuGoal = 1.10;
    microsPer(count / 10, runEngine(engine, count / 10), sink);  // warm-up
    microsPer(count / 10, runBare(manager, bare, count / 10), sink);
    std::vector<double> runWall, runCpu, allEngine, allBare;
    std::printf("run  engine us  bare us  wall ratio  engine CPU us  bare CPU us  CPU ratio\n");
    for (int run = 0; run < runs; ++run) {
        std::vector<double> engineTimes, bareTimes, ratios, engineCpu, bareCpu, cpuRatios;
        for (int round = 0; round < rounds; ++round) {
            double viaEngine = 0, direct = 0;
            if (round % 2 == 0) viaEngine = microsPer(count, runEngine(engine, count), sink, &engineCpu);
            direct = microsPer(count, runBare(manager, bare, count), sink, &bareCpu);
            if (round % 2 == 1) viaEngine = microsPer(count, runEngine(engine, count), sink, &engineCpu);
            engineTimes.push_back(viaEngine);
            bareTimes.push_back(direct);
            ratios.push_back(viaEngine / direct);
            cpuRatios.push_back(engineCpu.back() / bareCpu.back());
        }
        runWall.push_back(median(ratios));
        runCpu.push_back(median(cpuRatios));
        allEngine.push_back(median(engineTimes));
        allBare.push_back(median(bareTimes));
        std::printf("%3d  %9.1f  %7.1f  %10.3f  %13.1f  %11.1f  %9.3f%s\n", run + 1, median(engineTimes),
                    median(bareTimes), runWall.back(), median(engineCpu), median(bareCpu), runCpu.back(),
                    runWall.back() <= wallGoal && runCpu.back() <= cpuGoal ? "" : "  OVER");
        std::fflush(stdout);
    }
    const double viaEngine = median(allEngine), direct = median(allBare);
    // Where the engine's own time goes: planning (settings, keys, catalogue, planner) and
    // the usage log (its save is queued for the preference writer).
    const int probes = 300;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < probes; ++i)
        sink += engine.planRoutes(spec.prompt, std::nullopt, CorvaneAITask::standard, std::nullopt, std::nullopt, true)
                    .size();
    const double planning = static_cast<double>(clock.nsecsElapsed()) / probes / 1000;
    clock.restart();
    for (int i = 0; i < probes; ++i)
        usage.recordSuccess(CorvaneRoute::provider(CorvaneProvider::groq), spec.model, 1, spec.prompt, kReply,
                            std::nullopt);
    const double accounting = static_cast<double>(clock.nsecsElapsed()) / probes / 1000;
    const int wallMet = int(std::count_if(runWall.begin(), runWall.end(), [&](double r) { return r <= wallGoal; }));
    const int cpuMet = int(std::count_if(runCpu.begin(), runCpu.end(), [&](double r) { return r <= cpuGoal; }));
    std::printf("engine ask against a local server: %.1f us per request (median of runs)\n", viaEngine);
    std::printf("  of which planning %.1f us, usage log %.1f us\n", planning, accounting);
    std::printf("peer, bare HTTP request of the same body to the same server: %.1f us per request\n", direct);
    std::printf("wall ratio engine / bare: median %.3f, worst %.3f; %d of %d runs <= %.2f\n", median(runWall),
                *std::max_element(runWall.begin(), runWall.end()), wallMet, runs, wallGoal);
    std::printf("event-loop CPU ratio engine / bare: median %.3f, worst %.3f; %d of %d runs <= %.2f\n", median(runCpu),
                *std::max_element(runCpu.begin(), runCpu.end()), cpuMet, runs, cpuGoal);
    keys.setKey(QString(), CorvaneProvider::groq);  // leaves the keyring as it was
    return sink > 0 ? 0 : 1;
}
