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

namespace {

void Require(bool bOk) {
  if (!bOk) __builtin_trap();
}

// Independent check of UTF-8 validity (RFC 3629, no surrogates, no overlongs).
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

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
