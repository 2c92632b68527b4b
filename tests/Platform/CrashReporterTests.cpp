// The crash log: an uncaught exception or a fatal signal in a child process leaves a
// record that the next start reads and writes to the log.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TSCrashReporter.h"
#include "tests/Platform/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <gtest/gtest.h>

namespace {

const QString kKey = QString::fromLatin1(TSCrashReporter::key);

// The stored list as another reader of the format sees it.
QJsonArray storedArray(ts::Preferences& prefs) {
    prefs.reload();
    return QJsonDocument::fromJson(prefs.dataValue(kKey).value_or(QByteArray())).array();
}

// The child dies on purpose: no core file is left behind.
void noCoreFile() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

[[noreturn]] void throwOnAThread() {
    noCoreFile();
    TSCrashReporter::installUncaughtExceptionHandler();
    std::thread([] { throw std::runtime_error("the ledger ran out of pages"); }).join();
    std::_Exit(0);
}

[[noreturn]] void faultWithSignal() {
    noCoreFile();
    TSCrashReporter::installUncaughtExceptionHandler();
    std::raise(SIGSEGV);
    std::_Exit(0);
}

}  // namespace

TEST(TSCrashReporter, UncaughtExceptionsAreStoredOldestFirstAndTheNextStartLogsThem) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's data folder
    ts::Preferences& prefs = ts::Preferences::standard();
    ts::Preferences::flushAll();  // a write in progress would hold its lock in the child forever
    EXPECT_DEATH(throwOnAThread(), "");
    QJsonArray stored = storedArray(prefs);
    ASSERT_EQ(stored.size(), 1);
    ts::Preferences::flushAll();  // a write in progress would hold its lock in the child forever
    EXPECT_DEATH(throwOnAThread(), "");
    stored = storedArray(prefs);
    ASSERT_EQ(stored.size(), 2);

    const QJsonObject log = stored.at(1).toObject();
    EXPECT_EQ(log.keys(),
              (QStringList{QStringLiteral("appVersion"), QStringLiteral("date"), QStringLiteral("id"),
                           QStringLiteral("message"), QStringLiteral("osVersion"), QStringLiteral("stackTrace")}));
    EXPECT_EQ(log.value(QStringLiteral("message")).toString(),
              QStringLiteral("std::runtime_error: the ledger ran out of pages"));
    EXPECT_TRUE(log.value(QStringLiteral("stackTrace")).toString().contains(u'\n'));
    EXPECT_TRUE(log.value(QStringLiteral("date")).isDouble());
    EXPECT_NE(stored.at(0).toObject().value(QStringLiteral("id")), log.value(QStringLiteral("id")));
    EXPECT_EQ(log.value(QStringLiteral("id")).toString(), log.value(QStringLiteral("id")).toString().toUpper());

    // The next start.
    LogCapture capture;
    TSCrashReporter reporter(prefs);
    reporter.load();
    ASSERT_EQ(reporter.crashLogs().size(), 2);
    EXPECT_LE(reporter.crashLogs().at(0).date, reporter.crashLogs().at(1).date);
    ASSERT_EQ(capture.lines.size(), 1);
    EXPECT_TRUE(capture.lines.first().contains(QStringLiteral("std::runtime_error: the ledger ran out of pages")))
        << capture.lines.first().toStdString();
}

TEST(TSCrashReporter, FatalSignalLeavesAMinimalRecordThatLoadFoldsIn) {
    GTEST_FLAG_SET(death_test_style, "fast");
    ts::Preferences::flushAll();  // a write in progress would hold its lock in the child forever
    EXPECT_DEATH(faultWithSignal(), "");
    ASSERT_TRUE(QFile::exists(TSCrashReporter::signalRecordPath()));

    ts::Preferences& prefs = ts::Preferences::standard();
    LogCapture capture;
    TSCrashReporter reporter(prefs);
    reporter.load();
    ASSERT_EQ(reporter.crashLogs().size(), 1);
    const TSCrashReporter::CrashLog& log = reporter.crashLogs().first();
    EXPECT_EQ(log.message, QStringLiteral("Fatal signal SIGSEGV (11)"));
    EXPECT_TRUE(log.stackTrace.isEmpty());
    EXPECT_LE(qAbs(log.date.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_FALSE(QFile::exists(TSCrashReporter::signalRecordPath()));  // folded in once
    EXPECT_EQ(storedArray(prefs).size(), 1);
    ASSERT_EQ(capture.lines.size(), 1);
    EXPECT_TRUE(capture.lines.first().contains(QStringLiteral("SIGSEGV")));
}

TEST(TSCrashReporter, LoadSaveAndUnreadableData) {
    ts::Preferences& prefs = ts::Preferences::standard();
    TSCrashReporter reporter(prefs);
    reporter.save();  // nothing loaded: an empty array
    EXPECT_EQ(prefs.dataValue(kKey), QByteArray("[]"));

    const TSCrashReporter::CrashLog earlier{
        QUuid::createUuid(),       QStringLiteral("boom"),  QString(), QDateTime::currentDateTimeUtc(),
        QStringLiteral("unknown"), QStringLiteral("Debian")};
    reporter.setCrashLogs({earlier});
    reporter.save();
    TSCrashReporter next(prefs);
    next.load();
    EXPECT_EQ(next.crashLogs(), QList<TSCrashReporter::CrashLog>{earlier});

    // Unreadable data leaves the loaded list as it is; the handler starts a new list.
    prefs.set(kKey, QByteArray("not json"));
    next.load();
    EXPECT_EQ(next.crashLogs().size(), 1);
    TSCrashReporter::handleUncaughtException(prefs, QStringLiteral("again"), QString());
    const QJsonArray stored = storedArray(prefs);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()[QStringLiteral("message")].toString(), QStringLiteral("again"));
    EXPECT_EQ(stored.first()[QStringLiteral("stackTrace")].toString(), QString());
}

TEST(TSCrashReporter, VersionTexts) {
    // The test program sets no version: a crash says "unknown", the settings rows fall back.
    EXPECT_EQ(TSCrashReporter::crashAppVersion(), QStringLiteral("unknown"));
    EXPECT_EQ(TSCrashReporter::appVersionText(), QStringLiteral("1.0.0"));
    EXPECT_EQ(TSCrashReporter::appBuildText(), QStringLiteral("1"));
}
