#include "System/Lifecycle/TerminationSignals.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <gtest/gtest.h>

using namespace ts;

TEST(Preferences, StoredFalseMissingAndTextFalseAreThreeAnswers) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("p.json"));
    {
        Preferences p(path);
        p.set(QStringLiteral("flag"), false);
        p.set(QStringLiteral("text"), QStringLiteral("false"));
    }
    Preferences p(path);  // read back from the file
    EXPECT_EQ(p.boolValue(QStringLiteral("flag")), std::optional<bool>(false));
    EXPECT_EQ(p.boolValue(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(p.boolValue(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(p.stringValue(QStringLiteral("text")), std::optional<QString>(QStringLiteral("false")));
}

TEST(Preferences, KeepsEveryTypeAcrossReload) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("p.json"));
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1234567890123, Qt::UTC);
    {
        Preferences p(path);
        p.set(QStringLiteral("int"), 7);
        p.set(QStringLiteral("double"), 2.5);
        p.set(QStringLiteral("data"), QByteArray("\x00\x01", 2));
        p.set(QStringLiteral("date"), date);
        p.set(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        p.set(QStringLiteral("dict"), QVariantMap{{QStringLiteral("k"), true}});
        EXPECT_FALSE(p.set(QStringLiteral("nan"), std::nan("")));
    }
    Preferences p(path);
    EXPECT_EQ(p.integerValue(QStringLiteral("int")), 7);
    EXPECT_EQ(p.doubleValue(QStringLiteral("int")), 7.0);
    EXPECT_EQ(p.integerValue(QStringLiteral("double")), std::nullopt);
    EXPECT_EQ(p.doubleValue(QStringLiteral("double")), 2.5);
    EXPECT_EQ(p.dataValue(QStringLiteral("data")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(p.dateValue(QStringLiteral("date")), date);
    EXPECT_EQ(p.stringArray(QStringLiteral("list")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(p.dictionaryValue(QStringLiteral("dict"))->value(QStringLiteral("k")), QVariant(true));
    EXPECT_FALSE(p.contains(QStringLiteral("nan")));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);  // no group or other bits
}

TEST(Preferences, SignalsPerKeyAndRemovesSuites) {
    Preferences& group = Preferences::suite(QStringLiteral("group.app.tessaly"));
    QSignalSpy spy(&group, &Preferences::changed);
    group.set(QStringLiteral("a"), 1);
    group.remove(QStringLiteral("a"));
    group.remove(QStringLiteral("a"));  // absent: no signal
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("a"));
    group.set(QStringLiteral("b"), true);
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(group.filePath()); }));  // written by the writer
    Preferences::removeSuite(QStringLiteral("group.app.tessaly"));
    EXPECT_FALSE(QFile::exists(group.filePath()));
    EXPECT_FALSE(group.contains(QStringLiteral("b")));
    EXPECT_NE(&group, &Preferences::standard());
}

// A file that cannot be parsed, or not even opened (a folder in its place stands in for
// a file without read access, which root could still read), is moved aside before the
// store starts empty; an earlier copy stays, and the next set writes a fresh file.
// The generation without one key stays while only that key changes, and moves with any other change.
TEST(Preferences, GenerationWithoutAKeyIgnoresOnlyThatKey) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("generations.json"));
    Preferences p(path);
    const QString log = QStringLiteral("log"), other = QStringLiteral("other");
    p.set(other, 1);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"set log", [&] { p.set(log, QStringLiteral("a")); }},
        {"set log again", [&] { p.set(log, QByteArray("b")); }},
        {"remove log", [&] { p.remove(log); }},
        {"set other", [&] { p.set(other, 2); }},
        {"set log", [&] { p.set(log, 1); }},
        {"remove other", [&] { p.remove(other); }},
        {"remove all", [&] { p.removeAll(); }},
        {"set log", [&] { p.set(log, 2); }},
        {"reload", [&] { p.reload(); }},
    };
    for (const auto& [name, step] : steps) {
        // Asked about both keys in turn, so that each answer follows a question about the other.
        const quint64 all = p.generation(), withoutLog = p.generationWithout(log),
                      withoutOther = p.generationWithout(other);
        step();
        EXPECT_GT(p.generation(), all) << name;
        const QByteArray what(name);
        EXPECT_EQ(p.generationWithout(log) == withoutLog, what.endsWith("log") || what.endsWith("again")) << name;
        EXPECT_EQ(p.generationWithout(other) == withoutOther, what.endsWith("other")) << name;
    }
}

