#include "profile/FTPSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/Window.h"

namespace {
bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}
}  // namespace

CFTPSettings::CFTPSettings() { SetSettingDefaults(); }

void CFTPSettings::SetSettingDefaults() {
  m_strEmail = kDefaultEmail;
  m_bLogCommand = m_bLogResponse = m_bLogHostAddress = true;
  m_bAutoExplore = false;
  m_arrTextExtensions = {"BAT", "C", "CGI", "CPP", "H", "HTM", "HTML", "JAVA", "TXT"};
  m_bConfirmDelete = m_bConfirmMove = true;
  m_bConfirmCopy = false;
  m_bConfirmDisconnect = true;
  m_bConfirmStop = false;
  m_strProxyAddress.clear();
  m_nProxyPort = 21;
  m_strProxyUserID.clear();
  m_strProxyPassword.clear();
  m_nFirewallType = 1;
  m_bEnableFirewall = false;
  m_nTransferMode = 1;
  m_nContentStyle = 1;
  m_nSortOrder = 0;
  m_arrGotoHistory.clear();
}

std::string CFTPSettings::GetTransferType(const std::string& strFileName, uint16_t nOperation) const {
  if (nOperation == OP_VIEW_TEXT || nOperation == OP_VIEW_TEXT_FULLPATH) return "A";
  if (m_nTransferMode == 0) return "A";
  if (m_nTransferMode != 2) return "I";
  const auto dot = strFileName.rfind('.');
  if (dot == std::string::npos) return "I";
  const std::string ext = strFileName.substr(dot + 1);
  for (const auto& e : m_arrTextExtensions)
    if (EqualsNoCase(e, ext)) return "A";
  return "I";
}

bool CFTPSettings::GetProxyLogin(std::string& strAddress, uint32_t& nPort, std::string& strUserID,
                                 std::string& strPassword, uint16_t& nType) {
  nType = m_nFirewallType;
  if (m_nFirewallType == FIREWALL_PASV) return true;
  if (m_bProxyLoginValid) {
    strAddress = m_strLoginProxyAddress;
    nPort = m_nLoginProxyPort;
    strUserID = m_strLoginProxyUserID;
    strPassword = m_strLoginProxyPassword;
    return true;
  }
  if (!m_strProxyAddress.empty() &&
      (m_nFirewallType == FIREWALL_USER_AT_HOST || m_nFirewallType == FIREWALL_OPEN ||
       (!m_strProxyUserID.empty() && !m_strProxyPassword.empty()))) {
    strAddress = m_strProxyAddress;
    nPort = m_nProxyPort;
    strUserID = m_strProxyUserID;
    strPassword = m_strProxyPassword;
    return true;
  }
  plat::CDialogRequest req;
  req.strDialog = "Login Proxy Server";
  req.fields["type"] = std::to_string(m_nFirewallType);
  req.fields["address"] = m_strProxyAddress;
  req.fields["port"] = std::to_string(m_nProxyPort);
  req.fields["userid"] = m_strProxyUserID;
  req.fields["password"] = m_strProxyPassword;
  if (plat::Ui().RunDialog(req) != plat::IDOK) return false;
  strAddress = req.fields["address"];
  try {
    nPort = static_cast<uint32_t>(std::stoul(req.fields["port"]));
  } catch (...) {
    nPort = 0;
  }
  strUserID = req.fields["userid"];
  strPassword = req.fields["password"];
  return true;
}

void CFTPSettings::RememberProxyLogin(const std::string& strAddress, uint32_t nPort,
                                      const std::string& strUserID,
                                      const std::string& strPassword) {
  m_strLoginProxyAddress = strAddress;
  m_nLoginProxyPort = nPort;
  m_strLoginProxyUserID = strUserID;
  m_strLoginProxyPassword = strPassword;
  m_bProxyLoginValid = true;
}
