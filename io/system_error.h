// The system's reason for a failed call, as a number and as text: errno and
// strerror on Linux, GetLastError and the system's message on Windows.
#ifndef RFRETUNE_IO_SYSTEM_ERROR_H_
#define RFRETUNE_IO_SYSTEM_ERROR_H_

#include <string>

namespace rfretune {

// The reason the last failed system call of this thread failed.
int LastSystemError();
// Sets it, as a call that fails on purpose (a fault test's) must.
void SetLastSystemError(int error);
// The number a failing disk gives: EIO, or ERROR_IO_DEVICE.
int IoFailureError();
// The system's text for the reason, such as "Permission denied", on one
// line without a closing full stop.
std::string SystemErrorText(int error);

}  // namespace rfretune

#endif  // RFRETUNE_IO_SYSTEM_ERROR_H_
