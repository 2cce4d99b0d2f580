// Which Windows paths reach a device: the pure check behind the Windows
// file layer's refusal by name, run on every system.
#include "io/windows_path.h"

#include <gtest/gtest.h>

#include <string>

namespace rfretune {
namespace {

TEST(WindowsPathTest, DiskFilesPassAndDevicesAreToldByName) {
  const std::string volume = "Volume{01234567-89ab-cdef-0123-456789abcdef}";
  const struct {
    std::string path;
    bool device;
  } cases[] = {
      // Disk files reached through the device namespace.
      {R"(\\.\Z:\path\radio.910)", false},
      {R"(\\.\z:\radio.910)", false},
      {R"(\\.\C:\a\b\c.DAT)", false},
      {R"(\\.\C:\\radio.910)", false},
      {R"(//./Z:/path/radio.910)", false},
      {R"(\/.\Z:/radio.910)", false},
      {R"(\\?\C:\path\radio.910)", false},
      {R"(//?/C:/radio.910)", false},
      {R"(\??\C:\radio.910)", false},
      {R"(\\?\UNC\server\share\radio.910)", false},
      {R"(\\?\unc\server\share\folder\radio.910)", false},
      {R"(\\?\)" + volume + R"(\radio.910)", false},
      // Plain paths: the system's full name tells a reserved name.
      {R"(C:\radio.910)", false},
      {"radio.910", false},
      {R"(\radio.910)", false},
      {R"(.\radio.910)", false},
      {R"(..\radio.910)", false},
      {R"(C:\a\..\radio.910)", false},
      {"CON.910", false},
      {R"(\\server\share\radio.910)", false},
      {R"(\\server\pipes\radio.910)", false},
      {R"(\\.server\share\radio.910)", false},
      {"", false},
      // Bare volumes and drives, disks and partitions.
      {R"(\\.\C:)", true},
      {R"(\\.\C:\)", true},
      {R"(\\.\C:\\)", true},
      {R"(//./C:)", true},
      {R"(//./c:/)", true},
      {R"(\\?\C:)", true},
      {R"(\\?\C:\)", true},
      {R"(\??\C:)", true},
      {R"(\\.\C:x)", true},
      {R"(\\.\PhysicalDrive0)", true},
      {R"(//./PHYSICALDRIVE0)", true},
      {R"(\\?\PhysicalDrive0)", true},
      {R"(\\.\Harddisk0Partition1)", true},
      {R"(\\.\CdRom0)", true},
      {R"(\\?\)" + volume, true},
      {R"(\\?\)" + volume + R"(\)", true},
      {R"(\\.\)" + volume + R"(\radio.910)", true},
      {R"(\\?\GLOBALROOT\Device\HarddiskVolume1\radio.910)", true},
      // Pipes and mailslots, however reached.
      {R"(\\.\pipe\x)", true},
      {R"(\\.\PIPE\radio.910)", true},
      {R"(//./pipe/x)", true},
      {R"(\\?\pipe\x)", true},
      {R"(\??\pipe\x)", true},
      {R"(\\.\mailslot\x)", true},
      {R"(\\server\pipe\x)", true},
      {R"(\\localhost\PIPE\radio.910)", true},
      {R"(//server/mailslot/x)", true},
      {R"(\\?\UNC\server\pipe\x)", true},
      // Reserved names as GetFullPathNameW writes them, and other devices.
      {R"(\\.\CON)", true},
      {R"(\\.\COM1)", true},
      {R"(\\.\NUL)", true},
      {R"(\\?\CON)", true},
      {R"(\\.\Tape0)", true},
      // The namespace itself.
      {R"(\\.)", true},
      {R"(\\.\)", true},
      {R"(\\?)", true},
      {R"(\\?\)", true},
      {R"(\??\)", true},
      // A share without a file, or a device path that could climb out of
      // its drive.
      {R"(\\?\UNC\server\share)", true},
      {R"(\\?\UNC\server)", true},
      {R"(\\.\UNC\server\share\radio.910)", true},
      {R"(\\.\C:\..\pipe\x)", true},
      {R"(\\.\C:\dir\..\..\radio.910)", true},
      {R"(\\.\C:\.\radio.910)", true},
      {R"(\\?\C:\..\radio.910)", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsPathReachesADevice(c.path), c.device) << c.path;
  }
}

}  // namespace
}  // namespace rfretune