TEST(Preferences, UnreadableFileIsKeptAsideNotOverwritten) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("p.json"));
    ASSERT_TRUE(paths::writeFileAtomically(path + QStringLiteral(".unreadable"), "earlier copy"));

    ASSERT_TRUE(paths::writeFileAtomically(path, "{not json"));
    {
        Preferences p(path);
        EXPECT_TRUE(p.keys().isEmpty());
        EXPECT_TRUE(p.set(QStringLiteral("k"), 1));
    }
    auto contents = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(contents(path + QStringLiteral(".unreadable")), QByteArray("earlier copy"));
    EXPECT_EQ(contents(path + QStringLiteral(".unreadable.2")), QByteArray("{not json"));
    EXPECT_EQ(Preferences(path).integerValue(QStringLiteral("k")), 1);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    {
        Preferences p(path);
        EXPECT_TRUE(p.keys().isEmpty());
        p.set(QStringLiteral("k"), 2);
    }
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".unreadable.3/inside")).isDir());
    EXPECT_EQ(Preferences(path).integerValue(QStringLiteral("k")), 2);
}

// Every file that could not be read is told, with where it went, to a listener given before
// or after it was found; one that could not be moved aside is never written.
TEST(Preferences, UnreadableFilesAreToldToTheirListener) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("told.json"));
    ASSERT_TRUE(paths::writeFileAtomically(path, "{not json"));
    { Preferences before(path); }
    QList<Preferences::Unreadable> heard;
    Preferences::onUnreadable([&](const Preferences::Unreadable& file) {
        if (file.path == path) heard.append(file);
    });
    ASSERT_EQ(heard.size(), 1) << "found before the listener came";
    EXPECT_EQ(heard[0].keptAs, path + QStringLiteral(".unreadable"));

    // Every name for a copy taken: the file stays, and no change is written over it.
    ASSERT_TRUE(paths::writeFileAtomically(path, "{not json"));
    for (int n = 2; n < 1000; ++n)
        ASSERT_TRUE(paths::writeFileAtomically(path + QStringLiteral(".unreadable.%1").arg(n), "earlier"));
    {
        Preferences frozen(path);
        frozen.set(QStringLiteral("k"), 1);
    }
    Preferences::onUnreadable({});
    ASSERT_EQ(heard.size(), 2);
    EXPECT_FALSE(heard[1].keptAs);
    EXPECT_EQ(test::readFileBytes(path), QByteArray("{not json"));
}

TEST(Paths, EverythingLivesUnderTessalyHomeInPrivateFolders) {
    const QString home = test::homeFolder();
    for (const QString& folder :
         {paths::dataFolder(), paths::documentsFolder(), paths::cacheFolder(), paths::configFolder(),
          paths::groupContainer(), paths::temporaryFolder(), paths::runtimeFolder()}) {
        EXPECT_TRUE(folder.startsWith(home)) << folder.toStdString();
    }
    EXPECT_TRUE(paths::documentsFolder().endsWith(QStringLiteral("Documents/Tessaly")));
    const QString file = QDir(paths::dataFolder()).filePath(QStringLiteral("a/b/c.json"));
    ASSERT_TRUE(paths::writeFileAtomically(file, "x"));
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).permissions() & 0x0077, 0);
}

