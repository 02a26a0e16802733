// CFTPEngineConfig: see FTPEngineConfig.h. Every value is read and written
// under one mutex, by any thread.
#include "actions/FTPEngineConfig.h"

#include "platform/Window.h"

// Calls still queued share the holder of the pointer, not this object, so they find null there and
// do nothing.
CFTPEngineConfig::~CFTPEngineConfig() { m_pSettings->store(nullptr); }

void CFTPEngineConfig::PostToSettings(std::function<void(CFTPSettings& settings)> fn) {
  // Captures the shared holder instead of this, which may be gone when the call runs.
  plat::Ui().Post([pSettings = m_pSettings, fn = std::move(fn)] {
    // Read when the call runs, not when it is posted, so settings cleared in between are not
    // touched.
    if (CFTPSettings* pNow = pSettings->load()) fn(*pNow);
  });
}

void CFTPEngineConfig::AddOpenedDownload(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openedDownloads.push_back(strPath);
}

// Hands over the whole list and leaves it empty, so a second call returns only paths added since.
std::vector<std::string> CFTPEngineConfig::TakeOpenedDownloads() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> paths;
  paths.swap(m_openedDownloads);
  return paths;
}

void CFTPEngineConfig::SetTrustStorePath(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strTrustStorePath = strPath;
}

std::string CFTPEngineConfig::GetTrustStorePath() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strTrustStorePath;
}

void CFTPEngineConfig::SetConnectionSettings(const CFTPConnectionSettings& settings) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_connectionSettings = settings;
}

// Returns a copy made under the lock; a later change does not reach a caller that already has its
// settings.
CFTPConnectionSettings CFTPEngineConfig::GetConnectionSettings() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connectionSettings;
}

void CFTPEngineConfig::SetConnectionSettingsPath(const std::string& strPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strConnectionSettingsPath = strPath;
}

std::string CFTPEngineConfig::GetConnectionSettingsPath() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strConnectionSettingsPath;
}
