/*
 * Backs the helpers of the test programs: environment changes, small file reads and writes,
 * screenshots, generated PDFs, and ways to wait for background work. The waits share one pattern:
 * let the other thread run what it has, then deliver the events it posted to this thread. They
 * therefore belong on the main thread, and a test calls them before it checks a result that
 * arrives by an event.
 */
#include "tests/Support/TestSupport.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/Keychain.h"
#include "System/Keychain/KeychainActivity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QProcess>
#include <QSemaphore>
#include <QWidget>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace ts::test {

QString homeFolder() { return qEnvironmentVariable("TESSALY_HOME"); }

namespace {
// Null and empty differ here: an empty but non-null value sets the variable to an empty string.
// qgetenv gives null for an unset variable, so restoring such a value unsets it again.
void setEnvironment(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
}  // namespace

// The old value is read in the initialiser list, before the body overwrites it. The name is kept
// as a pointer, so it must outlive the object; a string literal does.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
    setEnvironment(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { setEnvironment(m_name, m_old); }

QByteArray readFileBytes(const QString& path) {
    constexpr qint64 kMostBytes = qint64(64) << 20;
    QFile file(path);
    // The file type is tested before opening, because opening a FIFO could block the test.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
    // Asking for one byte past the limit of 67108864 tells a file of exactly that size from a
    // larger one.
    QByteArray bytes = file.read(kMostBytes + 1);
    return bytes.size() > kMostBytes ? QByteArray() : bytes;
}

bool writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void drainKeychainThread() {
    // The empty call queues behind the earlier ones, so its end means theirs.
    KeychainThread::run([] {}).waitForFinished();
    // A call's end reaches the main thread just after its result does.
    waitUntil(
        [] {
            QCoreApplication::sendPostedEvents();
            return KeychainActivity::shared().runningCalls() == 0;
        },
        1000);
}

void drainWorkers() {
    // This wait has no time limit: while a WorkersHeld still holds its gate, it does not return.
    ts::workerPool().waitForDone();
    QCoreApplication::sendPostedEvents();
}

WorkersHeld::WorkersHeld() : m_gate(std::make_shared<QSemaphore>()), m_threads(ts::workerPool().maxThreadCount()) {
    for (int i = 0; i < m_threads; ++i) ts::workerPool().start([gate = m_gate] { gate->acquire(); });
}

WorkersHeld::~WorkersHeld() { release(); }

// The exchange leaves zero behind, so the destructor adds no permits after an explicit release.
void WorkersHeld::release() { m_gate->release(std::exchange(m_threads, 0)); }

QString screenshotFolder() {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

void saveScreenshot(QWidget& widget, const QString& name) {
    const QString path = QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) qWarning("could not save the picture %s", qPrintable(path));
}

bool waitUntil(const std::function<bool()>& pred, int msecs) {
    QDeadlineTimer deadline(msecs);
    while (!pred()) {
        // The condition gets one last look, since it may have come true during the final round of
        // events.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

bool makeGhostscriptPdf(const QString& path, int pages) {
    QDir().mkpath(QFileInfo(path).path());
    QString program = QStringLiteral("/Helvetica findfont 20 scalefont setfont ");
    for (int i = 0; i < pages; ++i) program += QStringLiteral("72 720 moveto (Page %1) show showpage ").arg(i + 1);
    // execute blocks until gs ends and gives a negative number when gs cannot start, which also
    // counts as false.
    return QProcess::execute(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"),
                                                    QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=pdfwrite"),
                                                    QStringLiteral("-o"), path, QStringLiteral("-c"), program}) == 0;
}

QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

std::optional<std::string> secretServiceMissing() {
    if (qEnvironmentVariable("TESSALY_SECRET_SERVICE_TESTS") == u"1") return std::nullopt;
    const bool underScriptsTest = qEnvironmentVariableIsSet("TESSALY_IN_DBUS");
    if (underScriptsTest && underCI())
        ADD_FAILURE() << "scripts/test could not start its private gnome-keyring (is gnome-keyring installed?)";
    return underScriptsTest ? "scripts/test could not start its private gnome-keyring; Secret Service tests are skipped"
                            : "Secret Service tests run only under scripts/test, which starts a private gnome-keyring "
                              "on its own session bus (TESSALY_SECRET_SERVICE_TESTS=1)";
}

bool underAddressSanitizer() {
#ifdef __SANITIZE_ADDRESS__
    return true;
#else
    return false;
#endif
}

bool underCI() { return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0; }

}  // namespace ts::test
