// A read() to preload into a program under test: once FAILING_READ_AFTER
// bytes have been read from the file FAILING_READ_PATH (as the system names
// it under /proc/self/fd), every further read of it fails with EIO, as a
// failing disk or a lost network share would. Every other read is the C
// library's.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long long g_given = 0;

using ReadFunction = ssize_t (*)(int, void*, size_t);

bool isWatchedFile(int fd, const char* path) {
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return strcmp(target, path) == 0;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static ReadFunction real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  const char* path = getenv("FAILING_READ_PATH");
  const char* after = getenv("FAILING_READ_AFTER");
  if (path == nullptr || after == nullptr || !isWatchedFile(fd, path)) {
    return real(fd, buffer, count);
  }
  const long long limit = atoll(after);
  if (g_given >= limit) {
    errno = EIO;
    return -1;
  }
  // Up to the limit exactly, so that the failure falls where it was asked.
  if (static_cast<long long>(count) > limit - g_given) {
    count = static_cast<size_t>(limit - g_given);
  }
  const ssize_t got = real(fd, buffer, count);
  if (got > 0) g_given += got;
  return got;
}
