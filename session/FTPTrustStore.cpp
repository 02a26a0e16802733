// The file of trusted certificates; see FTPTrustStore.h.
#include "session/FTPTrustStore.h"

#include <mutex>

#include "platform/Tls.h"
#include "profile/FTPProfileStore.h"

namespace {

// Keeps a map from "host:port" to a normalised certificate fingerprint and moves it between memory
// and a small text file. Reading goes from Load through Parse to Set, and saving hands the text
// from Format to the profile store's replacing write. Set is the one way into the map, so whatever
// is held has passed both of its checks. The class takes no lock itself;
// RememberTrustedCertificate holds one for the whole load, change and save.
constexpr const char* kHeader = "# Brisendal: server certificates trusted by the user (SHA-256)\n";
constexpr const char* kFileName = "Brisendal.trust";

std::mutex& StoreLock() {
  static std::mutex* s_pMutex = new std::mutex;  // never destroyed: sessions may still save at exit
  return *s_pMutex;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Joins without checking: port 0 gives "host:0", which Set then refuses.
std::string CFTPTrustStore::KeyOf(const std::string& strHost, uint32_t nPort) {
  return strHost + ":" + std::to_string(nPort);
}

// Splits at the last colon, so the host may hold colons itself: "::1:21" is host "::1" and port
// 21.
bool CFTPTrustStore::IsValidKey(const std::string& strKey) {
  const size_t nColon = strKey.rfind(':');
  if (nColon == std::string::npos || nColon == 0 || nColon + 1 == strKey.size()) return false;
  // At most five digits may follow the colon, which also keeps nPort from overflowing: with the
  // colon at 4, a size of 10 passes and 11 does not.
  if (nColon + 6 < strKey.size()) return false;
  uint32_t nPort = 0;
  for (size_t i = nColon + 1; i < strKey.size(); ++i) {
    if (strKey[i] < '0' || strKey[i] > '9') return false;
    nPort = nPort * 10 + static_cast<uint32_t>(strKey[i] - '0');
  }
  if (nPort < 1 || nPort > 65535) return false;
  for (size_t i = 0; i < nColon; ++i) {
    const unsigned char c = static_cast<unsigned char>(strKey[i]);
    // A blank or line end inside the host would split the entry when it is read back, and a
    // leading '#' would make it a comment.
    if (c <= ' ' || c == 0x7F || c == '#') return false;
  }
  return true;
}

void CFTPTrustStore::Parse(const std::string& strText) {
  m_mapEntries.clear();
  size_t nStart = 0;
  while (nStart < strText.size()) {
    size_t nEnd = strText.find('\n', nStart);
    if (nEnd == std::string::npos) nEnd = strText.size();
    std::string strLine = strText.substr(nStart, nEnd - nStart);
    nStart = nEnd + 1;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    size_t i = 0;
    while (i < strLine.size() && IsBlank(strLine[i])) ++i;
    if (i == strLine.size() || strLine[i] == '#') continue;
    size_t nKeyEnd = i;
    while (nKeyEnd < strLine.size() && !IsBlank(strLine[nKeyEnd])) ++nKeyEnd;
    size_t nValue = nKeyEnd;
    while (nValue < strLine.size() && IsBlank(strLine[nValue])) ++nValue;
    size_t nValueEnd = nValue;
    while (nValueEnd < strLine.size() && !IsBlank(strLine[nValueEnd])) ++nValueEnd;
    size_t nRest = nValueEnd;
    while (nRest < strLine.size() && IsBlank(strLine[nRest])) ++nRest;
    if (nRest != strLine.size()) continue;  // more than two words: not an entry
    // Set overwrites, so the last of several lines with the same key wins.
    Set(strLine.substr(i, nKeyEnd - i), strLine.substr(nValue, nValueEnd - nValue));
  }
}

// The map is sorted by key, so equal stores give equal text whatever order the entries came in.
std::string CFTPTrustStore::Format() const {
  std::string strText = kHeader;
  for (const auto& [strKey, strFingerprint] : m_mapEntries) strText += strKey + " " + strFingerprint + "\n";
  return strText;
}

// The pointer leads into the map: Load and Parse invalidate it, and a Set of the same key changes
// the text behind it.
const std::string* CFTPTrustStore::Find(const std::string& strKey) const {
  const auto it = m_mapEntries.find(strKey);
  return it == m_mapEntries.end() ? nullptr : &it->second;
}

bool CFTPTrustStore::Set(const std::string& strKey, const std::string& strFingerprint) {
  std::string strNormal;
  if (!IsValidKey(strKey) || !plat::NormaliseFingerprint(strFingerprint, strNormal)) return false;
  m_mapEntries[strKey] = strNormal;
  return true;
}

bool CFTPTrustStore::Load(const std::string& strPath, std::string& strError) {
  // Cleared before reading, so a failed load leaves an empty store, not the earlier entries.
  m_mapEntries.clear();
  std::string strText;
  bool bFound = false;
  if (!profilestore::ReadSmallFile(strPath, kMaxFileBytes, "trusted certificates", strText, bFound, strError)) return false;
  if (bFound) Parse(strText);
  return true;
}

bool CFTPTrustStore::Save(const std::string& strPath, std::string& strError) const {
  return profilestore::WriteTextReplacing(strPath, Format(), strError);
}

std::string CFTPTrustStore::PathBeside(const std::string& strProfilePath) {
  return profilestore::PathBeside(strProfilePath, kFileName);
}

bool RememberTrustedCertificate(const std::string& strPath, const std::string& strKey,
                                const std::string& strFingerprint, std::string& strError) {
  std::lock_guard<std::mutex> lock(StoreLock());
  CFTPTrustStore store;
  // Stopping here protects the file: saving after a failed read would replace it with the new
  // entry alone.
  if (!store.Load(strPath, strError)) return false;
  if (!store.Set(strKey, strFingerprint)) {
    strError = "not an entry: " + strKey;
    return false;
  }
  return store.Save(strPath, strError);
}
