// The data file on Windows: CreateFileW, reads and writes at offsets,
// FlushFileBuffers. While the program holds a file, other programs may read
// it but not write it (the share mode is FILE_SHARE_READ), and a file that
// another program holds open for writing cannot be opened: the system's
// sharing violation becomes the same "in use" as a lock held on Linux.
#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "io/file_system.h"
#include "io/system_error.h"
#include "io/wide_text.h"
#include "io/windows_path.h"

namespace rfretune {
namespace {

std::string Reason(DWORD error) { return SystemErrorText(static_cast<int>(error)); }

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle AsFile(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// The name for the system, or nothing for a name that is not UTF-8, which
// would otherwise open whatever file its replacement characters name.
bool WideName(const std::string& name, std::wstring& wide) {
  return WideFromStrictUtf8(name, wide);
}

// A reserved device name (CON, NUL.DAT, COM1.900, ...) resolves to the
// device's name under \\.\, and other spellings of the device namespace
// (//./COM1) to their plain form: the full name is the one CreateFileW
// would open. The name as given is looked at first, for \??\, which
// CreateFileW takes as it is and GetFullPathNameW does not know.
bool NamesADevice(const std::wstring& wide) {
  if (WindowsPathReachesADevice(Utf8FromWide(wide))) return true;
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(wide.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return false;
  return WindowsPathReachesADevice(Utf8FromWide(std::wstring_view(full, length)));
}

bool IdentityOfHandle(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
    return false;
  }
  identity.volume = info.dwVolumeSerialNumber;
  identity.number = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  identity.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 |
                                            info.nFileSizeLow);
  // Both times count 100-nanosecond steps.
  identity.modified = times.LastWriteTime.QuadPart * 100;
  identity.changed = times.ChangeTime.QuadPart * 100;
  identity.links = info.nNumberOfLinks;
  return true;
}

// The owner of an open file, or nothing where its file system keeps none
// (FAT, exFAT) or it cannot be read: then there is no owner to check, as
// on FAT, rather than a file to refuse. Wine, for one, gives files that
// are not the running user's an owner of its own making, or none. The
// copy is the caller's to free with LocalFree, through `descriptor`.
PSID OwnerOf(HANDLE handle, PSECURITY_DESCRIPTOR& descriptor) {
  PSID owner = nullptr;
  descriptor = nullptr;
  // kNoFile is INVALID_HANDLE_VALUE, which is also the process's own
  // pseudo-handle: it must never be asked for as a file.
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return nullptr;
  }
  return owner;
}

bool IsRunner(PSID owner) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<unsigned char> buffer(needed == 0 ? 1 : needed);
  bool same = false;
  if (GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) {
    same = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid) != 0;
  }
  CloseHandle(token);
  return same;
}

bool IsWellKnown(PSID owner, WELL_KNOWN_SID_TYPE type) {
  unsigned char buffer[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof buffer;
  return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(owner, buffer);
}

std::string AccountName(PSID owner) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_size = 256;
  DWORD domain_size = 256;
  SID_NAME_USE use;
  if (LookupAccountSidW(nullptr, owner, name, &name_size, domain, &domain_size, &use)) {
    return Utf8FromWide(std::wstring_view(name, name_size));
  }
  return "an unknown account";
}

}  // namespace

namespace file_system {

std::optional<FileError> OpenExisting(const std::string& name, bool read_only, FileHandle& file,
                                      FileIdentity& identity) {
  // A name that is not UTF-8 names no file Windows can hold: it is not
  // found, as on Linux no file of such a name is there to be found.
  std::wstring wide;
  if (!WideName(name, wide)) return FileError{FileErrorKind::kNotFound, Reason(GetLastError())};
  // Looked at before it is opened: opening a device (a serial port, the
  // console) can itself disturb whoever else uses it. The reason is its
  // own, and no failed open gives it: a device opened after all would be
  // refused below as "Not a regular file".
  if (NamesADevice(wide)) {
    return FileError{FileErrorKind::kCannotOpen, "Names a device, not a file"};
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return FileError{
        error == ERROR_FILE_NOT_FOUND ? FileErrorKind::kNotFound : FileErrorKind::kCannotOpen,
        Reason(error)};
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return FileError{FileErrorKind::kCannotOpen, "Is a directory"};
  }

  const DWORD access = read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const HANDLE handle = CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    switch (error) {
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return FileError{FileErrorKind::kInUse, ""};
      case ERROR_FILE_NOT_FOUND:
        return FileError{FileErrorKind::kNotFound, Reason(error)};
      case ERROR_ACCESS_DENIED:
      case ERROR_WRITE_PROTECT: {
        // A file that reads but cannot be written is refused untouched.
        if (read_only) break;
        const HANDLE reader =
            CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (reader == INVALID_HANDLE_VALUE) {
          return FileError{FileErrorKind::kCannotOpen, Reason(GetLastError())};
        }
        CloseHandle(reader);
        return FileError{FileErrorKind::kCannotWrite, Reason(error)};
      }
      default:
        break;
    }
    return FileError{FileErrorKind::kCannotOpen, Reason(error)};
  }
  std::optional<FileError> refusal;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    refusal = FileError{FileErrorKind::kCannotOpen, "Not a regular file"};
  } else if (!GetFileInformationByHandle(handle, &info) || !IdentityOfHandle(handle, identity)) {
    refusal = FileError{FileErrorKind::kCannotOpen, Reason(GetLastError())};
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    refusal = FileError{FileErrorKind::kCannotOpen, "Is a directory"};
  }
  if (refusal) {
    CloseHandle(handle);
    return refusal;
  }
  file = AsFile(handle);
  return std::nullopt;
}

