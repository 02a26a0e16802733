// The file of trusted certificates; see FTPTrustStore.h.
#include "session/FTPTrustStore.h"

#include <mutex>

#include "platform/Tls.h"
#include "profile/FTPProfileStore.h"
#include "session/FTPHostAddress.h"

namespace {

constexpr const char* kHeader = "# Brisendal: server certificates trusted by the user (SHA-256)\n";
constexpr const char* kFileName = "Brisendal.trust";

std::mutex& StoreLock() {
  static std::mutex* s_pMutex = new std::mutex;  // never destroyed: sessions may still save at exit
  return *s_pMutex;
}

}  // namespace

std::string CFTPTrustStore::KeyOf(const std::string& strHost, uint32_t nPort) {
  // An IPv6 host is not bracketed, so "::1" with port 21 gives "::1:21"; IsValidKey therefore
  // looks for the port after the last colon.
  return strHost + ":" + std::to_string(nPort);
}

bool CFTPTrustStore::IsValidKey(const std::string& strKey) {
  const size_t nColon = strKey.rfind(':');
  if (nColon == std::string::npos || nColon == 0) return false;
  uint32_t nPort = 0;
  if (!ParsePortText(strKey.substr(nColon + 1), nPort)) return false;
  for (size_t i = 0; i < nColon; ++i) {
    const unsigned char c = static_cast<unsigned char>(strKey[i]);
    // The host is written as the first word of a line, so a blank or line break inside it would
    // keep ReadEntry from reading the entry back.
    if (c <= ' ' || c == 0x7F || c == '#') return false;
  }
  return true;
}

void CFTPTrustStore::ReadEntry(const std::string& strLine) {
  // "key fingerprint": two words, blanks between them.
  const size_t nKeyEnd = strLine.find_first_of(" \t");
  if (nKeyEnd == std::string::npos) return;
  const size_t nValue = strLine.find_first_not_of(" \t", nKeyEnd);
  if (strLine.find_first_of(" \t", nValue) != std::string::npos) return;  // more than two words: not an entry
  // Set's result is ignored on purpose: a line with a bad key or fingerprint is dropped and
  // reading goes on. Of two lines with the same key, the later one wins.
  Set(strLine.substr(0, nKeyEnd), strLine.substr(nValue));
}

void CFTPTrustStore::Parse(const std::string& strText) {
  m_mapEntries.clear();
  profilestore::ForEachSideFileLine(strText, [this](const std::string& strLine) { ReadEntry(strLine); });
}

std::string CFTPTrustStore::Format() const {
  std::string strText = kHeader;
  // The map is sorted by key, so the same entries give the same text whatever order they were
  // added in.
  for (const auto& [strKey, strFingerprint] : m_mapEntries) strText += strKey + " " + strFingerprint + "\n";
  return strText;
}

const std::string* CFTPTrustStore::Find(const std::string& strKey) const {
  const auto it = m_mapEntries.find(strKey);
  // The pointer leads into the map: a later Load or Parse, or the end of the store, leaves it
  // dangling, and Set on the same key changes the text behind it.
  return it == m_mapEntries.end() ? nullptr : &it->second;
}

bool CFTPTrustStore::Set(const std::string& strKey, const std::string& strFingerprint) {
  std::string strNormal;
  // Both checks come before the map is touched, so a refused call leaves the key's earlier
  // fingerprint in place. The normalised form is what gets stored, and callers compare against
  // that.
  if (!IsValidKey(strKey) || !plat::NormaliseFingerprint(strFingerprint, strNormal)) return false;
  m_mapEntries[strKey] = strNormal;
  return true;
}

bool CFTPTrustStore::Load(const std::string& strPath, std::string& strError) {
  m_mapEntries.clear();
  return profilestore::ReadSideFileLines(strPath, kMaxFileBytes, "trusted certificates",
                                         [this](const std::string& strLine) { ReadEntry(strLine); }, strError);
}

bool CFTPTrustStore::Save(const std::string& strPath, std::string& strError) const {
  return profilestore::WriteTextReplacing(strPath, Format(), strError);
}

std::string CFTPTrustStore::PathBeside(const std::string& strProfilePath) {
  return profilestore::PathBeside(strProfilePath, kFileName);
}

bool RememberTrustedCertificate(const std::string& strPath, const std::string& strKey,
                                const std::string& strFingerprint, std::string& strError) {
  // Held from Load to Save: otherwise two sessions could both read the old file, and the second
  // save would drop the first one's entry.
  std::lock_guard<std::mutex> lock(StoreLock());
  CFTPTrustStore store;
  // Going on after a failed read would replace the file with one that holds little more than the
  // new entry.
  if (!store.Load(strPath, strError)) return false;
  if (!store.Set(strKey, strFingerprint)) {
    strError = "not an entry: " + strKey;
    return false;
  }
  return store.Save(strPath, strError);
}
