// A disk stand-in, loaded with LD_PRELOAD into a program under test or bench:
//
//   TESSALY_FSYNC_HOLD_MS=30     every fsync and fdatasync takes that long (a laptop's disk)
//   TESSALY_DISK_TRACE=<file>    appends one line per write, fsync, rename and unlink of a
//                                file under TESSALY_DISK_TRACE_UNDER (a folder), with its path
//   TESSALY_DISK_FULL=<file>     while that file exists, writes of files under
//                                TESSALY_DISK_TRACE_UNDER fail with ENOSPC (a full disk)
//
// Trace lines: "write <path>", "fsync <path>", "rename <from> <to>", "unlink <path>".
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

// The next definitions of these calls in the library search order. Code here must use the pointers
// where it wants the plain call, since the ordinary name leads back into the wrappers below.
static ssize_t (*real_write)(int, const void*, size_t);
static ssize_t (*real_pwrite)(int, const void*, size_t, off_t);
static ssize_t (*real_writev)(int, const struct iovec*, int);
static int (*real_fsync)(int);
static int (*real_fdatasync)(int);
static int (*real_rename)(const char*, const char*);
static int (*real_renameat)(int, const char*, int, const char*);
static int (*real_renameat2)(int, const char*, int, const char*, unsigned);
static int (*real_unlink)(const char*);
static int (*real_unlinkat)(int, const char*, int);

static long hold_ms;
static const char* trace_path;
static const char* under;
static size_t under_length;
static const char* full_flag;
static int trace_fd = -1;
static pthread_mutex_t trace_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_once_t once = PTHREAD_ONCE_INIT;

// Runs once per process, before the first wrapped call goes through. The environment is read only
// here, so later changes to the variables have no effect.
static void start(void) {
    real_write = dlsym(RTLD_NEXT, "write");
    real_pwrite = dlsym(RTLD_NEXT, "pwrite");
    real_writev = dlsym(RTLD_NEXT, "writev");
    real_fsync = dlsym(RTLD_NEXT, "fsync");
    real_fdatasync = dlsym(RTLD_NEXT, "fdatasync");
    real_rename = dlsym(RTLD_NEXT, "rename");
    real_renameat = dlsym(RTLD_NEXT, "renameat");
    real_renameat2 = dlsym(RTLD_NEXT, "renameat2");
    real_unlink = dlsym(RTLD_NEXT, "unlink");
    real_unlinkat = dlsym(RTLD_NEXT, "unlinkat");
    const char* hold = getenv("TESSALY_FSYNC_HOLD_MS");
    // Unset or non-numeric text gives 0, which means no hold.
    hold_ms = hold ? strtol(hold, NULL, 10) : 0;
    trace_path = getenv("TESSALY_DISK_TRACE");
    under = getenv("TESSALY_DISK_TRACE_UNDER");
    under_length = under ? strlen(under) : 0;
    full_flag = getenv("TESSALY_DISK_FULL");
    // Append mode lets several processes add to one trace without overwriting each other.
    // Close-on-exec keeps the descriptor from passing into programs this one starts.
    if (trace_path) trace_fd = open(trace_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Must come before any use of a real_ pointer, as they are null until start() has run.
// pthread_once also makes threads that arrive together wait for it to finish.
static void ready(void) { pthread_once(&once, start); }

// A plain text comparison of the beginning, so the folder has to be given as an absolute path.
// With no folder set, nothing is watched.
static int watched(const char* path) { return under_length > 0 && path && strncmp(path, under, under_length) == 0; }

// The absolute path of a file name given relative to `dirfd` (or to the working folder).
static void absolute(int dirfd, const char* name, char* out, size_t size) {
    // An absolute name ignores the folder descriptor, as the system calls themselves do.
    if (name[0] == '/') {
        snprintf(out, size, "%s", name);
        return;
    }
    char base[4096] = "";
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base)) base[0] = 0;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        // readlink does not terminate its text, so one byte is held back for the zero. On failure
        // the base becomes empty.
        const ssize_t n = readlink(link, base, sizeof base - 1);
        base[n > 0 ? n : 0] = 0;
    }
    snprintf(out, size, "%s/%s", base, name);
}

// Finds the path behind an open descriptor through /proc. A pipe or socket gives text such as
// "pipe:[123]", which does not begin like an absolute folder and so is not watched.
static int fd_path(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, out, size - 1);
    if (n <= 0) return 0;
    out[n] = 0;
    return 1;
}

