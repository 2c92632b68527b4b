// A network scan for model servers over a whole /24 of closed ports on the loopback
// range (127.0.1.1-254, nothing listening), with the scan's own parallelism, beside one
// probe of one closed port. The scan is bounded by its probe time-out (5 s).
#include "System/Preferences/Preferences.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    ts::Preferences prefs(home.filePath(QStringLiteral("prefs.json")));
    LocalLLMDiscovery discovery(prefs);

    // A port that was free a moment ago: nothing listens there on any loopback address.
    int port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    discovery.setScanPortsForTesting(port, port);
    QStringList hosts;
    for (int i = 1; i <= 254; ++i) hosts.append(QStringLiteral("127.0.1.%1").arg(i));

    QElapsedTimer clock;
    const int runs = 5;
    double single = 1e18, scan = 1e18;
    for (int run = 0; run < runs; ++run) {
        clock.start();
        QCoro::waitFor(discovery.probeServer(QStringLiteral("127.0.1.1"), port, CorvaneProvider::ollamaLocal, 5));
        single = std::min(single, clock.nsecsElapsed() / 1e6);
        clock.start();
        QCoro::waitFor(discovery.scanHosts(CorvaneProvider::ollamaLocal, hosts));
        scan = std::min(scan, clock.nsecsElapsed() / 1e6);
    }
    const double bound = LocalLLMDiscovery::kScanProbeTimeout * 1000;
    std::printf("scan of 254 closed loopback hosts, %d probes at once: %.1f ms (best of %d)\n",
                LocalLLMDiscovery::kMaxParallelProbes, scan, runs);
    std::printf("peer, one probe of one closed port: %.2f ms\n", single);
    std::printf("ratio scan / one probe: %.1f; bound %.0f ms: %s\n", scan / single, bound,
                scan <= bound ? "within" : "EXCEEDED");
    return scan <= bound ? 0 : 1;
}
