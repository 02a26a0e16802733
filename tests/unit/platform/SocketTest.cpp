// Sockets on loopback: notifications on the owning thread, blocking calls,
// refusal and stop.
#include <gtest/gtest.h>
#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

constexpr auto kGuard = 10s;  // only a guard against hanging
constexpr UINT kRun = WM_USER + 1;
constexpr UINT kQuit = WM_USER + 2;

// A thread that runs closures posted to it (through wParam = index).
class CWorkThread : public CWinThread {
 public:
  CWorkThread() { m_bAutoDelete = false; }
  ~CWorkThread() override {
    if (PostThreadMessage(kQuit)) WaitForEnd(kGuard);
  }
  // Runs fn on the thread and waits for it.
  void Run(std::function<void()> fn) {
    auto done = std::make_shared<CEvent>();
    RunAsync([fn, done] {
      fn();
      done->SetEvent();
    });
    ASSERT_TRUE(done->Wait(kGuard));
  }
  void RunAsync(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(fn));
    ASSERT_TRUE(PostThreadMessage(kRun, m_jobs.size() - 1));
  }
  bool PreTranslateMessage(const ThreadMsg& msg) override {
    if (msg.message == kQuit) {
      ExitThread();
      return true;
    }
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      job = m_jobs[msg.wParam];
    }
    job();
    return true;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::function<void()>> m_jobs;
};

// Records its notifications and the thread each came on.
class CProbeSocket : public CAsyncSocket {
 public:
  struct Note {
    std::string strWhat;
    uint64_t nThread;
  };
  void OnAccept(int) override {
    auto conn = std::make_unique<CProbeSocket>();
    conn->m_pLog = m_pLog;
    if (Accept(*conn)) m_accepted.push_back(std::move(conn));
    Add("accept");
  }
  void OnReceive(int) override {
    char buf[4096];
    long long n = ReceiveNow(buf, sizeof buf);
    if (n > 0) {
      std::lock_guard<std::mutex> lock(m_pLog->mutex);
      m_pLog->data.append(buf, static_cast<size_t>(n));
    }
    Add("receive");
    if (m_bCloseInReceive) Close();
  }
  void OnSend(int) override { Add("send"); }
  void OnClose(int) override {
    Add("close");
    if (m_fnOnClose) m_fnOnClose(this);  // may delete this socket
  }
  std::function<void(CProbeSocket*)> m_fnOnClose;

  struct Log {
    std::mutex mutex;
    std::vector<Note> notes;
    std::string data;
    CEvent changed{false, false};
    std::vector<Note> Notes() {
      std::lock_guard<std::mutex> lock(mutex);
      return notes;
    }
    size_t CountOf(const std::string& what) {
      size_t n = 0;
      for (const Note& note : Notes()) n += note.strWhat == what;
      return n;
    }
    // Waits until pred holds (pred reads under the lock).
    bool WaitUntil(const std::function<bool()>& pred) {
      auto deadline = std::chrono::steady_clock::now() + kGuard;
      while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        changed.Wait(50ms);
      }
      return true;
    }
  };
  std::shared_ptr<Log> m_pLog = std::make_shared<Log>();
  std::vector<std::unique_ptr<CProbeSocket>> m_accepted;
  bool m_bCloseInReceive = false;

 private:
  void Add(const std::string& what) {
    {
      std::lock_guard<std::mutex> lock(m_pLog->mutex);
      m_pLog->notes.push_back(Note{what, CWinThread::CurrentThreadId()});
    }
    m_pLog->changed.SetEvent();
  }
};

uint16_t ListenOnLoopback(CAsyncSocket& listener) {
  EXPECT_TRUE(listener.Create(0, "127.0.0.1"));
  EXPECT_TRUE(listener.Listen());
  std::string strAddr;
  uint16_t nPort = 0;
  EXPECT_TRUE(listener.GetSockName(strAddr, nPort));
  EXPECT_EQ(strAddr, "127.0.0.1");
  return nPort;
}

