// The parser of the file of trusted certificates over arbitrary text.
// Nothing may crash; every entry read is a valid one (a host:port key and
// a fingerprint in the normal form); writing the entries out and reading
// that again gives the same entries; a host and port given as written
// find their own entry after Set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Tls.h"
#include "session/FTPTrustStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > CFTPTrustStore::kMaxFileBytes) return 0;
  const std::string strText(reinterpret_cast<const char*>(pData), nSize);
  CFTPTrustStore store;
  store.Parse(strText);
  for (const auto& [strKey, strFingerprint] : store.Entries()) {
    std::string strNormal;
    if (!CFTPTrustStore::IsValidKey(strKey)) std::abort();
    if (!plat::NormaliseFingerprint(strFingerprint, strNormal) || strNormal != strFingerprint) std::abort();
  }
  CFTPTrustStore again;
  again.Parse(store.Format());
  if (again.Entries() != store.Entries()) std::abort();
  // The first line, as a host, with a fingerprint made of the input.
  const std::string strHost = strText.substr(0, strText.find('\n')).substr(0, 64);
  const std::string strKey = CFTPTrustStore::KeyOf(strHost, 21);
  const std::string strFingerprint(64, 'a');
  if (store.Set(strKey, strFingerprint)) {
    const std::string* pFound = store.Find(strKey);
    if (!pFound || pFound->size() != 95) std::abort();
    CFTPTrustStore reread;
    reread.Parse(store.Format());
    if (reread.Entries() != store.Entries()) std::abort();
  }
  return 0;
}
