// The drive table: the program keeps drive-letter paths ("c:/dir/file.txt")
// and turns them into system paths only at the system call.
//
// Default table: C: is the user's home folder, Z: is "/", and each mounted
// removable, optical or network file system (from /proc/self/mounts, under
// /media, /run/media or /mnt, or of a network or CD type) takes the next
// free letter from D:. BRISENDAL_DRIVES ("C=/some/dir;D=/other") replaces
// the whole table. Letters compare ignoring case; names on disk compare
// exactly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class DriveKind { Fixed, Removable, CdRom, Remote, RamDisk };

struct CDriveInfo {
  char cLetter = 'C';       // upper case
  std::string strRoot;      // system folder, without trailing "/" (except "/")
  DriveKind nKind = DriveKind::Fixed;
  std::string strLabel;
};

// Built on first use; Reload() reads the environment and mounts again.
const std::vector<CDriveInfo>& GetDrives();
void ReloadDrives();
const CDriveInfo* FindDrive(char cLetter);

// Free and total bytes of a drive's file system.
bool GetDriveSpace(char cLetter, uint64_t& nFree, uint64_t& nTotal);
// Volume labels cannot be set on Linux file systems: always fails.
bool SetVolumeLabel(char cLetter, const std::string& strLabel);

// "c:/dir/x" or "C:\dir\x" -> root + "/dir/x". False for a path without a
// known drive letter. A path that would climb above the root through ".."
// is refused.
bool ToSystemPath(const std::string& strDrivePath, std::string& strSystem);
// The reverse, for a system path inside one of the drives (longest root
// wins): "/home/u/x" -> "c:/x". False when no drive holds it.
bool FromSystemPath(const std::string& strSystem, std::string& strDrivePath);
// A path of this computer as a user types it: absolute ("/home/me/x"), or
// under the home folder ("~/x", and "~" alone for the home folder itself),
// as the drive-letter path of the drive that holds it (FromSystemPath).
// False for any other text ("C:/x", "Sites/Archive", "~other/x"), for a
// path that no drive holds, and for one with a backslash (drive-letter
// paths turn it into a separator, so no drive path reaches such a name).
bool FromTypedSystemPath(const std::string& strTyped, std::string& strDrivePath);

}  // namespace plat