static void trace(const char* what, const char* path, const char* to) {
    if (trace_fd < 0) return;
    char line[8400];
    const int n = snprintf(line, sizeof line, "%s %s%s%s\n", what, path, to ? " " : "", to ? to : "");
    if (n <= 0) return;
    pthread_mutex_lock(&trace_lock);
    // Uses the real call so that a trace line is not itself traced. snprintf returns the length it
    // wanted, which may exceed the buffer, so the size is capped.
    real_write(trace_fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    pthread_mutex_unlock(&trace_lock);
}

static int disk_full(void) {
    // Looked up again on each watched write, so a test can fill and free the disk while the
    // program runs.
    struct stat st;
    return full_flag && stat(full_flag, &st) == 0;
}

// Traces a write to a watched file; true when it must fail as on a full disk.
static int before_write(int fd) {
    // Skips the trace file itself, and saves the path lookup when neither tracing nor the full
    // disk is in use.
    if (fd == trace_fd || (trace_fd < 0 && !full_flag)) return 0;
    char path[4096];
    if (!fd_path(fd, path, sizeof path) || !watched(path)) return 0;
    // Checked before tracing, so a write refused this way leaves no line.
    if (disk_full()) return 1;
    trace("write", path, NULL);
    return 0;
}

static void hold(void) {
    if (hold_ms <= 0) return;
    // Splits milliseconds into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns.
    struct timespec t = {hold_ms / 1000, (hold_ms % 1000) * 1000000L};
    // nanosleep leaves the remaining time in t when a signal interrupts it, so the loop sleeps
    // only for the rest.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// Called once the real sync has returned. The hold applies to any file, the trace line only to
// watched ones, and fdatasync is also recorded as "fsync".
static void before_sync(int fd) {
    hold();
    if (trace_fd < 0) return;
    char path[4096];
    if (fd_path(fd, path, sizeof path) && watched(path)) trace("fsync", path, NULL);
}

ssize_t write(int fd, const void* data, size_t size) {
    ready();
    // The real call is skipped, so no bytes reach the file and the caller sees what a full disk
    // would give.
    if (before_write(fd)) return errno = ENOSPC, -1;
    return real_write(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    ready();
    if (before_write(fd)) return errno = ENOSPC, -1;
    return real_pwrite(fd, data, size, at);
}

// Programs built for large files may call this name instead, so it takes the same path as pwrite.
ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) { return pwrite(fd, data, size, at); }

ssize_t writev(int fd, const struct iovec* parts, int count) {
    ready();
    if (before_write(fd)) return errno = ENOSPC, -1;
    return real_writev(fd, parts, count);
}

int fsync(int fd) {
    ready();
    const int result = real_fsync(fd);
    before_sync(fd);
    return result;
}

int fdatasync(int fd) {
    ready();
    const int result = real_fdatasync(fd);
    before_sync(fd);
    return result;
}

// The rename has already been done when this runs, since its result is an argument, and a failed
// one is not traced. Only the new path decides: a file moved into the folder is recorded, one
// moved out is not.
static int traced_rename(int fromfd, const char* from, int tofd, const char* to, int result) {
    if (result == 0 && trace_fd >= 0) {
        char a[4096], b[4096];
        absolute(fromfd, from, a, sizeof a);
        absolute(tofd, to, b, sizeof b);
        if (watched(b)) trace("rename", a, b);
    }
    return result;
}

int rename(const char* from, const char* to) {
    ready();
    return traced_rename(AT_FDCWD, from, AT_FDCWD, to, real_rename(from, to));
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    ready();
    return traced_rename(fromfd, from, tofd, to, real_renameat(fromfd, from, tofd, to));
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) {
    ready();
    return traced_rename(fromfd, from, tofd, to, real_renameat2(fromfd, from, tofd, to, flags));
}

// The path is worked out from the name alone, so this still works after the file has gone.
static int traced_unlink(int dirfd, const char* name, int result) {
    if (result == 0 && trace_fd >= 0) {
        char path[4096];
        absolute(dirfd, name, path, sizeof path);
        if (watched(path)) trace("unlink", path, NULL);
    }
    return result;
}

int unlink(const char* name) {
    ready();
    return traced_unlink(AT_FDCWD, name, real_unlink(name));
}

// With AT_REMOVEDIR this call removes a folder, which is traced as "unlink" too.
int unlinkat(int dirfd, const char* name, int flags) {
    ready();
    return traced_unlink(dirfd, name, real_unlinkat(dirfd, name, flags));
}
