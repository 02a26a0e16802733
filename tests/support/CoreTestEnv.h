// Test environment of the session spine: a headless window thread (the test
// thread), and the engine's events and configuration of the test: the
// events posted to recorder windows that stand for the application's
// windows, with a status bar model and a recording folder pane; the
// configuration with settings of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "actions/FTPEngineConfig.h"
#include "app/FTPPostedEvents.h"
#include "app/shared/FTPBusyState.h"
#include "app/shared/FTPStatusBar.h"
#include "platform/Headless.h"
#include "profile/FTPSettings.h"

// A folder pane that records what the secretary calls on it.
// Called from session threads too: every access takes the mutex. A done
// call records the action's id and, when it carries a folder content, the
// names in it ("connect:1 a.txt pub/").
class CRecordingFolderPane : public IFTPFolderPane {
 public:
  void OnConnectDone(CFTPAction* pAction) override { Add("connect:" + Describe(pAction)); }
  void OnExploreDone(CFTPAction* pAction) override { Add("explore:" + Describe(pAction)); }
  void SetItemOverlay(intptr_t hItem, int nOverlay) override {
    Add("overlay:" + std::to_string(hItem) + "," + std::to_string(nOverlay));
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
  }

 private:
  void Add(const std::string& strCall) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(strCall);
  }
  static std::string Describe(CFTPAction* pAction);
  std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs what the window thread has queued (posted messages included).
  void Pump() { m_ui->Pump(); }
  // The string payloads posted to a recorder with the given message.
  std::vector<std::string> Strings(plat::CRecorderWindow& wnd, plat::UINT nMsg);

  std::shared_ptr<plat::CHeadlessBackend> m_ui;
  std::unique_ptr<plat::CRecorderWindow> m_mainFrame, m_folderPane, m_contentPane, m_logPane,
      m_statusWnd;
  CFTPStatusBar m_statusBar;
  CFTPSettings m_settings;
  CRecordingFolderPane m_pane;
  CFTPPostedEvents m_events;
  CFTPEngineConfig m_config;
  // The busy state the manager of a test enters its requests in.
  CFTPBusyState m_busy;
};
