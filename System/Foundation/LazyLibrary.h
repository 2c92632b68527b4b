#pragma once
// A shared library opened the first time one of its functions is called, so that a
// start which never records, decodes or reads an image pays nothing for the library
// and everything it pulls in.
//
// In a source file, after the library's own header:
//
//   ts::LazyLibrary& heif() { static ts::LazyLibrary library(TS_SONAME_HEIF); return library; }
//   TS_LAZY_FUNCTION(heif, heif_context_alloc)
//
// declares, in the enclosing namespace, a callable `heif_context_alloc` of the library's
// own signature that hides the global one. Call `heif().available()` before the first
// call: a function of a library that cannot be opened is never called.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace ts {

class LazyLibrary {
public:
    // `name`: a shared-object name (found as the dynamic linker finds it) or a path.
    explicit LazyLibrary(QByteArray name) : m_name(std::move(name)) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library once; whether it could be.
    bool available() { return handle() != nullptr; }
    // Why it could not be opened (empty when it could).
    QString error() {
        handle();
        return m_error;
    }
    // The named function; null when the library or the name is missing.
    void* symbol(const char* name) {
        void* library = handle();
        return library ? dlsym(library, name) : nullptr;
    }

private:
    void* handle() {
        std::call_once(m_once, [this] {
            m_handle = dlopen(m_name.constData(), RTLD_NOW | RTLD_LOCAL);
            if (!m_handle) {
                const char* why = dlerror();
                m_error = QString::fromLocal8Bit(why ? QByteArray(why) : m_name);
            }
        });
        return m_handle;
    }

    const QByteArray m_name;
    std::once_flag m_once;
    void* m_handle = nullptr;
    QString m_error;
};

// One function of a lazy library, looked up on its first call.
template <typename Function, LazyLibrary& (*Library)()>
class LazyFunction {
public:
    explicit constexpr LazyFunction(const char* name) : m_name(name) {}

    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const {
        return pointer()(std::forward<Args>(args)...);
    }
    Function* pointer() const {
        Function* function = m_function.load(std::memory_order_acquire);
        if (!function) {
            function = reinterpret_cast<Function*>(Library().symbol(m_name));
            if (!function) qFatal("%s is missing from its library", m_name);
            m_function.store(function, std::memory_order_release);
        }
        return function;
    }

private:
    const char* m_name;
    mutable std::atomic<Function*> m_function{nullptr};
};

// The engine that a module of the program's own offers through its one entry function
// (`const Engine* entry()`); null, with a warning naming the feature, when the module
// cannot be opened.
template <typename Engine>
const Engine* moduleEngine(LazyLibrary& module, const char* entry, const char* feature) {
    using Entry = const Engine* (*)();
    const auto function = reinterpret_cast<Entry>(module.symbol(entry));
    if (!function) {
        qWarning("%s is unavailable: %s", feature, qPrintable(module.error()));
        return nullptr;
    }
    return function();
}

}  // namespace ts

// A library's declarations may carry attributes (nonnull, warn_unused_result) that a
// function type as a template argument cannot hold; dropping them changes nothing here.
#define TS_LAZY_FUNCTION(library, name)                                                       \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wignored-attributes\"") \
        [[maybe_unused]] const ::ts::LazyFunction<decltype(::name), library>                  \
            name{#name};                                                                      \
    _Pragma("GCC diagnostic pop")