// A probe listener on loopback, owned by a thread with a message loop; the
// listener and what it accepted are closed on that thread at the end.
class SocketOnLoopThread : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.CreateThread());
    m_bStarted = true;
    m_server.Run([&] { m_nPort = ListenOnLoopback(m_listener); });
  }
  void TearDown() override {
    if (m_bStarted) m_server.Run([&] { m_listener.m_accepted.clear(); m_listener.Close(); });
  }

  CWorkThread m_server;
  CProbeSocket m_listener;
  uint16_t m_nPort = 0;
  std::shared_ptr<CProbeSocket::Log> m_pLog = m_listener.m_pLog;

 private:
  bool m_bStarted = false;
};

}  // namespace

TEST_F(SocketOnLoopThread, NotificationsArriveOnTheOwningThread) {
  CSocket client;  // on this thread: no loop, blocking calls only
  ASSERT_TRUE(client.Connect("127.0.0.1", m_nPort));
  std::string strPeer;
  uint16_t nPeerPort = 0;
  ASSERT_TRUE(client.GetPeerName(strPeer, nPeerPort));
  EXPECT_EQ(nPeerPort, m_nPort);
  const std::string strMsg = "USER anonymous\r\n";
  ASSERT_EQ(client.Send(strMsg.data(), strMsg.size()), static_cast<long long>(strMsg.size()));
  ASSERT_TRUE(m_pLog->WaitUntil([&] {
    std::lock_guard<std::mutex> lock(m_pLog->mutex);
    return m_pLog->data == strMsg;
  }));
  client.Close();
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("close") == 1; }));

  auto notes = m_pLog->Notes();
  EXPECT_EQ(notes.front().strWhat, "accept");
  EXPECT_EQ(notes.back().strWhat, "close");
  for (const auto& note : notes) EXPECT_EQ(note.nThread, m_server.GetThreadId()) << note.strWhat;
  // A peer close is reported once, however long the socket stays open.
  m_server.Run([] {});
  EXPECT_EQ(m_pLog->CountOf("close"), 1u);
}

TEST_F(SocketOnLoopThread, SocketClosedInsideItsCallbackGetsNoMoreNotifications) {
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", m_nPort));
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("accept") == 1; }));
  m_server.Run([&] { m_listener.m_accepted.at(0)->m_bCloseInReceive = true; });
  ASSERT_EQ(client.Send("x", 1), 1);
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("receive") == 1; }));
  client.Close();
  m_server.Run([] {});  // a round of the loop after the peer's close
  EXPECT_EQ(m_pLog->CountOf("close"), 0u) << "closed by us inside OnReceive";
  char c;
  EXPECT_EQ(client.ReceiveNow(&c, 1), -1);
}

TEST_F(SocketOnLoopThread, SocketDeletedInsideItsOwnCloseNotificationIsNotTouchedAgain) {
  std::vector<std::unique_ptr<CSocket>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<CSocket>());
    ASSERT_TRUE(clients.back()->Connect("127.0.0.1", m_nPort));
  }
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("accept") == 3; }));
  m_server.Run([&] {
    for (auto& conn : m_listener.m_accepted)
      conn->m_fnOnClose = [this](CProbeSocket* pSelf) {
        auto& v = m_listener.m_accepted;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == pSelf; }), v.end());
      };
  });
  // All peers close at once, so one poll round sees several closes.
  for (auto& c : clients) ASSERT_EQ(c->Send("bye", 3), 3);
  clients.clear();
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("close") == 3; }));
  size_t nLeft = 99;
  m_server.Run([&] { nLeft = m_listener.m_accepted.size(); });
  EXPECT_EQ(nLeft, 0u);
  EXPECT_EQ(m_pLog->CountOf("close"), 3u);
}

TEST_F(SocketOnLoopThread, SendNotificationIsOneShot) {
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", m_nPort));
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("accept") == 1; }));
  m_server.Run([&] { m_listener.m_accepted.at(0)->RequestSendNotification(); });
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("send") == 1; }));
  m_server.Run([] {});
  m_server.Run([] {});
  EXPECT_EQ(m_pLog->CountOf("send"), 1u);
}

