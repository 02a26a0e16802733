// The control connection of a session: connects (blocking), learns the
// local address used in PORT, and frames the received bytes into lines and
// complete replies, which it queues on the session.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/FTPConstants.h"
#include "platform/Socket.h"

class CFTPRemoteManager;

class CFTPCtrlSocket : public plat::CSocket, public CFTPConstants {
 public:
  explicit CFTPCtrlSocket(CFTPRemoteManager* pSession);
  ~CFTPCtrlSocket() override;

  bool ConnectTo(const std::string& strHost, uint32_t nPort);
  void Close() override;
  void OnReceive(int nErrorCode) override;
  void OnClose(int nErrorCode) override;
  const std::string& GetLocalAddress() const { return m_strLocalAddress; }
  // Dotted address of the server end of the connection ("" when closed).
  std::string GetPeerAddress() const;

  // Feeds received bytes through the reply framer (also used by tests and
  // the fuzz target). Complete replies go to the sink.
  class CReplyFramer {
   public:
    // Returns the number of complete replies produced.
    template <class Sink>
    size_t Feed(const char* pData, size_t nLen, Sink&& sink);
    // True when the line carries a code; nCode gets it, bCompletes whether
    // it completes the reply.
    static bool LineCode(const std::string& strLine, uint16_t& nCode, bool& bCompletes);
    std::vector<std::string> m_replyBuffer;
    std::string m_strLine;
    bool m_bSkipCR = false;  // a LF was just seen: a CR right after it is skipped
  };

  CFTPRemoteManager* m_pSession;
  std::string m_strHost;
  std::string m_strLocalAddress;
  CReplyFramer m_framer;
};

template <class Sink>
size_t CFTPCtrlSocket::CReplyFramer::Feed(const char* pData, size_t nLen, Sink&& sink) {
  size_t nReplies = 0;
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
      m_replyBuffer.push_back(std::move(m_strLine));
      m_strLine.clear();
      if (bHasCode && bCompletes) {
        sink(std::move(m_replyBuffer), nCode);
        m_replyBuffer.clear();
        ++nReplies;
      }
      continue;
    }
    m_strLine.push_back(c);
  }
  return nReplies;
}
