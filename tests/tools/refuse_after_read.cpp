// Memory that runs out between two files of mqlrun's: linked into a build of
// mqlrun beside the allocator that refuses on request. Once the file
// REFUSE_FROM_END_OF has been read to its end, allocation REFUSE_ALLOCATION
// (counted from 1 from there) is refused; once the file REFUSE_TO_END_OF has
// been read to its end, nothing more is, so that what comes after (the
// close of the database) runs as usual. The files are named as the system
// names them under /proc/self/fd. At exit, standard error says whether the
// allocation was refused.
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "refusing_allocator.h"

namespace {

bool g_armed = false;

bool isFile(int fd, const char* variable) {
  const char* path = getenv(variable);
  if (path == nullptr) return false;
  char link[64];
  char target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return strcmp(target, path) == 0;
}

struct Outcome {
  ~Outcome() {
    if (g_armed) fputs(refusal::g_failed ? "refused\n" : "not refused\n", stderr);
  }
} g_outcome;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  using ReadFunction = ssize_t (*)(int, void*, size_t);
  static const ReadFunction real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  const ssize_t got = real(fd, buffer, count);
  if (got != 0) return got;
  const char* at = getenv("REFUSE_ALLOCATION");
  if (at != nullptr && !g_armed && isFile(fd, "REFUSE_FROM_END_OF")) {
    g_armed = true;
    refusal::g_failAt = atol(at);
  } else if (g_armed && isFile(fd, "REFUSE_TO_END_OF")) {
    refusal::disarm();
  }
  return got;
}