bool IdentityOf(FileHandle file, FileIdentity& identity) {
  return IdentityOfHandle(AsHandle(file), identity);
}

bool IdentityOfName(const std::string& name, FileIdentity& identity) {
  std::wstring wide;
  if (!WideName(name, wide)) return false;
  // Asking needs no access to the bytes, and shares everything, so that it
  // works also while the program itself holds the file.
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOfHandle(handle, identity);
  CloseHandle(handle);
  return known;
}

bool Interrupted(int) { return false; }

bool Close(FileHandle file) { return CloseHandle(AsHandle(file)) != 0; }

FileHandle CreateNew(const std::string& name, bool& taken) {
  taken = false;
  std::wstring wide;
  if (!WideName(name, wide)) return kNoFile;
  // CREATE_NEW fails on any existing name, a link included.
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return kNoFile;
  }
  return AsFile(handle);
}

FileHandle OpenToRead(const std::string& name, bool to_write) {
  std::wstring wide;
  if (!WideName(name, wide)) {
    SetLastError(ERROR_INVALID_NAME);
    return kNoFile;
  }
  // A link (a reparse point) is opened as itself, and refused as no file.
  // Opened to be written, it may still be removed while open.
  const HANDLE handle =
      CreateFileW(wide.c_str(), to_write ? GENERIC_READ | GENERIC_WRITE | DELETE : GENERIC_READ,
                  to_write ? FILE_SHARE_READ | FILE_SHARE_DELETE : FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return kNoFile;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    CloseHandle(handle);
    SetLastError(ERROR_INVALID_FUNCTION);
    return kNoFile;
  }
  return AsFile(handle);
}

