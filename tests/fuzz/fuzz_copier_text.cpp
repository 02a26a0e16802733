// libFuzzer target: what the copier reads from its media.
// First byte even: the rest is the accompanying text file; odd: the rest is a
// drive path or a file name. Checked: decoded lines are valid UTF-8 without
// NUL, CR or LF; a drive path turned into a system path stays under its
// drive's root without a ".." part and comes back to the same system path.
#include <cstdint>
#include <string>
#include <string_view>

#include "copier/QCDrives.h"
#include "copier/QCText.h"
#include "tests/fuzz/fuzz_checks.h"

namespace {

void CheckPath(const std::string& strPath) {
  static const qc::CDriveMap drives("/nonexistent-qc-root");
  std::string strSystem;
  try {
    strSystem = drives.ToSystem(strPath);
  } catch (const qc::CFileError&) {
    return;
  }
  const bool bOnC = strPath[0] == 'c' || strPath[0] == 'C';
  if (bOnC)
    Require(strSystem == "/nonexistent-qc-root" || strSystem.compare(0, 21, "/nonexistent-qc-root/") == 0);
  Require(!strSystem.empty() && strSystem[0] == '/');
  Require(strSystem.find("/../") == std::string::npos && strSystem.find("/./") == std::string::npos);
  Require(strSystem.size() < 3 || strSystem.compare(strSystem.size() - 3, 3, "/..") != 0);
  const auto back = drives.FromSystem(strSystem);
  Require(back.has_value());
  Require(drives.ToSystem(*back) == strSystem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
  if ((pData[0] & 1) == 0) {
    for (const std::string& strLine : qc::DecodeTextLines(rest)) {
      Require(ValidUtf8(strLine));
      Require(strLine.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos);
    }
  } else {
    Require(ValidUtf8(qc::DisplayName(rest)));
    CheckPath(std::string(rest));
  }
  return 0;
}
