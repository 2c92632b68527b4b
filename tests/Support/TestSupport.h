#pragma once
// Shared test helpers. Every test runs with a fresh $TESSALY_HOME (see TestMain.cpp).
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

class QSemaphore;

namespace ts::test {

// The fresh folder of the running test.
QString homeFolder();

// Sets an environment variable (a null value unsets it) until the end of the scope, then
// puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};

#ifdef TESSALY_SOURCE_DIR
// The source tree the test program was built from.
inline QString sourceFolder() {
    return qEnvironmentVariable("TESSALY_SOURCE_DIR", QString::fromUtf8(TESSALY_SOURCE_DIR));
}
#endif

// Runs a coroutine to completion on the event loop and returns its value.
template <typename T>
T run(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void run(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

// Saves a picture of the widget as NAME.png in the build's "screenshots" folder, for people to
// look at. It checks nothing: a picture that cannot be written is only logged.
void saveScreenshot(class QWidget& widget, const QString& name);
// The build's "screenshots" folder, made when missing.
QString screenshotFolder();

// A regular file's bytes, up to 64 MB (none when it cannot be read or is larger), and a
// file written whole (false when not).
QByteArray readFileBytes(const QString& path);
bool writeFileBytes(const QString& path, const QByteArray& bytes);

// Spins the event loop until pred() is true or msecs pass; returns pred(). A wait for work
// to end, not a check of its speed: the bound allows for the sanitizer pass on a busy machine,
// where a 15 MB import took more than 5 s.
bool waitUntil(const std::function<bool()>& pred, int msecs = 60000);

// Waits until every call queued on the keychain thread so far has run (and lets the
// answers they posted to this thread arrive).
void drainKeychainThread();

// Waits until the work on the worker pool has run and lets what it posted to this
// thread arrive.
void drainWorkers();

// Holds every thread of the worker pool until release() or the end of its scope: work
// started meanwhile waits, so a coroutine's co_await on it cannot go on at once.
class WorkersHeld {
public:
    WorkersHeld();
    ~WorkersHeld();
    WorkersHeld(const WorkersHeld&) = delete;
    WorkersHeld& operator=(const WorkersHeld&) = delete;
    void release();

private:
    // Each held thread keeps the gate too: it may still be inside acquire() after release().
    std::shared_ptr<QSemaphore> m_gate;
    int m_threads = 0;
};

// Makes a PDF of `pages` pages (each headed "Page N") with Ghostscript; false when gs fails.
bool makeGhostscriptPdf(const QString& path, int pages);

// /usr/bin/python3 (Debian's modules belong to it).
QString systemPython();

// Why the Secret Service cannot be tested here, or nothing when it can. Those tests run
// only under scripts/test, which starts a private gnome-keyring on its own session bus
// (TESSALY_SECRET_SERVICE_TESTS=1); run elsewhere they are skipped with this reason.
// Under scripts/test with CI=true, a keyring that did not start is a failure instead.
std::optional<std::string> secretServiceMissing();

// True when the environment says CI=true: a test whose peer (installed by scripts/deps)
// is missing then fails instead of being skipped.
bool underCI();

// True in a program built with AddressSanitizer. The test code is shared by the builds and
// compiled without it (cmake/Tessaly.cmake), so tests ask this instead of the compiler.
bool underAddressSanitizer();

}  // namespace ts::test

// A peer that scripts/deps installs is missing: fails under CI, else skips the test.
#define TS_PEER_MISSING(why)                                             \
    do {                                                                 \
        if (ts::test::underCI()) FAIL() << "missing test peer: " << why; \
        GTEST_SKIP() << why << " (run scripts/deps)";                    \
    } while (false)
