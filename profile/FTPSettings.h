// The user's settings with their defaults, and the two decisions made from
// them: the transfer type of a file and the proxy values of a connect.
// CFTPProfile (the profile file and site tree) derives from this class.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/FTPConstants.h"

class CFTPSettings : public CFTPConstants {
 public:
  CFTPSettings();
  virtual ~CFTPSettings() = default;

  // Gives every setting its default (the values of a new profile).
  void SetSettingDefaults();

  // "A" or "I" for a transfer of the named file.
  std::string GetTransferType(const std::string& strFileName) const;

  // The proxy values for a connect through the firewall; false when the
  // user cancelled the "Login Proxy Server" dialog. Called on the window thread.
  bool GetProxyLogin(std::string& strAddress, uint32_t& nPort, std::string& strUserID,
                     std::string& strPassword, uint16_t& nType);

  // Stores the proxy login of this run and marks it confirmed. Called on
  // the window thread (sessions post it there).
  void RememberProxyLogin(const std::string& strAddress, uint32_t nPort,
                          const std::string& strUserID, const std::string& strPassword);

  static constexpr const char* kDefaultEmail = "guest@example.com";

  std::string m_strEmail;
  bool m_bLogCommand = true;
  bool m_bLogResponse = true;
  bool m_bLogHostAddress = true;
  bool m_bAutoExplore = false;
  std::vector<std::string> m_arrTextExtensions;
  bool m_bConfirmDelete = true;
  bool m_bConfirmMove = true;
  bool m_bConfirmCopy = false;
  bool m_bConfirmDisconnect = true;
  bool m_bConfirmStop = false;
  std::string m_strProxyAddress;
  uint32_t m_nProxyPort = 21;
  std::string m_strProxyUserID;
  std::string m_strProxyPassword;
  uint16_t m_nFirewallType = 1;
  bool m_bEnableFirewall = false;
  uint16_t m_nTransferMode = 1;  // 0 text, 1 binary, 2 auto
  uint32_t m_nContentStyle = 1;
  uint16_t m_nSortOrder = 0;
  std::vector<std::string> m_arrGotoHistory;  // oldest first, at most 20

  // Proxy login of this run (never stored).
  std::string m_strLoginProxyAddress;
  uint32_t m_nLoginProxyPort = 0;
  std::string m_strLoginProxyUserID;
  std::string m_strLoginProxyPassword;
  bool m_bProxyLoginValid = false;
};
