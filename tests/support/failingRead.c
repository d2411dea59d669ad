// SPDX-License-Identifier: MIT
// A disk that fails part-way, for the tests: preloaded under a program, read()
// gives EIO once the file whose name ends in $TUMBLA_FAILING_FILE has given
// $TUMBLA_FAIL_AFTER bytes. Every other read goes through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { mostFiles = 4096 };
static long long given[mostFiles];

static int isFailingFile(int fd) {
    const char* suffix = getenv("TUMBLA_FAILING_FILE");
    if (suffix == NULL || fd < 0 || fd >= mostFiles) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    const size_t length = strlen(suffix);
    return (size_t)n >= length && strcmp(path + n - length, suffix) == 0;
}

ssize_t read(int fd, void* buffer, size_t count) {
    static ssize_t (*realRead)(int, void*, size_t);
    if (realRead == NULL) realRead = (ssize_t (*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (!isFailingFile(fd)) return realRead(fd, buffer, count);
    const char* after = getenv("TUMBLA_FAIL_AFTER");
    if (given[fd] >= (after != NULL ? atoll(after) : 0)) {
        errno = EIO;
        return -1;
    }
    const ssize_t got = realRead(fd, buffer, count);
    if (got > 0) given[fd] += got;
    return got;
}
