// libFuzzer target: the profile reader on any bytes. Checked: reading never
// crashes nor reads past the buffer (the sanitizers watch), a refused file
// leaves an empty tree, and a file that was read is stable when saved: the
// bytes saved read back and save again to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Headless.h"
#include "profile/FTPProfile.h"
#include "tests/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const bool bInit = [] {
    plat::SetUiBackend(std::make_shared<plat::CHeadlessBackend>());
    return true;
  }();
  (void)bInit;

  CFTPProfile profile;
  if (!profile.LoadFromBuffer(pData, nSize)) {
    Require(profile.GetFolders().empty() && profile.GetSites().empty());
    Require(!profile.m_bLoaded && !profile.m_layout.m_bLayoutValid);
    return 0;
  }
  const std::vector<char> saved = profile.StoreToBuffer();
  CFTPProfile again;
  Require(again.LoadFromBuffer(saved.data(), saved.size()));
  Require(again.StoreToBuffer() == saved);
  return 0;
}
