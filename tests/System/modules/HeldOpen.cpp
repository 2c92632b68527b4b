// A library whose opening does not end until the test lets it: its constructor, which the
// dynamic loader runs holding its lock, writes a byte to the descriptor in
// TS_HELD_OPEN_SIGNAL, then waits for one on the descriptor in TS_HELD_OPEN_RELEASE (or for
// its end, or an error other than an interruption).
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

__attribute__((constructor)) static void holdTheOpening() {
    const char* signal = getenv("TS_HELD_OPEN_SIGNAL");
    const char* release = getenv("TS_HELD_OPEN_RELEASE");
    if (!signal || !release) return;
    char byte = 1;
    if (write(atoi(signal), &byte, 1) != 1) return;
    while (read(atoi(release), &byte, 1) < 0 && errno == EINTR) {}
}
