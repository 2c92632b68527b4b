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

// Keeps Qt's global pool, which then holds only Qt's own pieces of work, to two threads.
// The raster painter splits any fill of more than about a hundred rows (a scroll bar's
// groove, a card's shadow side) into a piece for every thread of that pool and waits for
// all of them: waking eight threads costs more than the pieces save, about a third of such
// a fill. Two threads keep fills going while one is busy. Called once the application
// object exists.
void keepQtsPoolSmall();

}  // namespace ts
