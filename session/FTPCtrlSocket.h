// The control connection of a session: connects (blocking), learns the
// local address used in PORT, and frames the received bytes into lines and
// complete replies, which it queues on the session.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/Socket.h"

class CFTPRemoteManager;

class CFTPCtrlSocket : public plat::CSocket, public CFTPConstants {
 public:
  explicit CFTPCtrlSocket(CFTPRemoteManager* pSession);
  ~CFTPCtrlSocket() override;

  bool ConnectTo(const std::string& strHost, uint32_t nPort);
  // Why the last ConnectTo failed, one sentence with the system's reason
  // (empty after a stop).
  const std::string& GetConnectError() const { return m_strConnectError; }
  void Close() override;
  void OnReceive(int nErrorCode) override;
  void OnClose(int nErrorCode) override;
  // The local address in PORT's form ("127,0,0,1"; empty over IPv6).
  const std::string& GetLocalAddress() const { return m_strLocalAddress; }
  // The local address as text ("127.0.0.1", "::1"): EPRT and the bind of
  // the listening socket over IPv6.
  const std::string& GetLocalIp() const { return m_strLocalIp; }
  // Dotted address of the server end of the connection ("" when closed).
  std::string GetPeerAddress() const;
  // The server has closed its end and nothing it sent is left unread:
  // looked at without taking anything, before an action starts.
  bool ServerHasClosed() const;

  // Feeds received bytes through the reply framer (also used by tests and
  // the fuzz target). Complete replies go to the sink.
  class CReplyFramer {
   public:
    // What one reply may hold. A server that sends a longer line or reply
    // is not speaking FTP; the framer then stops (Overflowed) and the
    // connection counts as broken, so that such a server cannot make the
    // client's memory grow without end.
    static constexpr size_t kMaxLineBytes = 64 * 1024;
    static constexpr size_t kMaxReplyLines = 10000;
    static constexpr size_t kMaxReplyBytes = 4 * 1024 * 1024;
    static_assert(kMaxLineBytes == 65536 && kMaxReplyLines == 10000 && kMaxReplyBytes == 4u << 20,
                  "the overflow texts name these limits");

    // Returns the number of complete replies produced. Once the framer has
    // overflowed it takes nothing more.
    template <class Sink>
    size_t Feed(const char* pData, size_t nLen, Sink&& sink);
    // True when the line carries a code; nCode gets it, bCompletes whether
    // it completes the reply.
    static bool LineCode(const std::string& strLine, uint16_t& nCode, bool& bCompletes);
    bool Overflowed() const { return m_bOverflow; }
    // Which limit the reply went past, in words ("a reply line longer than
    // 65536 characters"); "" while it has not.
    const char* OverflowText() const { return m_pszOverflow; }
    std::vector<std::string> m_replyBuffer;
    std::string m_strLine;
    bool m_bSkipCR = false;  // a LF was just seen: a CR right after it is skipped
    size_t m_nReplyBytes = 0;  // characters of the lines in m_replyBuffer
    bool m_bOverflow = false;
    const char* m_pszOverflow = "";

   private:
    // Past a limit: drops what was kept and takes nothing more.
    void SetOverflow(const char* pszWhich);
  };

  CFTPRemoteManager* m_pSession;
  // Written on the session thread, read by other threads (failure texts,
  // status labels): guarded so a reader never sees it mid-change. The last
  // text that was not empty stays readable after the connection closed.
  class CGuardedText {
   public:
    CGuardedText& operator=(const std::string& str) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_str = str;
      if (!str.empty()) m_strLast = str;
      return *this;
    }
    void clear() { *this = std::string(); }
    std::string Get() const {
      std::lock_guard<std::mutex> lock(m_mutex);
      return m_str;
    }
    std::string GetLast() const {
      std::lock_guard<std::mutex> lock(m_mutex);
      return m_strLast;
    }

   private:
    mutable std::mutex m_mutex;
    std::string m_str;
    std::string m_strLast;
  };
  CGuardedText m_strHost;
  std::string m_strLocalAddress;
  std::string m_strLocalIp;
  std::string m_strConnectError;
  CReplyFramer m_framer;
};

template <class Sink>
size_t CFTPCtrlSocket::CReplyFramer::Feed(const char* pData, size_t nLen, Sink&& sink) {
  size_t nReplies = 0;
  if (m_bOverflow) return 0;
  for (size_t i = 0; i < nLen; ++i) {
    const char c = pData[i];
    if (c == '\r' && m_bSkipCR) {  // the CR of an LF CR pair
      m_bSkipCR = false;
      continue;
    }
    m_bSkipCR = false;
    if (c == '\n' || c == '\r') {
      if (c == '\n') m_bSkipCR = true;
      if (m_strLine.empty()) continue;
      uint16_t nCode = 0;
      bool bCompletes = false;
      const bool bHasCode = LineCode(m_strLine, nCode, bCompletes);
      m_nReplyBytes += m_strLine.size();
      m_replyBuffer.push_back(std::move(m_strLine));
      m_strLine.clear();
      if (m_replyBuffer.size() > kMaxReplyLines) {
        SetOverflow("a reply of more than 10000 lines");
        return nReplies;
      }
      if (m_nReplyBytes > kMaxReplyBytes) {
        SetOverflow("a reply of more than 4 MiB");
        return nReplies;
      }
      if (bHasCode && bCompletes) {
        sink(std::move(m_replyBuffer), nCode);
        m_replyBuffer.clear();
        m_nReplyBytes = 0;
        ++nReplies;
      }
      continue;
    }
    if (m_strLine.size() >= kMaxLineBytes) {
      SetOverflow("a reply line longer than 65536 characters");
      return nReplies;
    }
    m_strLine.push_back(c);
  }
  return nReplies;
}
