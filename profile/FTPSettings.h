// The user's settings with their defaults, and the two decisions made from
// them: the transfer type of a file and the proxy values of a connect.
// CFTPProfile (the profile file and site tree) derives from this class.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"

// A switch that session threads read while the window thread may set it:
// the log switches, which the secretary reads for every line a session
// logs (the keep-alive's NOOP of an idle session among them) while the
// settings sheet stores them. Read and written whole, with no lock; it
// reads and assigns like a bool.
class CFTPSharedSwitch {
 public:
  CFTPSharedSwitch(bool bOn = false) noexcept : m_bOn(bOn) {}
  CFTPSharedSwitch(const CFTPSharedSwitch& other) noexcept : m_bOn(other.Get()) {}
  CFTPSharedSwitch& operator=(const CFTPSharedSwitch& other) noexcept {
    Set(other.Get());
    return *this;
  }
  CFTPSharedSwitch& operator=(bool bOn) noexcept {
    Set(bOn);
    return *this;
  }
  operator bool() const noexcept { return Get(); }
  // Each switch stands alone: no other data is published with it.
  bool Get() const noexcept { return m_bOn.load(std::memory_order_relaxed); }
  void Set(bool bOn) noexcept { m_bOn.store(bOn, std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_bOn;
};

class CFTPSettings : public CFTPConstants {
 public:
  CFTPSettings();
  virtual ~CFTPSettings() = default;

  // Gives every setting its default (the values of a new profile).
  void SetSettingDefaults();

  // "A" or "I" for a transfer of the named file by a request of the given
  // operation (a download to view is always text).
  std::string GetTransferType(const std::string& strFileName, uint16_t nOperation) const;

  // The proxy values for a connect through the firewall; false when the
  // user cancelled the "Login Proxy Server" dialog. Called on the window thread.
  bool GetProxyLogin(std::string& strAddress, uint32_t& nPort, std::string& strUserID,
                     std::string& strPassword, uint16_t& nType);

  // Stores the proxy login of this run and marks it confirmed. Called on
  // the window thread (sessions post it there).
  void RememberProxyLogin(const std::string& strAddress, uint32_t nPort,
                          const std::string& strUserID, const std::string& strPassword);

  static constexpr const char* kDefaultEmail = "guest@example.com";

  // Only the log switches are read by session threads while the sheet can
  // be open: every other setting that a session reads is changed only when
  // no request runs (the commands that change them need the idle state).
  std::string m_strEmail;
  CFTPSharedSwitch m_bLogCommand = true;
  CFTPSharedSwitch m_bLogResponse = true;
  CFTPSharedSwitch m_bLogHostAddress = true;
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
