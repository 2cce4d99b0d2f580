// What emscripten's C library lacks of the program's POSIX file layer
// (io/file_system_posix.cc), which the page's build compiles whole although
// the page never opens a file. They give the answers of a system that has
// neither call: lseek(SEEK_DATA) fails with EINVAL, which the layer takes
// for a file system that tells no holes, and renameat2() with ENOSYS, which
// it takes for no rename that refuses to replace.
#ifndef RFRETUNE_WEB_EMSCRIPTEN_COMPAT_H_
#define RFRETUNE_WEB_EMSCRIPTEN_COMPAT_H_

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#ifndef SEEK_DATA
#define SEEK_DATA 3
#endif
#ifndef SEEK_HOLE
#define SEEK_HOLE 4
#endif
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
static inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
#endif

#endif  // RFRETUNE_WEB_EMSCRIPTEN_COMPAT_H_