TEST(Socket, ConnectToAClosedPortIsRefused) {
  uint16_t nPort = 0;
  {
    CAsyncSocket probe;  // find a port nobody listens on
    nPort = ListenOnLoopback(probe);
  }
  CSocket client;
  EXPECT_FALSE(client.Connect("127.0.0.1", nPort));
  EXPECT_EQ(client.GetLastError(), ECONNREFUSED);
}

// What a name server says of a name it does not know, and of one it could
// not look up now (the test's lookup answers for it: nothing is sent).
int UnknownNameLookup(const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; }
int LookupAgainLookup(const char*, const char*, const addrinfo*, addrinfo**) { return EAI_AGAIN; }

TEST(Socket, AFailedConnectSaysWhyWithTheSystemsReason) {
  uint16_t nPort = 0;
  {
    CAsyncSocket probe;
    nPort = ListenOnLoopback(probe);
  }
  CSocket refused;
  EXPECT_FALSE(refused.Connect("127.0.0.1", nPort));
  EXPECT_EQ(refused.ConnectFailureText("127.0.0.1", nPort),
            "The connection to 127.0.0.1 port " + std::to_string(nPort) + " failed: Connection refused.");

  struct Case {
    const char* pszName;
    NameLookup fnLookup;
    const char* pszText;
  };
  const Case cases[] = {
      {"a name nobody knows", UnknownNameLookup,
       "The host name \"ftp.example.invalid\" could not be found: Name or service not known."},
      {"a lookup that could not be made now", LookupAgainLookup,
       "The host name \"ftp.example.invalid\" could not be found: Temporary failure in name resolution."},
  };
  for (const Case& c : cases) {
    SetNameLookup(c.fnLookup);
    CSocket client;
    EXPECT_FALSE(client.Connect("ftp.example.invalid", 21)) << c.pszName;
    EXPECT_EQ(client.GetLastError(), SOCK_ELOOKUP) << c.pszName;
    EXPECT_EQ(client.ConnectFailureText("ftp.example.invalid", 21), c.pszText) << c.pszName;
  }
  SetNameLookup(nullptr);

  // Errors that loopback cannot bring about, in the same sentence; a stop
  // gives none (it is not reported).
  EXPECT_EQ(DescribeConnectError("ftp.example.com", 21, ETIMEDOUT),
            "The connection to ftp.example.com port 21 failed: Connection timed out.");
  EXPECT_EQ(DescribeConnectError("2001:db8::7", 990, ENETUNREACH),
            "The connection to 2001:db8::7 port 990 failed: Network is unreachable.");
  EXPECT_EQ(DescribeConnectError("ftp.example.com", 21, SOCK_ESTOPPED), "");
}

TEST(Socket, BlockingCallsGiveUpWhenTheStopPredicateTurnsTrue) {
  CAsyncSocket listener;
  uint16_t nPort = ListenOnLoopback(listener);
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", nPort));
  CSocket server;
  ASSERT_TRUE(listener.Accept(server));

  // Data already there is returned; then a wait that the predicate ends.
  ASSERT_EQ(server.Send("ab", 2), 2);
  char buf[16];
  ASSERT_EQ(client.Receive(buf, sizeof buf), 2);
  int nAsked = 0;
  client.SetStopPredicate([&] { return ++nAsked > 3; });
  EXPECT_EQ(client.Receive(buf, sizeof buf), -1);
  EXPECT_EQ(client.GetLastError(), SOCK_ESTOPPED);
  EXPECT_GT(nAsked, 3) << "asked before each round";

  // A stop that is already set fails Connect and Accept before any wait.
  CSocket late;
  late.SetStopPredicate([] { return true; });
  EXPECT_FALSE(late.Connect("127.0.0.1", nPort));
  EXPECT_EQ(late.GetLastError(), SOCK_ESTOPPED);
  CSocket blockingListener;
  ASSERT_TRUE(blockingListener.Create(0, "127.0.0.1"));
  ASSERT_TRUE(blockingListener.Listen());
  blockingListener.SetStopPredicate([] { return true; });
  CAsyncSocket never;
  EXPECT_FALSE(blockingListener.Accept(never));
  EXPECT_EQ(blockingListener.GetLastError(), SOCK_ESTOPPED);
}

