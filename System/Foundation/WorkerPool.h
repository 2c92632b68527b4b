#pragma once
// The pools the application's own background work runs on (store reads and writes, file
// parsing, font preparation). Qt's global pool is left to Qt: its image conversions and
// smooth scaling on the UI thread split the image over that pool and wait for every piece,
// so a long read queued there would hold up a paint.
#include <QThreadPool>

namespace ts {

QThreadPool& workerPool();
// One thread: files written through it are written in the order they were started.
QThreadPool& orderedWriter();

}  // namespace ts
