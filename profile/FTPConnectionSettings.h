// The connection settings that the profile file has no field for, kept in
// a small INI file of ours beside the profile ("Brisendal.ini"), so that
// the profile's bytes stay exactly as other readers of it expect:
//
//   # Brisendal: connection settings
//   [Connection]
//   IdleTimeout=120
//   KeepAlive=0
//   KeepAliveInterval=60
//   UseMLSD=1
//   LogTimes=0
//
// A missing file, key or section gives the defaults; a value that cannot
// be read keeps its default; unknown keys and sections are skipped (and
// not written back). The file is saved atomically with mode 0600, as the
// profile and the trusted certificates are.
#pragma once
#include <cstdint>
#include <string>

struct CFTPConnectionSettings {
  static constexpr uint32_t kDefaultIdleTimeout = 120;   // seconds; 0 = never
  static constexpr uint32_t kDefaultKeepAliveInterval = 60;
  static constexpr uint32_t kMaxSeconds = 86400;
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  // A control or data connection that moves nothing for this long fails
  // the action (0: waits for ever).
  uint32_t m_nIdleTimeoutSeconds = kDefaultIdleTimeout;
  // NOOP every m_nKeepAliveSeconds while a connected session is idle.
  bool m_bKeepAlive = false;
  uint32_t m_nKeepAliveSeconds = kDefaultKeepAliveInterval;
  // Folders are listed with MLSD where the server offers it.
  bool m_bUseMlsd = true;
  // The activity log shows the time each line came before it.
  bool m_bLogTimes = false;

  bool operator==(const CFTPConnectionSettings&) const = default;

  // Reads the values from the text of the file (never fails).
  void Parse(const std::string& strText);
  std::string Format() const;

  // A missing file gives the defaults; false (strError) when it cannot be read.
  bool Load(const std::string& strPath, std::string& strError);
  bool Save(const std::string& strPath, std::string& strError) const;

  // The file beside the profile at strProfilePath.
  static std::string PathBeside(const std::string& strProfilePath);

 private:
  // One line of the file (ForEachSideFileLine); bInSection: the lines
  // read so far opened the [Connection] section.
  void ReadLine(const std::string& strLine, bool& bInSection);
};
