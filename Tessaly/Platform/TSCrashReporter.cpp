/*
 * Records crashes by two routes that meet in one stored list. The terminate handler runs ordinary
 * code, so it describes the exception and writes a log straight to the preferences; the signal
 * handler may only copy prepared bytes and append a line to a file. That file waits for the next
 * load(), which folds its lines into the list before reading it. Installation has to come first,
 * since it fills the global buffers the signal handler depends on.
 */
#include "Tessaly/Platform/TSCrashReporter.h"

#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr const char* kSignalRecordFile = "crash-signals.log";

struct FatalSignal {
    int number;
    const char* name;
};
constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"},
};

// Falls back to the number for a signal outside the table, so a record with an unexpected number
// still gets a readable message.
QString signalName(int number) {
    for (const FatalSignal& s : kFatalSignals)
        if (s.number == number) return QString::fromLatin1(s.name);
    return QStringLiteral("signal %1").arg(number);
}

// Accepts symbol names and typeid names alike: "St13runtime_error" becomes "std::runtime_error".
// Text that can't be demangled comes back unchanged. The result of __cxa_demangle is allocated
// with malloc, so it has to be released with free, not delete.
QString demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && text ? text.get() : name);
}

// Absent or undecodable bytes both give an empty list, so callers can append without a special
// case.
QList<TSCrashReporter::CrashLog> storedLogs(ts::Preferences& preferences) {
    const auto bytes = preferences.dataValue(QString::fromLatin1(TSCrashReporter::key));
    if (!bytes) return {};
    return ts::json::decode<QList<TSCrashReporter::CrashLog>>(*bytes).value_or(QList<TSCrashReporter::CrashLog>{});
}

// Works on the stored list, not on an instance's crashLogs, because the terminate handler has no
// instance at hand. An instance sees the new entry only after its next load().
void appendToStored(ts::Preferences& preferences, const TSCrashReporter::CrashLog& log) {
    // A log that can't be encoded is dropped here, before the stored list is read or rewritten.
    if (!ts::json::encode(log)) return;
    QList<TSCrashReporter::CrashLog> logs = storedLogs(preferences);
    logs.append(log);
    if (const auto bytes = ts::json::encode(logs)) preferences.set(QString::fromLatin1(TSCrashReporter::key), *bytes);
}

// ---- state of the signal handler, prepared at installation --------------------------

char g_recordPath[4096];
char g_recordPrefix[1024];  // {"appVersion":…,"osVersion":…,
// The prefix is copied without a terminating NUL, so this length is the only mark of its end.
size_t g_recordPrefixLength = 0;
std::atomic<bool> g_terminating{false};
// Static, because the handler can't allocate memory. It has to hold the handler's whole frame,
// including its line buffer of over 1 KB.
alignas(16) char g_alternateStack[64 * 1024];

