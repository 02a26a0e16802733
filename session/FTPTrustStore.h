// The certificates that the user chose to trust always ("Always Trust"),
// by server: one SHA-256 fingerprint per host and port, in a small text
// file of ours beside the profile ("Brisendal.trust"):
//
//   # Brisendal: server certificates trusted by the user (SHA-256)
//   ftp.example.org:21 3A:0F:...:C2
//
// Lines that are not an entry (a comment, a damaged line) are skipped
// when read and are not written back. The file is saved atomically with
// mode 0600 (a new file renamed over the old one, as the profile is).
#pragma once
#include <cstdint>
#include <map>
#include <string>

class CFTPTrustStore {
 public:
  // The most the file may hold; a larger one is not read.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  // Reads the entries from text (never fails: what is not an entry is skipped).
  void Parse(const std::string& strText);
  // The text of the file.
  std::string Format() const;

  // "host:port" of a server.
  static std::string KeyOf(const std::string& strHost, uint32_t nPort);
  // The fingerprint trusted for the key, or null.
  const std::string* Find(const std::string& strKey) const;
  // False when the key or the fingerprint cannot be an entry.
  bool Set(const std::string& strKey, const std::string& strFingerprint);
  const std::map<std::string, std::string>& Entries() const { return m_mapEntries; }

  // A missing file is an empty store; false (strError) when it cannot be read.
  bool Load(const std::string& strPath, std::string& strError);
  bool Save(const std::string& strPath, std::string& strError) const;

  // The store's file beside the profile at strProfilePath.
  static std::string PathBeside(const std::string& strProfilePath);
  static bool IsValidKey(const std::string& strKey);

 private:
  // One line of the file (ForEachSideFileLine): an entry, or skipped.
  void ReadEntry(const std::string& strLine);

  std::map<std::string, std::string> m_mapEntries;
};

// Remembers one fingerprint in the file at strPath (read, changed, saved,
// under a lock of the process, so that two sessions never lose each
// other's entry).
bool RememberTrustedCertificate(const std::string& strPath, const std::string& strKey,
                                const std::string& strFingerprint, std::string& strError);
