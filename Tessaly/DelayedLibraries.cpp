// Opens the libraries the program starts without (cmake/delayed_libraries.py writes their
// stand-ins), the first time one of their functions is called.
//
// Linked into the program alone: the stand-ins' tables are its own.
#include <QMetaObject>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace {

struct Function {
    const char* name;
    std::uintptr_t library;
};
struct Object {
    const char* name;
    QMetaObject* copy;
    std::uintptr_t size;
    std::uintptr_t library;
};

}  // namespace

extern "C" {
extern const char tessaly_delayed_stand_ins[];
extern void* tessaly_delayed_slots[];
extern const Function tessaly_delayed_functions[];
extern const Object tessaly_delayed_objects[];
extern const char* const tessaly_delayed_libraries[];
extern const std::uintptr_t tessaly_delayed_counts[2];
}

namespace {

[[noreturn]] void fail(const char* what, const char* name) {
    const char* why = dlerror();
    std::fprintf(stderr, "tessaly: cannot %s %s: %s\n", what, name, why ? why : "not found");
    std::abort();
}

// The function a stand-in's address stands for, or the address itself.
void* own(void* address) {
    const auto offset = std::uintptr_t(address) - std::uintptr_t(tessaly_delayed_stand_ins);
    if (offset % 8 != 0 || offset / 8 >= tessaly_delayed_counts[0]) return address;
    return tessaly_delayed_slots[offset / 8];
}

// A meta-object's own lookup, and the one the program's copy of it calls instead: a
// signal named by a pointer to its stand-in is looked up by the library's function.
using Metacall = decltype(QMetaObject::Data::static_metacall);
constexpr int kMostObjects = 64;  // delayed_libraries.py refuses more
Metacall originals[kMostObjects];

template <int Index>
void lookup(QObject* object, QMetaObject::Call call, int id, void** arguments) {
    if (call == QMetaObject::IndexOfMethod) {
        void* member[2];  // a pointer to a member function: the function and an adjustment
        static_assert(sizeof(void(QObject::*)()) == sizeof member);
        std::memcpy(member, arguments[1], sizeof member);
        member[0] = own(member[0]);
        void* translated[] = {arguments[0], member};
        originals[Index](object, call, id, translated);
        return;
    }
    originals[Index](object, call, id, arguments);
}

template <int... Index>
constexpr std::array<Metacall, sizeof...(Index)> lookups(std::integer_sequence<int, Index...>) {
    return {&lookup<Index>...};
}
constexpr auto kLookups = lookups(std::make_integer_sequence<int, kMostObjects>());

void openLibraries() {
    void* handles[8] = {};  // delayed_libraries.py refuses more
    for (int i = 0; tessaly_delayed_libraries[i]; ++i) {
        // Global, as a library the program was linked with would be.
        handles[i] = dlopen(tessaly_delayed_libraries[i], RTLD_NOW | RTLD_GLOBAL);
        if (!handles[i]) fail("open", tessaly_delayed_libraries[i]);
    }
    // The library's code already reads the program's copies; looked up through its
    // handle, the name finds the library's own.
    if (tessaly_delayed_counts[1] > kMostObjects) fail("take the meta-objects of", tessaly_delayed_libraries[0]);
    for (std::uintptr_t i = 0; i < tessaly_delayed_counts[1]; ++i) {
        const Object& object = tessaly_delayed_objects[i];
        const void* original = dlsym(handles[object.library], object.name);
        if (!original) fail("find", object.name);
        std::memcpy(static_cast<void*>(object.copy), original, object.size);
        if ((originals[i] = object.copy->d.static_metacall)) object.copy->d.static_metacall = kLookups[i];
    }
    // Published last: a call on another thread that finds its slot filled goes on without
    // waiting here, so the copies must be ready.
    for (std::uintptr_t i = 0; i < tessaly_delayed_counts[0]; ++i) {
        const Function& function = tessaly_delayed_functions[i];
        void* address = dlsym(handles[function.library], function.name);
        if (!address) fail("find", function.name);
        __atomic_store_n(&tessaly_delayed_slots[i], address, __ATOMIC_RELEASE);
    }
}

}  // namespace

// Called by a stand-in, on any thread, with its slot; the function to go on into.
extern "C" __attribute__((visibility("hidden"))) void* tessalyDelayedResolve(unsigned slot) {
    static std::once_flag once;
    std::call_once(once, openLibraries);
    return __atomic_load_n(&tessaly_delayed_slots[slot], __ATOMIC_ACQUIRE);
}