// Appends the decimal digits of value; async-signal-safe.
size_t appendNumber(char* out, long long value) {
    char digits[24];
    size_t n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out last first: 407 is gathered as 7, 0, 4 and then copied backwards. The loop
    // body runs at least once, so 0 yields "0".
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    size_t length = 0;
    if (negative) out[length++] = '-';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

// Copies without the terminating NUL and returns the count, so calls chain by adding each result
// to the length. The caller has to provide the room.
size_t appendText(char* out, const char* text) {
    size_t length = 0;
    while (text[length] != '\0') {
        out[length] = text[length];
        ++length;
    }
    return length;
}

// Only async-signal-safe calls: open, write, close, clock_gettime, signal, raise.
void fatalSignalHandler(int number) {
    if (g_recordPath[0] != '\0') {
        // The extra 96 bytes hold the two field names, two numbers of at most 20 characters each
        // and the closing brace with its newline. A longer field added below needs this raised.
        char line[sizeof g_recordPrefix + 96];
        std::memcpy(line, g_recordPrefix, g_recordPrefixLength);
        size_t length = g_recordPrefixLength;
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        length += appendText(line + length, "\"signal\":");
        length += appendNumber(line + length, number);
        length += appendText(line + length, ",\"time\":");
        // Milliseconds since the epoch, as foldInSignalRecords() reads them: 12 s and 345678901 ns
        // give 12345.
        length += appendNumber(line + length, static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
        length += appendText(line + length, "}\n");
        // Appending keeps records of earlier crashes that no load() has folded in yet.
        const int fd = open(g_recordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The line goes out in a single write, so its parts can't be interleaved with another
            // record.
            const ssize_t written = write(fd, line, length);
            (void)written;
            close(fd);
        }
    }
    // With the default action restored, the raised signal ends the process as if no handler had
    // existed, so the parent still sees the true cause. The signal is blocked while its handler
    // runs, so it takes effect on return.
    signal(number, SIG_DFL);
    raise(number);
}

[[noreturn]] void terminateHandler() {
    // Only the first entry records. If recording itself ends in terminate, the flag is already set
    // and the second entry goes straight to the abort.
    if (!g_terminating.exchange(true)) {
        TSCrashReporter::handleUncaughtException(ts::Preferences::standard(),
                                                 TSCrashReporter::currentExceptionDescription(),
                                                 TSCrashReporter::currentStackTrace());
    }
    // The crash is recorded: abort without a second record from the signal handler.
    signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

TSCrashReporter& TSCrashReporter::shared() {
    static TSCrashReporter instance(ts::Preferences::standard());
    return instance;
}

TSCrashReporter::TSCrashReporter(ts::Preferences& preferences) : m_preferences(preferences) {}

QString TSCrashReporter::signalRecordPath() {
    return QDir(ts::paths::dataFolder()).filePath(QLatin1String(kSignalRecordFile));
}

QString TSCrashReporter::crashAppVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

// Computed once, on the first call: the application version has to be set before then, or "1.0.0"
// stays for the whole run.
QString TSCrashReporter::appVersionText() {
    static const QString text = [] {
        const QString version = QCoreApplication::applicationVersion();
        return version.isEmpty() ? QStringLiteral("1.0.0") : version;
    }();
    return text;
}

// Also fixed by its first call, so the application object and its "applicationBuild" property have
// to exist by then.
QString TSCrashReporter::appBuildText() {
    static const QString text = [] {
        const QString build = QCoreApplication::instance()
                                  ? QCoreApplication::instance()->property("applicationBuild").toString()
                                  : QString();
        return build.isEmpty() ? QStringLiteral("1") : build;
    }();
    return text;
}

// Rethrows the exception in flight to get at its type. There is none when terminate was called for
// another reason, such as destroying a std::thread that is still joinable.
QString TSCrashReporter::currentExceptionDescription() {
    const std::exception_ptr exception = std::current_exception();
    if (!exception) return QStringLiteral("terminate called without an active exception");
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return demangled(typeid(error).name()) + QStringLiteral(": ") + QString::fromUtf8(error.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        return QStringLiteral("uncaught exception of type ") +
               (type ? demangled(type->name()) : QStringLiteral("unknown"));
    }
}

QString TSCrashReporter::currentStackTrace() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    if (count <= 0) return {};
    // backtrace_symbols returns one malloc'd block that holds the strings too, so freeing the
    // array frees everything; the single strings must not be freed.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols) return {};
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // "binary(mangled+0x12) [0x…]": the function's name is shown demangled.
        QString line = QString::fromUtf8(symbols.get()[i]);
        const qsizetype open = line.indexOf(u'(');
        const qsizetype plus = line.indexOf(u'+', open);
        // "app(_Z3foov+0x12)" becomes "app(foo()+0x12)". A frame without a name, "app(+0x12)",
        // fails the test and stays as it is.
        if (open >= 0 && plus > open + 1) {
            const QByteArray name = line.mid(open + 1, plus - open - 1).toUtf8();
            line = line.left(open + 1) + demangled(name.constData()) + line.mid(plus);
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

void TSCrashReporter::handleUncaughtException(ts::Preferences& preferences, const QString& message,
                                              const QString& stackTrace) {
    appendToStored(preferences, {QUuid::createUuid(), message, stackTrace, QDateTime::currentDateTimeUtc(),
                                 crashAppVersion(), QSysInfo::prettyProductName()});
    preferences.flush();  // the process ends right after
}

// Call it once the application version is set: the version is frozen into the signal record's
// prefix here.
void TSCrashReporter::installUncaughtExceptionHandler() {
    std::set_terminate(terminateHandler);

    // Everything the signal handler writes is prepared now.
    const QString folder = ts::paths::dataFolder();
    // The handler's open() can create the file but not its folder.
    ts::paths::ensurePrivateFolder(folder);
    const QByteArray path = QFile::encodeName(signalRecordPath());
    // The closing brace is cut off and a comma added, which leaves the object open for the handler
    // to finish: {"appVersion":"2.1","osVersion":"X", is followed by "signal":11,"time":12345}.
    const QByteArray prefix = QJsonDocument(QJsonObject{{QStringLiteral("appVersion"), crashAppVersion()},
                                                        {QStringLiteral("osVersion"), QSysInfo::prettyProductName()}})
                                  .toJson(QJsonDocument::Compact)
                                  .chopped(1) +
                              ',';
    // Text that doesn't fit leaves the signals at their default action, while the terminate
    // handler stays installed.
    if (path.size() >= qsizetype(sizeof g_recordPath) || prefix.size() >= qsizetype(sizeof g_recordPrefix)) return;
    // The extra byte is the terminating NUL that open() needs.
    std::memcpy(g_recordPath, path.constData(), path.size() + 1);
    std::memcpy(g_recordPrefix, prefix.constData(), prefix.size());
    g_recordPrefixLength = static_cast<size_t>(prefix.size());

    // A stack overflow leaves no stack for the handler: it runs on its own.
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    sigaltstack(&alternate, nullptr);
    struct sigaction action {};
    action.sa_handler = fatalSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const FatalSignal& s : kFatalSignals) sigaction(s.number, &action, nullptr);
}

void TSCrashReporter::foldInSignalRecords() {
    QFile file(signalRecordPath());
    if (!file.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (const QByteArray& line : lines) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        // Skips whatever isn't a complete record: the empty piece after the last newline, or a
        // line cut short, parses to an empty object.
        if (!record.contains(QStringLiteral("signal"))) continue;
        const int number = record.value(QStringLiteral("signal")).toInt();
        CrashLog log;
        log.id = QUuid::createUuid();
        // Reads, for example, "Fatal signal SIGSEGV (11)". The stack trace stays empty, as the
        // handler records none.
        log.message = QStringLiteral("Fatal signal %1 (%2)").arg(signalName(number)).arg(number);
        log.date = QDateTime::fromMSecsSinceEpoch(record.value(QStringLiteral("time")).toInteger(), Qt::UTC);
        log.appVersion = record.value(QStringLiteral("appVersion")).toString(QStringLiteral("unknown"));
        log.osVersion = record.value(QStringLiteral("osVersion")).toString();
        appendToStored(m_preferences, log);
    }
    // Removed only after its records have been appended; left in place, they would be added again
    // at every load().
    file.remove();
}

void TSCrashReporter::load() {
    foldInSignalRecords();
    const auto bytes = m_preferences.dataValue(QString::fromLatin1(key));
    if (!bytes) return;
    auto logs = ts::json::decode<QList<CrashLog>>(*bytes);
    if (!logs) return;
    m_crashLogs = std::move(*logs);
    if (m_crashLogs.isEmpty()) return;
    // Newest by position: logs are appended, and dates aren't compared.
    const CrashLog& newest = m_crashLogs.last();
    TSAppLogger::shared().logWarning(QStringLiteral("Crash logs stored: %1; the newest, %2: %3")
                                         .arg(m_crashLogs.size())
                                         .arg(newest.date.toString(Qt::ISODate), newest.message));
}

// Replaces the whole stored list with crashLogs, so load() first, or entries appended in the
// meantime are dropped.
void TSCrashReporter::save() {
    if (const auto bytes = ts::json::encode(m_crashLogs)) m_preferences.set(QString::fromLatin1(key), *bytes);
}
