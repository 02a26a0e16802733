// A manager with its thread and a secretary, for tests that run real
// sessions against the loopback server.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/CoreTestEnv.h"
#include "tests/support/LoopbackFtpServer.h"
#include "actions/FTPAction.h"
#include "actions/FTPManager.h"
#include "actions/FTPSecretary.h"
#include "session/FTPRemoteManager.h"

using C = CFTPConstants;
using namespace std::chrono_literals;
constexpr auto kGuard = CLoopbackFtpServer::kGuard;  // against hanging only

class SessionTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m_pManager = new CFTPManager(&CFTPRemoteManager::Create, m_events, m_config);
    ASSERT_TRUE(m_pManager->CreateThread());
    m_pManager->SetSecretary(&m_secretary);
    m_pManager->SetBusyState(&m_busy);
  }
  void TearDown() override {
    if (m_pManager) m_pManager->Shutdown();
    m_pManager = nullptr;
    EXPECT_TRUE(plat::CWinThread::WaitAllEnded(kGuard)) << "every session thread ends";
    CoreTest::TearDown();
  }

  // A passive-mode connect as the folder pane issues it: m_hSite is the new
  // site, m_pSession its session.
  uint32_t Connect(uint16_t nPort, const std::string& strUser = "ann", const std::string& strPass = "pw") {
    const uint32_t nID = m_pManager->Connect("ftp://127.0.0.1", strUser, strPass, "", nPort,
                                             MakeCallerData(C::OP_CONNECT), &m_hSite, true,
                                             static_cast<uint16_t>(C::FIREWALL_PASV), "", 0, "", "");
    TakeSession();
    return nID;
  }
  // m_pSession: the session of m_hSite, which the manager holds until
  // nothing can reach it any more (the test looks into it).
  void TakeSession() { m_pSession = dynamic_cast<CFTPRemoteManager*>(m_pManager->SessionOfSite(m_hSite)); }
  // The request has closed: no request is busy any more and the content
  // pane got its WM_REQUEST_FINISHED (one more than before).
  bool WaitRequestEnd() {
    const size_t nWanted = ++m_nRequestsClosed;
    return m_ui->PumpUntil(
        [&] { return m_busy.IsIdle() && Finished() >= nWanted; }, kGuard);
  }
  bool WaitSessionsGone() {
    return m_ui->PumpUntil([this] { return m_pManager->GetSessionCount() == 0; }, kGuard);
  }
  size_t Finished() { return m_contentPane->Count(C::WM_REQUEST_FINISHED); }

  CFTPManager* m_pManager = nullptr;
  CFTPSecretary m_secretary{m_events, m_config};
  CFTPSiteHandle m_hSite;
  CFTPRemoteManager* m_pSession = nullptr;
  size_t m_nRequestsClosed = 0;
};

inline bool Contains(const std::vector<std::string>& list, const std::string& str) {
  return std::find(list.begin(), list.end(), str) != list.end();
}

