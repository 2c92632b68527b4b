#pragma once
// Runs a coroutine to its end and keeps what it threw, so a test can look at the error.
#include "tests/Support/TestSupport.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>

struct Caught {
    std::exception_ptr error;

    explicit operator bool() const { return static_cast<bool>(error); }

    // The thrown error as E, or nothing when it was none or of another type.
    template <typename E>
    std::optional<E> as() const {
        try {
            if (error) std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {}
        return std::nullopt;
    }
};

template <typename T>
QCoro::Task<Caught> catching(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Caught{std::current_exception()};
    }
    co_return Caught{};
}

// Runs the task on the event loop and returns what it threw.
template <typename T>
Caught caughtFrom(QCoro::Task<T>&& task) {
    return ts::test::run(catching(std::move(task)));
}
