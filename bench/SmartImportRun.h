#pragma once
// One import through the Smart Import screen as the user does it, in this process: the
// screen shown with the application's importer and AI stack (no model reached), the file
// picked, the content waited for and the screen's repaint after it; the UI thread's
// longest event meanwhile, until the screen has settled, is measured by the benchmarks'
// probe.
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Documents/OfficeDocumentReader.h"
#include "Tessaly/Documents/Screens/SmartImportView.h"
#include "Tessaly/Documents/SmartDocumentImporter.h"
#include "Tessaly/Documents/SmartImportModel.h"
#include "bench/EventLoopProbe.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace bench {

// How long the event loop runs on for the screen to lay out and paint what it shows, ms.
constexpr int kSettling = 150;

inline void settle() {
    QEventLoop settling;
    QTimer::singleShot(kSettling, &settling, &QEventLoop::quit);
    settling.exec();
}

struct SmartImportRun {
    qint64 longestEvent = 0;  // ms
    double whole = 0;         // ms, the import and the repaint after it
};

// `starting` runs right before the import; `finished` gets the importer and the figures and
// gives the process's exit status. An import without content fails with status 1.
inline int runSmartImport(int argc, char** argv, const QString& path, const std::function<void()>& starting,
                          const std::function<int(const SmartDocumentImporter&, const SmartImportRun&)>& finished) {
    QApplication app(argc, argv);
    ts::Preferences prefs(QDir(qEnvironmentVariable("TESSALY_HOME")).filePath(QStringLiteral("prefs.json")));
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    CorvaneAISettings settings{prefs};
    CorvaneAIKeys keys = settings.keys();
    keys.keychain.keychain = &keychain;
    settings.setKeys(keys);
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient engine{settings, catalog, usage};
    LLMSettingsManager manager(settings, catalog, prefs);
    LLMClient llm(engine, manager);
    OfficeDocumentReader reader;
    SmartDocumentImporter importer(reader, llm);
    SmartImportView view(
        importer, [](QWidget*, std::function<void(const QString&)>) {},
        [](QWidget*, const QString&, const QString&) {});
    view.resize(1200, 800);
    view.show();
    settle();  // the screen's first paint, before the import

    EventLoopProbe probe;
    if (starting) starting();
    QElapsedTimer clock;
    clock.start();
    probe.start();
    QCoro::waitFor(view.model().handleFileSelection(path));
    QCoreApplication::processEvents();  // the screen's repaint after the content arrived
    SmartImportRun run;
    run.whole = double(clock.nsecsElapsed()) / 1e6;
    settle();  // what the screen does after it, in as many events as it takes
    probe.stop();
    run.longestEvent = probe.longest();
    if (!importer.extractedContent()) {
        std::fprintf(stderr, "no content: %s\n", qPrintable(importer.errorText()));
        return 1;
    }
    return finished(importer, run);
}

// One import in this process that prints "gap <ms> whole <ms> chars <n>".
inline int measureImportedText(int argc, char** argv, const QString& path) {
    return runSmartImport(argc, argv, path, {}, [](const SmartDocumentImporter& importer, const SmartImportRun& run) {
        std::printf("gap %lld whole %.1f chars %lld\n", static_cast<long long>(run.longestEvent), run.whole,
                    static_cast<long long>(importer.extractedContent()->rawText.size()));
        return 0;
    });
}

}  // namespace bench

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bench {

// The N of "--runs N" among the arguments, at least 1; `fallback` without one.
inline int runsArgument(int argc, char** argv, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}

// The "--measure PATH" run of this program in a new process, `runs` times (so that one
// run's peak memory is not the last one's), with TESSALY_HOME in `folder` and the
// offscreen platform unless one is set; hands each run's printed words to `report`. False
// when a run failed or printed fewer than `words` words.
inline bool measureInChildren(const char* program, const QString& path, const QTemporaryDir& folder, int runs,
                              qsizetype words, const std::function<void(int, const QList<QByteArray>&)>& report) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_HOME"), folder.filePath(QStringLiteral("home")));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QFileInfo(QString::fromLocal8Bit(program)).absoluteFilePath(), {QStringLiteral("--measure"), path});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) return false;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() < words) return false;
        report(run + 1, fields);
    }
    return true;
}

}  // namespace bench
