// libFuzzer target: a whole listing in the VMS form.
#include "tests/fuzz/fuzz_listing_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  return FuzzListing(CFTPConstants::SERVER_VMS, pData, nSize);
}