TEST(Socket, BlockingSendDeliversEverythingAndPeerCloseIsZero) {
  CSocket listener;
  ASSERT_TRUE(listener.Create(0, "127.0.0.1"));
  ASSERT_TRUE(listener.Listen());
  std::string strAddr;
  uint16_t nPort = 0;
  ASSERT_TRUE(listener.GetSockName(strAddr, nPort));

  // Far more than the socket buffers hold, so Send must wait and go on.
  std::vector<char> data(8 << 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 + (i >> 12));
  std::vector<char> received;
  std::atomic<long long> nLast{-2};
  std::thread sender([&] {
    CSocket out;
    ASSERT_TRUE(out.Connect("127.0.0.1", nPort));
    EXPECT_EQ(out.Send(data.data(), data.size()), static_cast<long long>(data.size()));
    out.Close();
  });
  CSocket in;
  ASSERT_TRUE(listener.Accept(in));
  char buf[65536];
  for (;;) {
    long long n = in.Receive(buf, sizeof buf);
    if (n <= 0) {
      nLast = n;
      break;
    }
    received.insert(received.end(), buf, buf + n);
  }
  sender.join();
  EXPECT_EQ(nLast.load(), 0) << "peer close reads as 0";
  EXPECT_TRUE(received == data);
}

TEST_F(SocketOnLoopThread, BlockingWaitOnALoopThreadKeepsOtherSocketsServed) {
  // While a message handler blocks in Receive on one socket, another socket
  // of the same thread still gets its OnReceive.
  CSocket external;
  ASSERT_TRUE(external.Connect("127.0.0.1", m_nPort));
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("accept") == 1; }));

  CAsyncSocket mainListener;
  uint16_t nMainPort = ListenOnLoopback(mainListener);
  CSocket blocking;
  m_server.Run([&] { ASSERT_TRUE(blocking.Connect("127.0.0.1", nMainPort)); });
  CSocket blockingPeer;
  ASSERT_TRUE(mainListener.Accept(blockingPeer));

  std::atomic<long long> nBlockingResult{-2};
  std::atomic<uint64_t> nBlockingThread{0};
  CEvent blockingDone(false, true);
  m_server.RunAsync([&] {
    char buf[8];
    nBlockingResult = blocking.Receive(buf, sizeof buf);
    nBlockingThread = CWinThread::CurrentThreadId();
    blockingDone.SetEvent();
  });
  ASSERT_EQ(external.Send("hi", 2), 2);
  ASSERT_TRUE(m_pLog->WaitUntil([&] { return m_pLog->CountOf("receive") >= 1; }));
  EXPECT_FALSE(blockingDone.IsSet()) << "served while the other socket was still waiting";
  ASSERT_EQ(blockingPeer.Send("done", 4), 4);
  ASSERT_TRUE(blockingDone.Wait(kGuard));
  EXPECT_EQ(nBlockingResult.load(), 4);
  EXPECT_EQ(nBlockingThread.load(), m_server.GetThreadId());
  for (const auto& note : m_pLog->Notes()) EXPECT_EQ(note.nThread, m_server.GetThreadId()) << note.strWhat;
  m_server.Run([&] { blocking.Close(); });  // on the thread that owns it
}

namespace {

// A name lookup that waits until the test lets it answer (bounded), then
// answers with the loopback address.
struct CHeldLookup {
  std::mutex mutex;
  std::condition_variable cv;
  bool bEntered = false;
  bool bRelease = false;
};
CHeldLookup g_held;

int HeldLookup(const char*, const char* pService, const addrinfo* pHints, addrinfo** ppResult) {
  {
    std::unique_lock<std::mutex> lock(g_held.mutex);
    g_held.bEntered = true;
    g_held.cv.notify_all();
    g_held.cv.wait_for(lock, 3 * kGuard, [] { return g_held.bRelease; });
  }
  return ::getaddrinfo("127.0.0.1", pService, pHints, ppResult);
}

}  // namespace

