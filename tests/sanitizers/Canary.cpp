// Faults planted on purpose, one per run, for the sanitizer pass to find: it proves that
// the pass's build and settings turn each kind of finding into a failed test.
//   canary use-after-free   a coroutine reads through a reference whose object was freed
//   canary leak             a coroutine frame that never finishes, its task dropped
//   canary undefined        a signed overflow
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The trap the design notes warn of: a reference held across a suspension.
QCoro::Task<int> firstCharacterLater(const QString& text) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(1));
    co_await timer;
    co_return text.at(0).unicode();
}

QCoro::Task<int> useAfterFree() {
    auto text = std::make_unique<QString>(QString::number(123456789));
    QCoro::Task<int> later = firstCharacterLater(*text);
    text.reset();  // the owner lets go while the task still holds the reference
    co_return co_await later;
}

QCoro::Task<int> neverResumed() {
    co_await std::suspend_always{};
    co_return 1;
}

int overflow(int base) { return base + std::numeric_limits<int>::max(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "use-after-free") == 0) {
        std::printf("%d\n", QCoro::waitFor(useAfterFree()));
    } else if (std::strcmp(fault, "leak") == 0) {
        QCoro::Task<int> dropped = neverResumed();  // the task goes, its suspended frame stays
    } else if (std::strcmp(fault, "undefined") == 0) {
        std::printf("%d\n", overflow(argc));
    } else {
        std::fprintf(stderr, "usage: canary use-after-free|leak|undefined\n");
        return 2;
    }
    return 0;
}