namespace {

QJsonObject fileObject(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Counts the writes of one file and what each put there; a write on the test's own thread
// is counted apart, and the writer thread can be held before its rename.
struct WriteWatch {
    explicit WriteWatch(QString watched) : path(std::move(watched)) {
        paths::setAtomicWriteHookForTesting([this](paths::AtomicWriteStep step, const QString& written) {
            if (written != path) return;
            const bool caller = QThread::currentThread() == QCoreApplication::instance()->thread();
            if (step == paths::AtomicWriteStep::beforeRename && !caller) {
                std::unique_lock lock(mutex);
                ++heldWrites;
                heldChanged.notify_all();
                heldChanged.wait_for(lock, std::chrono::seconds(30), [&] { return !hold; });
            }
            if (step == paths::AtomicWriteStep::renamed) {
                std::lock_guard lock(mutex);
                contents.append(fileObject(path));
                if (caller) ++callerWrites;
            }
        });
    }
    ~WriteWatch() {
        release();
        paths::setAtomicWriteHookForTesting({});
    }
    bool waitHeld(int writes) {
        std::unique_lock lock(mutex);
        return heldChanged.wait_for(lock, std::chrono::seconds(30), [&] { return heldWrites >= writes; });
    }
    void release() {
        std::lock_guard lock(mutex);
        hold = false;
        heldChanged.notify_all();
    }
    QList<QJsonObject> written() {
        std::lock_guard lock(mutex);
        return contents;
    }

    const QString path;
    std::mutex mutex;
    std::condition_variable heldChanged;
    bool hold = true;
    int heldWrites = 0;
    int callerWrites = 0;
    QList<QJsonObject> contents;
};

qint64 storedInteger(const QJsonObject& file, const QString& key) {
    return file.value(key).toObject().value(QStringLiteral("value")).toInteger(-1);
}

}  // namespace

// set() changes memory and returns while the writer thread is held in the middle of a
// write; the changes made meanwhile are one more write, in order; a value set again to what
// it holds writes nothing; flush() and written() wait for the file.
TEST(Preferences, TheWriterThreadWritesInOrderOnceForABurst) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("burst.json"));
    WriteWatch watch(path);
    Preferences p(path);
    p.set(QStringLiteral("count"), 0);
    ASSERT_TRUE(watch.waitHeld(1));
    for (int i = 1; i <= 100; ++i) p.set(QStringLiteral("count"), i);
    p.remove(QStringLiteral("gone"));                         // nothing to remove: no change
    EXPECT_EQ(p.integerValue(QStringLiteral("count")), 100);  // readers see it at once
    EXPECT_EQ(watch.callerWrites, 0) << "set() wrote on its caller's thread";
    EXPECT_TRUE(watch.written().isEmpty());
    watch.release();
    QFuture<void> written = Preferences::written();
    written.waitForFinished();
    EXPECT_EQ(storedInteger(fileObject(path), QStringLiteral("count")), 100);
    ASSERT_EQ(watch.written().size(), 2);
    EXPECT_EQ(storedInteger(watch.written().at(0), QStringLiteral("count")), 0);
    EXPECT_EQ(storedInteger(watch.written().at(1), QStringLiteral("count")), 100);

    p.set(QStringLiteral("count"), 100);
    {
        Preferences::Batch batch;
        p.set(QStringLiteral("count"), 7);
        p.set(QStringLiteral("count"), 100);
    }
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(watch.written().size(), 2) << "nothing changed, nothing is written";
    // A change of type alone is a change: the integer 1 becomes true.
    p.set(QStringLiteral("count"), 1);
    p.set(QStringLiteral("nested"), QVariantList{1});
    EXPECT_TRUE(p.flush());
    p.set(QStringLiteral("count"), true);
    p.set(QStringLiteral("nested"), QVariantList{true});
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(Preferences(path).boolValue(QStringLiteral("count")), true);
    const auto nested = Preferences(path).arrayValue(QStringLiteral("nested"));
    ASSERT_TRUE(nested && nested->size() == 1);
    EXPECT_EQ(nested->at(0).typeId(), QMetaType::Bool);
    p.set(QStringLiteral("late"), QStringLiteral("after"));
    Preferences other(path);  // opening the file writes what is due first
    EXPECT_EQ(other.stringValue(QStringLiteral("late")), QStringLiteral("after"));
}