// getaddrinfo cannot be interrupted: a connect to a name whose lookup does
// not answer must still end on the stop, and a lookup that answers is used.
TEST(Socket, ConnectToANameSeesTheStopWhileTheLookupWaits) {
  CAsyncSocket listener;
  const uint16_t nPort = ListenOnLoopback(listener);
  SetNameLookup(HeldLookup);
  {
    std::lock_guard<std::mutex> lock(g_held.mutex);
    g_held.bEntered = false;
    g_held.bRelease = true;
  }
  CSocket named;
  EXPECT_TRUE(named.Connect("ftp.example.invalid", nPort)) << "the answer of the lookup is used";

  {
    std::lock_guard<std::mutex> lock(g_held.mutex);
    g_held.bEntered = false;
    g_held.bRelease = false;
  }
  std::atomic<bool> bStop{false}, bReturned{false};
  bool bConnected = true;
  int nError = 0;
  CSocket client;
  client.SetStopPredicate([&] { return bStop.load(); });
  std::thread connecting([&] {
    bConnected = client.Connect("ftp.example.invalid", nPort);
    nError = client.GetLastError();
    bReturned = true;
  });
  {
    std::unique_lock<std::mutex> lock(g_held.mutex);
    ASSERT_TRUE(g_held.cv.wait_for(lock, kGuard, [] { return g_held.bEntered; }));
  }
  bStop = true;
  const auto deadline = std::chrono::steady_clock::now() + kGuard;
  while (!bReturned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(bReturned) << "the connect ended while the lookup still waited";
  {
    std::lock_guard<std::mutex> lock(g_held.mutex);
    g_held.bRelease = true;
  }
  g_held.cv.notify_all();
  connecting.join();
  EXPECT_FALSE(bConnected);
  EXPECT_EQ(nError, SOCK_ESTOPPED);
  SetNameLookup(nullptr);
}

// --- IPv6 and names with addresses of both families ---

namespace {

// The answer of the lookup below: these numeric addresses, in this order.
std::vector<std::string> g_arrLookupAnswer;

int ListedLookup(const char*, const char* pService, const addrinfo* pHints, addrinfo** ppResult) {
  addrinfo* pHead = nullptr;
  addrinfo** ppTail = &pHead;
  for (const std::string& strAddress : g_arrLookupAnswer) {
    addrinfo hints = *pHints;
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_family = AF_UNSPEC;
    addrinfo* pOne = nullptr;
    if (::getaddrinfo(strAddress.c_str(), pService, &hints, &pOne) != 0) continue;
    *ppTail = pOne;  // freeaddrinfo frees the whole chain, node by node
    while (*ppTail) ppTail = &(*ppTail)->ai_next;
  }
  *ppResult = pHead;
  return pHead ? 0 : EAI_NONAME;
}

bool Ipv6LoopbackWorks() {
  CAsyncSocket probe;
  return probe.Create(0, "::1") && probe.Listen(1);
}

std::string PeerOf(const CSocket& socket) {
  std::string strPeer;
  uint16_t nPort = 0;
  return socket.GetPeerName(strPeer, nPort) ? strPeer : std::string("(none)");
}

}  // namespace

TEST(Socket, Ipv6AddressesConnectAndNameThemselves) {
  if (!Ipv6LoopbackWorks()) GTEST_SKIP() << "IPv6 loopback (::1) does not work on this machine";
  CAsyncSocket listener;
  ASSERT_TRUE(listener.Create(0, "::1"));
  EXPECT_TRUE(listener.IsIPv6());
  ASSERT_TRUE(listener.Listen());
  std::string strAddress;
  uint16_t nPort = 0;
  ASSERT_TRUE(listener.GetSockName(strAddress, nPort));
  EXPECT_EQ(strAddress, "::1");
  CSocket client;
  ASSERT_TRUE(client.Create(0));  // IPv4 until the connect takes the address's family
  ASSERT_TRUE(client.Connect("::1", nPort));
  EXPECT_TRUE(client.IsIPv6());
  EXPECT_EQ(PeerOf(client), "::1");
  EXPECT_EQ(AddressFamilyOf("::1"), AF_INET6);
  EXPECT_EQ(AddressFamilyOf("127.0.0.1"), AF_INET);
  EXPECT_EQ(AddressFamilyOf("[::1]"), 0);
  EXPECT_EQ(AddressFamilyOf("ftp.example.org"), 0);
}

// A name with addresses of both families: they are tried in the order of
// the lookup, and the first that connects wins.
TEST(Socket, TheFirstAddressOfANameThatConnectsWins) {
  if (!Ipv6LoopbackWorks()) GTEST_SKIP() << "IPv6 loopback (::1) does not work on this machine";
  // One port open on both loopbacks (another try when ::1 has it taken).
  CAsyncSocket listener4, listener6;
  uint16_t nPort = 0;
  for (int i = 0; i < 20 && !listener6.IsOpen(); ++i) {
    listener4.Close();
    nPort = ListenOnLoopback(listener4);
    if (!listener6.Create(nPort, "::1") || !listener6.Listen()) listener6.Close();
  }
  ASSERT_TRUE(listener6.IsOpen());
  // And a port open on 127.0.0.1 only.
  CAsyncSocket only4;
  const uint16_t nOnly4 = ListenOnLoopback(only4);
  // Bound on ::1 without listening: connections there are refused.
  CAsyncSocket closed6;
  if (!closed6.Create(nOnly4, "::1")) GTEST_SKIP() << "the port is taken on ::1 by another program";

  struct Case {
    const char* pszName;
    std::vector<std::string> arrAnswer;
    uint16_t nPort;
    const char* pszPeer;
  };
  const Case cases[] = {
      {"IPv6 first, it answers", {"::1", "127.0.0.1"}, nPort, "::1"},
      {"IPv4 first, it answers", {"127.0.0.1", "::1"}, nPort, "127.0.0.1"},
      {"IPv6 refused, then IPv4", {"::1", "127.0.0.1"}, nOnly4, "127.0.0.1"},
  };
  SetNameLookup(ListedLookup);
  for (const Case& c : cases) {
    g_arrLookupAnswer = c.arrAnswer;
    CSocket client;
    ASSERT_TRUE(client.Connect("both.example.invalid", c.nPort)) << c.pszName;
    EXPECT_EQ(PeerOf(client), c.pszPeer) << c.pszName;
  }
  g_arrLookupAnswer = {"::1"};
  CSocket refused;
  EXPECT_FALSE(refused.Connect("both.example.invalid", nOnly4));
  EXPECT_EQ(refused.GetLastError(), ECONNREFUSED);
  SetNameLookup(nullptr);
}

TEST(Socket, ABlockingReceiveOrSendGivesUpAfterTheIdleLimit) {
  CAsyncSocket listener;
  const uint16_t nPort = ListenOnLoopback(listener);
  CSocket client;
  ASSERT_TRUE(client.Connect("127.0.0.1", nPort));
  CSocket server;
  ASSERT_TRUE(listener.Accept(server));
  client.SetIdleLimit(100ms);
  char buf[16];
  EXPECT_EQ(client.Receive(buf, sizeof buf), -1);
  EXPECT_EQ(client.GetLastError(), ETIMEDOUT);
  // Data that arrives is taken as before.
  ASSERT_EQ(server.Send("ok", 2), 2);
  EXPECT_EQ(client.Receive(buf, sizeof buf), 2);
  // A peer that reads nothing: the send gives up once the buffers are full.
  std::vector<char> data(64 << 20);
  EXPECT_EQ(client.Send(data.data(), data.size()), -1);
  EXPECT_EQ(client.GetLastError(), ETIMEDOUT);
}
