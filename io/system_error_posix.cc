/*
 * Gives the POSIX errno and strerror behind the system error calls; errno is kept per thread.
 */
#include <cerrno>
#include <cstring>

#include "io/system_error.h"

namespace rfretune {

int LastSystemError() { return errno; }

void SetLastSystemError(int error) { errno = error; }

int IoFailureError() { return EIO; }

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace rfretune
