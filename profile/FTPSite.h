// One FTP site of the site tree: its connection data, its label (unique in
// its folder), comments and creation time. Stored in the profile as the
// class "CFTPSite", schema 2 (schema 1 lacks the inside-firewall flag).
#pragma once
#include <cstdint>
#include <string>


class CFTPArchiveWriter;
class CFTPArchiveReader;
struct CFTPClassInfo;

class CFTPSite {
 public:
  static constexpr const char* ANONYMOUS_USER = "ftp";
  static const CFTPClassInfo s_classInfo;

  // A site created from its class when it is read from the profile.
  CFTPSite();
  // A site with its own login (not anonymous).
  CFTPSite(const std::string& strLabel, const std::string& strHostAddress, bool bInsideFirewall,
           const std::string& strUserID, const std::string& strPassword,
           const std::string& strLoginFolder, uint32_t nPort, const std::string& strComments);
  // An anonymous site.
  CFTPSite(const std::string& strLabel, const std::string& strHostAddress, bool bInsideFirewall,
           const std::string& strLoginFolder, uint32_t nPort, const std::string& strComments);
  CFTPSite(const CFTPSite&) = default;
  CFTPSite& operator=(const CFTPSite&) = default;

  const std::string& GetLabel() const { return m_strLabel; }
  void SetLabel(const std::string& strLabel) { m_strLabel = strLabel; }
  const std::string& GetHostAddress() const { return m_strHostAddress; }
  // "ftp" for an anonymous site, the site's own user id otherwise.
  std::string GetUserID() const;
  // The e-mail address setting (strEmail) for an anonymous site, the
  // site's own password otherwise.
  std::string GetPassword(const std::string& strEmail) const;

  void Store(CFTPArchiveWriter& ar) const;
  // Reads the body written with the given schema (1 or 2).
  void Load(CFTPArchiveReader& ar, uint16_t nSchema);

  std::string m_strLabel;
  std::string m_strHostAddress;
  std::string m_strUserID;
  std::string m_strPassword;  // plain text in memory, obscured in the file
  bool m_bAnonymous = false;
  int64_t m_timeCreated = 0;  // seconds since 1970, stored in 32 bits
  uint32_t m_nPort = 21;
  std::string m_strLoginFolder;
  std::string m_strComments;
  bool m_bInsideFirewall = false;
};
