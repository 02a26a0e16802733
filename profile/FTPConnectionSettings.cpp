// The connection settings file; see FTPConnectionSettings.h.
#include "profile/FTPConnectionSettings.h"

#include "profile/FTPProfileStore.h"

namespace {

constexpr const char* kFileName = "Brisendal.ini";
constexpr const char* kSection = "Connection";

// Strips spaces and tabs only; text made of nothing else becomes empty.
std::string Trim(const std::string& str) {
  const size_t nStart = str.find_first_not_of(" \t");
  if (nStart == std::string::npos) return std::string();
  const size_t nEnd = str.find_last_not_of(" \t");
  return str.substr(nStart, nEnd - nStart + 1);
}

// The limit of six characters keeps n at 999999 or less, so the sum cannot overflow before the
// range check. "086400" is accepted, while "0000060" is refused for its length. On failure nValue
// is left as it was, which is how a setting keeps its default.
bool ReadSeconds(const std::string& strValue, uint32_t& nValue) {
  if (strValue.empty() || strValue.size() > 6) return false;
  uint32_t n = 0;
  for (char c : strValue) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > CFTPConnectionSettings::kMaxSeconds) return false;
  nValue = n;
  return true;
}

// The match is case-sensitive: "yes" is taken, "Yes" is not, and then bValue keeps its value.
bool ReadSwitch(const std::string& strValue, bool& bValue) {
  if (strValue == "1" || strValue == "true" || strValue == "yes") {
    bValue = true;
    return true;
  }
  if (strValue == "0" || strValue == "false" || strValue == "no") {
    bValue = false;
    return true;
  }
  return false;
}

}  // namespace

// strLine must not be empty, since its first character is read unchecked. When a key occurs twice,
// the last readable value wins.
void CFTPConnectionSettings::ReadLine(const std::string& strLine, bool& bInSection) {
  if (strLine.front() == ';') return;  // a comment, as "#" is
  if (strLine.front() == '[') {
    // The whole line must match, so any other heading, or this one with a blank after it, closes
    // the section.
    bInSection = strLine == std::string("[") + kSection + "]";
    return;
  }
  if (!bInSection) return;
  const size_t nEq = strLine.find('=');
  if (nEq == std::string::npos) return;
  const std::string strKey = Trim(strLine.substr(0, nEq));
  const std::string strValue = Trim(strLine.substr(nEq + 1));
  if (strKey == "IdleTimeout") {
    ReadSeconds(strValue, m_nIdleTimeoutSeconds);
  } else if (strKey == "KeepAlive") {
    ReadSwitch(strValue, m_bKeepAlive);
  } else if (strKey == "KeepAliveInterval") {
    // Read into a local first, so that 0, which is valid for the idle timeout, leaves the interval
    // untouched.
    uint32_t n = 0;
    if (ReadSeconds(strValue, n) && n > 0) m_nKeepAliveSeconds = n;
  } else if (strKey == "UseMLSD") {
    ReadSwitch(strValue, m_bUseMlsd);
  } else if (strKey == "LogTimes") {
    ReadSwitch(strValue, m_bLogTimes);
  }
}

// Resets everything first, so keys absent from the text do not keep values from an earlier read.
void CFTPConnectionSettings::Parse(const std::string& strText) {
  *this = CFTPConnectionSettings();
  bool bInSection = false;
  profilestore::ForEachSideFileLine(strText, [&](const std::string& strLine) { ReadLine(strLine, bInSection); });
}

// Writes every setting, including those at their defaults, in a form ReadLine accepts. A new
// setting has to be added in both places.
std::string CFTPConnectionSettings::Format() const {
  return std::string("# Brisendal: connection settings\n[") + kSection + "]\n" +
         "IdleTimeout=" + std::to_string(m_nIdleTimeoutSeconds) + "\n" +
         "KeepAlive=" + (m_bKeepAlive ? "1" : "0") + "\n" +
         "KeepAliveInterval=" + std::to_string(m_nKeepAliveSeconds) + "\n" +
         "UseMLSD=" + (m_bUseMlsd ? "1" : "0") + "\n" +
         "LogTimes=" + (m_bLogTimes ? "1" : "0") + "\n";
}

// Starts from the defaults as Parse does, and each line goes through the same ReadLine.
bool CFTPConnectionSettings::Load(const std::string& strPath, std::string& strError) {
  *this = CFTPConnectionSettings();
  bool bInSection = false;
  return profilestore::ReadSideFileLines(strPath, kMaxFileBytes, "connection settings",
                                         [&](const std::string& strLine) { ReadLine(strLine, bInSection); },
                                         strError);
}

bool CFTPConnectionSettings::Save(const std::string& strPath, std::string& strError) const {
  return profilestore::WriteTextReplacing(strPath, Format(), strError);
}

std::string CFTPConnectionSettings::PathBeside(const std::string& strProfilePath) {
  return profilestore::PathBeside(strProfilePath, kFileName);
}
