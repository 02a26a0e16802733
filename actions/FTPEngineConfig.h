// What the program that runs the engine configures it with: the settings
// (the profile), the connection settings that new connects take and the
// file beside the profile that keeps them, the file of certificates the
// user trusts always, and the list of files downloaded for viewing, which
// the program deletes when it ends. The program owns one for its whole run
// and hands it to the manager, through which the sessions read it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "profile/FTPConnectionSettings.h"

class CFTPSettings;

class CFTPEngineConfig {
 public:
  CFTPEngineConfig() = default;
  ~CFTPEngineConfig();
  CFTPEngineConfig(const CFTPEngineConfig&) = delete;
  CFTPEngineConfig& operator=(const CFTPEngineConfig&) = delete;

  // The settings the engine reads (log switches, transfer type, the proxy
  // login it records); not owned, null: the defaults. Set before the
  // manager starts and cleared only after it has shut down. Any thread.
  void SetSettings(CFTPSettings* pSettings) { m_pSettings->store(pSettings); }
  CFTPSettings* GetSettings() const { return m_pSettings->load(); }
  // Calls fn with the settings on the window thread, later (what the
  // windows read there too); nothing when by then there are none, the
  // settings cleared or this object gone.
  void PostToSettings(std::function<void(CFTPSettings& settings)> fn);

  // The file of certificates trusted by the user ("Always Trust"), beside
  // the profile (CFTPTrustStore::PathBeside); empty: none is kept. Any thread.
  void SetTrustStorePath(const std::string& strPath);
  std::string GetTrustStorePath();

  // The connection settings (idle timeout, keep-alive, MLSD) that new
  // connects take, and the file beside the profile that keeps them (empty:
  // none is kept). Any thread.
  void SetConnectionSettings(const CFTPConnectionSettings& settings);
  CFTPConnectionSettings GetConnectionSettings();
  void SetConnectionSettingsPath(const std::string& strPath);
  std::string GetConnectionSettingsPath();

  // Files downloaded for viewing; deleted when the program ends. Any thread.
  void AddOpenedDownload(const std::string& strPath);
  std::vector<std::string> TakeOpenedDownloads();

 private:
  // Shared with the calls PostToSettings has queued, which may run after
  // this object is gone: it is cleared then.
  std::shared_ptr<std::atomic<CFTPSettings*>> m_pSettings = std::make_shared<std::atomic<CFTPSettings*>>(nullptr);
  std::mutex m_mutex;
  std::vector<std::string> m_openedDownloads;
  std::string m_strTrustStorePath;
  CFTPConnectionSettings m_connectionSettings;
  std::string m_strConnectionSettingsPath;
};