bool NoSuchFile(int error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool AccessDenied(int error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
}

// The copy is dense: the data file is small, and a sparse NTFS copy would
// need the file marked sparse and its ranges asked for one by one.
int NextData(FileHandle, std::int64_t from, std::int64_t size, std::int64_t& start,
             std::int64_t& end) {
  start = from;
  end = size;
  return 0;
}

int SetSize(FileHandle file, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (SetFileInformationByHandle(AsHandle(file), FileEndOfFileInfo, &end, sizeof end)) return 0;
  return static_cast<int>(GetLastError());
}

// A new file takes the permissions its folder gives, as the data file
// beside it did; the data file cannot be read only, being opened to be
// written, so there is no attribute to carry over.
int CopyPermissions(FileHandle, FileHandle, unsigned) { return 0; }

int LookAt(const std::string& name, FileHandle data_file, NameLook& look) {
  look = NameLook{};
  std::wstring wide;
  if (!WideName(name, wide)) return ERROR_INVALID_NAME;
  // A device (NUL.journal, COM1.partial) is told by its name alone: even
  // opening it for its attributes could disturb whoever uses it.
  if (NamesADevice(wide)) {
    look.holds = NameHolds::kDevice;
    return 0;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0
                                                                          : static_cast<int>(error);
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    look.holds = NameHolds::kLink;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    look.holds = NameHolds::kFolder;
  } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
    look.holds = NameHolds::kDevice;
  } else {
    look.holds = NameHolds::kRegularFile;
  }
  // Its attributes and owner only: asking opens nothing for reading and
  // shares everything.
  const HANDLE handle =
      CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  FileIdentity identity;
  if (look.holds == NameHolds::kRegularFile && GetFileType(handle) != FILE_TYPE_DISK) {
    look.holds = NameHolds::kDevice;
  }
  if (IdentityOfHandle(handle, identity)) {
    look.volume = identity.volume;
    look.number = identity.number;
    look.size = identity.size;
    look.links = identity.links;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (const PSID owner = OwnerOf(handle, descriptor)) {
    look.owner = AccountName(owner);
    look.owned_by_runner = IsRunner(owner);
    PSECURITY_DESCRIPTOR data_descriptor = nullptr;
    const PSID data_owner = OwnerOf(AsHandle(data_file), data_descriptor);
    look.owner_trusted =
        look.owned_by_runner || (data_owner != nullptr && EqualSid(owner, data_owner)) ||
        IsWellKnown(owner, WinBuiltinAdministratorsSid) || IsWellKnown(owner, WinLocalSystemSid);
    if (data_descriptor != nullptr) LocalFree(data_descriptor);
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  CloseHandle(handle);
  return 0;
}

bool MayWrite(const std::string& name) {
  std::wstring wide;
  if (!WideName(name, wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

std::vector<std::string> NamesLike(const std::string& stem, const std::string& ending) {
  std::vector<std::string> names;
  const std::size_t slash = stem.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : stem.substr(0, slash + 1);
  const std::string start = slash == std::string::npos ? stem : stem.substr(slash + 1);
  std::wstring pattern;
  if (!WideName(stem + "*", pattern)) return names;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name.size() >= start.size() + ending.size() && name.compare(0, start.size(), start) == 0 &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      names.push_back(folder + name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

int PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  std::wstring wide_from, wide_to;
  if (!WideName(from, wide_from) || !WideName(to, wide_to)) return ERROR_INVALID_NAME;
  // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
  if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<int>(GetLastError());
}

bool NameTaken(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// NTFS and FAT record a new name in their own journal or table as the file
// is created; a folder cannot be flushed without backup privileges.
int SyncNameOf(const std::string&, FileCalls&) { return 0; }

bool FolderSyncUnsupported(int) { return false; }

std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return name.substr(0, slash == 0 ? 1 : slash);
}

std::string ResolvedName(const std::string& name) {
  std::wstring wide;
  if (!WideName(name, wide)) return name;
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return name;
  wchar_t path[MAX_PATH * 4];
  const DWORD length =
      GetFinalPathNameByHandleW(handle, path, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (length == 0 || length >= MAX_PATH * 4) return name;
  std::wstring_view resolved(path, length);
  // \\?\C:\... names the same file as C:\...
  if (resolved.rfind(L"\\\\?\\", 0) == 0 && resolved.size() > 6 && resolved[5] == L':') {
    resolved.remove_prefix(4);
  }
  return Utf8FromWide(resolved);
}

std::string ShownName(const std::string& full_name) {
  wchar_t here[MAX_PATH * 4];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, here);
  if (length == 0 || length >= MAX_PATH * 4) return full_name;
  std::string folder = Utf8FromWide(std::wstring_view(here, length));
  if (folder.empty()) return full_name;
  if (folder.back() != '\\') folder += '\\';
  // Windows' names are told apart without regard to case.
  if (full_name.size() > folder.size() &&
      CompareStringOrdinal(WideFromUtf8(full_name.substr(0, folder.size())).c_str(), -1,
                           WideFromUtf8(folder).c_str(), -1, TRUE) == CSTR_EQUAL) {
    return full_name.substr(folder.size());
  }
  return full_name;
}

void Remove(const std::string& name) {
  std::wstring wide;
  if (WideName(name, wide)) DeleteFileW(wide.c_str());
}

void RemoveIfRegularFile(const std::string& name) {
  std::wstring wide;
  if (!WideName(name, wide)) return;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return;
  }
  DeleteFileW(wide.c_str());
}

}  // namespace file_system

namespace {

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFF);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// One call moves at most this much; the callers go on with the rest.
DWORD Chunk(std::size_t count) {
  return static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
}

}  // namespace

std::int64_t FileCalls::ReadAt(FileHandle file, void* buffer, std::size_t count,
                               std::int64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  if (!ReadFile(AsHandle(file), buffer, Chunk(count), &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

std::int64_t FileCalls::WriteAt(FileHandle file, const void* buffer, std::size_t count,
                                std::int64_t offset) {
  OVERLAPPED at = At(offset);
  DWORD put = 0;
  if (!WriteFile(AsHandle(file), buffer, Chunk(count), &put, &at)) return -1;
  return put;
}

int FileCalls::Sync(FileHandle file) { return FlushFileBuffers(AsHandle(file)) ? 0 : -1; }

FileCalls& SystemFileCalls() {
  static FileCalls calls;
  return calls;
}

}  // namespace rfretune
