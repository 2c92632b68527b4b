#pragma once
// Shared test helpers. Every test runs with a fresh $TESSALY_HOME (see TestMain.cpp).
#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

namespace ts::test {

// The fresh folder of the running test.
QString homeFolder();

// Runs a coroutine to completion on the event loop and returns its value.
template <typename T>
T run(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }
inline void run(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

// Spins the event loop until pred() is true or msecs pass; returns pred().
bool waitUntil(const std::function<bool()>& pred, int msecs = 5000);

// /usr/bin/python3 (Debian's modules belong to it).
QString systemPython();

}  // namespace ts::test
