// Which Windows paths reach a device rather than a file: a pure check of
// the name, so that a device is refused before anything opens it (opening a
// serial port takes it, opening a pipe takes a client's place, opening a
// volume or a disk as a file reaches its raw sectors). Used by the Windows
// file layer, and tested on every system.
#ifndef RFRETUNE_IO_WINDOWS_PATH_H_
#define RFRETUNE_IO_WINDOWS_PATH_H_

#include <string_view>

namespace rfretune {

// True for a path in the device namespace (\\.\, \\?\, \??\, with either
// slash after the first two) that is not a file on a drive, and for a named
// pipe or mailslot reached through a share name (\\server\pipe\x).
//
// Accepted in the device namespace, as a file: \\.\X:\ followed by the
// folders and the file (a disk file reached through the device namespace);
// and, as before, the same under \\?\ and \??\, a file on a share
// (\\?\UNC\server\share\...) and a file on a volume by its name
// (\\?\Volume{GUID}\...), each with at least one name after the root.
// Refused: everything else there, among it a bare volume or drive (\\.\C:,
// and \\.\C:\ with nothing after it), a disk (\\.\PhysicalDrive0), a pipe
// (\\.\pipe\x), a reserved name as GetFullPathNameW writes it (\\.\CON),
// \\?\GLOBALROOT\..., and any of these with a "." or ".." among the names
// after the root, by which a path could climb out of its drive.
//
// `path` is UTF-8; Windows compares these names without regard to case.
// Plain paths (C:\x, x, \x, \\server\share\x) are no device here: a
// reserved name among them (CON, NUL.DAT) is told by GetFullPathNameW,
// which turns it into \\.\CON.
bool WindowsPathReachesADevice(std::string_view path);

}  // namespace rfretune

#endif  // RFRETUNE_IO_WINDOWS_PATH_H_
