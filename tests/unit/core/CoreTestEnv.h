// Test environment of the session spine: a headless window thread (the test
// thread), recorder windows registered as the application's windows, a
// status bar model and settings, all reset afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/FTPAppState.h"
#include "app/FTPStatusBar.h"
#include "platform/Headless.h"
#include "profile/FTPSettings.h"

// A folder pane that records what the secretary calls on it.
class CRecordingFolderPane : public IFTPFolderPane {
 public:
  void OnConnectDone(CFTPAction* pAction) override { m_calls.push_back("connect:" + Id(pAction)); }
  void OnExploreDone(CFTPAction* pAction) override { m_calls.push_back("explore:" + Id(pAction)); }
  void SetItemOverlay(intptr_t hItem, int nOverlay) override {
    m_calls.push_back("overlay:" + std::to_string(hItem) + "," + std::to_string(nOverlay));
  }
  std::vector<std::string> m_calls;

 private:
  static std::string Id(CFTPAction* pAction);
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
};
