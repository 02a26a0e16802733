// The data connection of a session (both modes) and the listening socket
// of active mode. A transfer moves bytes between the socket and a file (the
// listing memory file, a local file or a temporary file).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shared/FTPConstants.h"
#include "platform/File.h"
#include "platform/Socket.h"

class CFTPRemoteManager;

class CFTPListenSocket : public plat::CSocket, public CFTPConstants {
 public:
  explicit CFTPListenSocket(CFTPRemoteManager* pSession);
  ~CFTPListenSocket() override;
  bool Listen();
  bool GetPortArgument(std::string& strArgument);
  // Takes a connection that the server has already made but whose accept
  // notification has not been handled yet (a final reply can be read
  // before it). False when none is waiting.
  bool AcceptPending();
  void Close() override;
  void OnAccept(int nErrorCode) override;

  CFTPRemoteManager* m_pSession;
  bool m_bListening = false;
};

class CFTPDataSocket : public plat::CSocket, public CFTPConstants {
 public:
  static constexpr uint64_t kNoTransfer = UINT64_MAX;  // no transfer prepared

  explicit CFTPDataSocket(CFTPRemoteManager* pSession);
  ~CFTPDataSocket() override;

  void PrepareTransfer(plat::CFileBase* pFile, bool bIsSend, uint64_t nRestartOffset);
  bool ReceiveData();
  bool SendData();
  void Close() override;
  void OnReceive(int nErrorCode) override;
  void OnClose(int nErrorCode) override;
  bool IsPrepared() const { return m_nTotal != kNoTransfer; }
  // Ends the TLS session of the connection before it closes: an upload
  // that went out whole is flushed and waits for the server's end, so
  // that it is not cut short by the close.
  void EndTls();
  // Keeps a TLS error of the last receive or send.
  void NoteTlsError();

  bool m_bConnected = false;
  bool m_bSendPending = false;
  CFTPRemoteManager* m_pSession;
  plat::CFileBase* m_pFile = nullptr;  // not owned
  std::unique_ptr<plat::CBufferedWriter> m_pWriter;  // storing archive (receive)
  std::unique_ptr<plat::CBufferedReader> m_pReader;  // loading archive (send)
  uint64_t m_nDone = 0;
  uint64_t m_nTotal = kNoTransfer;
  bool m_bWriteFailed = false;  // a write to the local side failed (disk full)
  bool m_bSending = false;      // the prepared transfer is an upload
  // What became of the last transfer, kept from its Close until the next
  // PrepareTransfer: the data connection may close before the server's
  // final reply is handled, and that reply alone does not tell whether
  // the data arrived.
  bool m_bBroken = false;    // a receive or send failed (a reset), or a send ended early
  uint64_t m_nMoved = 0;     // bytes received or sent
  uint64_t m_nAnnounced = 0; // size announced in the reply to RETR (0: none)
  // The TLS error that ended the data (SOCK_ETRUNCATED: the server closed
  // without ending its TLS session, so the data may be cut short;
  // SOCK_ECERTCHANGED, SOCK_ETLS), or 0. Such data is never whole.
  int m_nTlsFault = 0;
  // LIST, RETR or STOR has gone out since the last PORT or PASV: the TLS
  // handshake of the data connection may begin.
  bool m_bCommandSent = false;
  void OnTransferCommandSent();
  // Why the data of an encrypted transfer is not whole, or "".
  std::string TlsFaultText() const;

 private:
  // A stop aborts the transfer and closes the connection: true then.
  bool StoppedSending();
  // Bytes of the upload gone out: counted and reported.
  void CountSent(long long nSent);
  // Kept from one receive to the next (it is large).
  std::vector<char> m_receiveBuffer;

  // What the storing archive writes into: forwards to m_pFile, and drops
  // everything once the socket is destroyed, because the action that owns
  // m_pFile may be gone by then.
  std::unique_ptr<plat::CFileBase> m_pSink;
};
