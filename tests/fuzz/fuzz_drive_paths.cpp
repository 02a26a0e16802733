// libFuzzer target: drive-letter paths and the BRISENDAL_DRIVES table.
// First byte 0: the rest is a BRISENDAL_DRIVES value; otherwise the rest is
// a drive path (from a profile, a user's entry or a remote listing), and
// also a path of this computer as the user types it into Go To ("/x",
// "~/x", "~").
// Checked: a converted path stays inside its drive's root and never holds
// a ".." part, and converting back and forth is stable; a typed path that
// is taken becomes such a drive path.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Drives.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

constexpr const char* kTable = "C=/home/u;D=/srv/data;Z=/";

bool HasDotDot(const std::string& s) {
  return s == ".." || s.find("/../") != std::string::npos || s.compare(0, 3, "../") == 0 ||
         (s.size() >= 3 && s.compare(s.size() - 3, 3, "/..") == 0);
}

void CheckPath(const std::string& strPath) {
  std::string strSystem;
  if (!plat::ToSystemPath(strPath, strSystem)) return;
  const plat::CDriveInfo* pDrive = plat::FindDrive(strPath[0]);
  Require(pDrive != nullptr);
  const std::string& strRoot = pDrive->strRoot;
  Require(strRoot == "/" ? !strSystem.empty() && strSystem[0] == '/'
                         : strSystem == strRoot || strSystem.compare(0, strRoot.size() + 1, strRoot + "/") == 0);
  Require(!HasDotDot(strSystem));
  std::string strBack, strAgain;
  Require(plat::FromSystemPath(strSystem, strBack));
  Require(plat::ToSystemPath(strBack, strAgain));
  Require(strAgain == strSystem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const std::string strRest(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
  if (pData[0] == 0) {
    if (strRest.find('\0') != std::string::npos) return 0;  // not expressible in the environment
    ::setenv("BRISENDAL_DRIVES", strRest.c_str(), 1);
    plat::ReloadDrives();
    for (const plat::CDriveInfo& d : plat::GetDrives()) {
      Require(d.cLetter >= 'A' && d.cLetter <= 'Z');
      Require(!d.strRoot.empty() && d.strRoot[0] == '/');
      CheckPath(std::string(1, d.cLetter) + ":/a/../b");
    }
  } else {
    ::setenv("BRISENDAL_DRIVES", kTable, 1);
    static bool s_bLoaded = false;
    if (!s_bLoaded) {
      plat::ReloadDrives();
      s_bLoaded = true;
    }
    CheckPath(strRest);
    ::setenv("HOME", "/home/u", 1);
    std::string strDrivePath;
    if (plat::FromTypedSystemPath(strRest, strDrivePath)) {
      Require(strDrivePath.size() >= 3 && strDrivePath[1] == ':' && strDrivePath[2] == '/');
      Require(!HasDotDot(strDrivePath));
      std::string strSystem;
      Require(plat::ToSystemPath(strDrivePath, strSystem));
      CheckPath(strDrivePath);
    }
  }
  return 0;
}