// A write that fails is undone in memory and told with the keys it undid; once the file can
// be written again, the next change writes only itself, never the refused one.
TEST(Preferences, AFailedWriteIsUndoneToldAndNeverWrittenLater) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("refused.json"));
    QFile::remove(path);
    QMutex mutex;
    QList<Preferences::WriteFailure> failures;
    Preferences::onWriteFailed([&](const Preferences::WriteFailure& failure) {
        QMutexLocker lock(&mutex);
        failures.append(failure);
    });
    Preferences p(path);
    ASSERT_TRUE(p.set(QStringLiteral("kept"), 1));
    ASSERT_TRUE(p.flush());
    // A folder where the file goes: every write of it fails.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    QSignalSpy changes(&p, &Preferences::changed);
    EXPECT_TRUE(p.set(QStringLiteral("kept"), 2));
    EXPECT_TRUE(p.set(QStringLiteral("added"), true));
    EXPECT_FALSE(p.flush());
    EXPECT_EQ(p.integerValue(QStringLiteral("kept")), 1);
    EXPECT_FALSE(p.contains(QStringLiteral("added")));
    // Told by the writes that failed (the writer thread may have taken the two sets apart),
    // each naming this file and why, the two keys undone between them.
    const auto undoneKeys = [&] {
        QMutexLocker lock(&mutex);
        QStringList keys;
        for (const Preferences::WriteFailure& failure : std::as_const(failures)) keys << failure.keys;
        keys.sort();
        return keys;
    };
    ASSERT_TRUE(test::waitUntil([&] { return undoneKeys().size() >= 2; }, 10000));
    EXPECT_EQ(undoneKeys(), (QStringList{QStringLiteral("added"), QStringLiteral("kept")}));
    {
        QMutexLocker lock(&mutex);
        for (const Preferences::WriteFailure& failure : std::as_const(failures)) {
            EXPECT_EQ(failure.path, path);
            EXPECT_FALSE(failure.why.isEmpty());
        }
    }
    ASSERT_TRUE(test::waitUntil([&] { return changes.count() >= 4; }, 10000));  // two sets, two undone

    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(p.set(QStringLiteral("later"), QStringLiteral("asked")));
    EXPECT_TRUE(p.flush());
    const QJsonObject file = fileObject(path);
    EXPECT_EQ(storedInteger(file, QStringLiteral("kept")), 1);
    EXPECT_FALSE(file.contains(QStringLiteral("added")));
    EXPECT_TRUE(file.contains(QStringLiteral("later")));
    Preferences::onWriteFailed({});
}

// A NUL character in a key (or a dictionary's key) would not read back: refused.
TEST(Preferences, KeysHoldingNulAreRefused) {
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("nul.json"));
    const QString nulKey = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    {
        Preferences p(path);
        EXPECT_FALSE(p.set(nulKey, 1));
        EXPECT_FALSE(p.set(QStringLiteral("map"), QVariantMap{{nulKey, 1}}));
        EXPECT_TRUE(p.set(QStringLiteral("plain"), 1));
        EXPECT_FALSE(p.contains(nulKey));
        EXPECT_FALSE(p.contains(QStringLiteral("map")));
    }
    Preferences back(path);
    EXPECT_EQ(back.keys(), QStringList{QStringLiteral("plain")});
}

// In the child process (started by the test below): an event loop that quits on
// termination signals, as the application's. It changes a preference and says so, then
// quits at once ("quit") or waits for the test's signal, long before the delayed write.
[[maybe_unused]] const bool preferenceWriterChild = [] {
    const QString mode = qEnvironmentVariable("TESSALY_PREFERENCE_WRITER");
    if (mode.isEmpty()) return false;
    int argc = 1;
    char name[] = "writer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quitOnTerminationSignals();
    Preferences& preferences = Preferences::standard();
    QTimer::singleShot(0, [&] {
        preferences.set(QStringLiteral("last"), QStringLiteral("changed right before the end"));
        std::printf("changed\n");
        std::fflush(stdout);
        if (mode == u"quit") QCoreApplication::quit();
    });
    std::_Exit(app.exec() == 0 ? 0 : 4);  // no destructors, no exit handlers
}();

TEST(PreferencesQuitTest, AChangeRightBeforeQuitOrTerminationIsOnDisk) {
    for (const char* mode : {"quit", "SIGTERM", "SIGINT"}) {
        SCOPED_TRACE(mode);
        const QString path = Preferences::standard().filePath();
        QFile::remove(path);
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_PREFERENCE_WRITER"), QString::fromLatin1(mode));
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(test::waitUntil([&] { return writer.readAllStandardOutput().contains("changed"); }, 20000));
        if (std::strcmp(mode, "SIGTERM") == 0) ::kill(pid_t(writer.processId()), SIGTERM);
        if (std::strcmp(mode, "SIGINT") == 0) ::kill(pid_t(writer.processId()), SIGINT);
        ASSERT_TRUE(writer.state() == QProcess::NotRunning || writer.waitForFinished(10000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
        EXPECT_EQ(Preferences(path).stringValue(QStringLiteral("last")),
                  QStringLiteral("changed right before the end"));
    }
}
