// One session per connected site: a thread with its own message queue that
// owns the site's control, listen and data sockets and runs the actions of
// its queue one at a time, each as a small state machine advanced by
// complete replies and data-connection events.
//
// The class is implemented in several file pairs, one per machine:
//   FTPRemoteManager.cpp   thread, dispatch, finish/fail, stop, abort
//   FTPCommands.cpp        command sender and remote path forms
//   FTPConnect.cpp         connect and login (direct and firewall types)
//   FTPReconnect.cpp       connecting again, once, after the connection was lost
//   FTPSecurity.cpp        TLS of the control and data connections, certificates
//   FTPDataSocket.cpp      listen and data sockets, PORT/PASV, transfers
//   FTPFolderActions.cpp   explore, change, create, both ensure machines
//   FTPDeleteRename.cpp    delete (files, trees) and rename
//   FTPListing.cpp         ParseListing (parsers in FTPListingParser.*)
//   FTPCopy.cpp            file copies in the four directions
//   FTPFolderCopy.cpp      folder copies and moves
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/FTPAction.h"
#include "actions/FTPSession.h"
#include "actions/FTPSessionHost.h"
#include "app/shared/FTPConstants.h"
#include "platform/Thread.h"
#include "platform/Tls.h"
#include "profile/FTPConnectionSettings.h"
#include "session/FTPFeatures.h"
#include "session/FTPHostAddress.h"

class CFTPEngineConfig;
class CFTPCtrlSocket;
class CFTPListenSocket;
class CFTPDataSocket;
class CFTPActionConnect;
class CFTPActionDir;
class CFTPActionFolder;
class CFTPActionDel;
class CFTPActionRen;
class CFTPActionCopy;
class CFTPFolderContent;
class CFTPSecretary;
class IFTPEngineEvents;

class CFTPRemoteManager : public plat::CWinThread, public IFTPSession, public CFTPConstants {
 public:
  // Command numbers of the command sender.
  enum Command : int {
    CMD_USER = 0, CMD_PASS, CMD_PWD, CMD_CWD, CMD_CDUP, CMD_QUIT, CMD_PORT, CMD_TYPE,
    CMD_RETR, CMD_STOR, CMD_RNFR, CMD_RNTO, CMD_ABOR, CMD_DELE, CMD_RMD, CMD_MKD,
    CMD_LIST, CMD_OPEN, CMD_SITE, CMD_CWD_INITIAL, CMD_REST, CMD_SYST, CMD_PASV,
    // FTP over TLS (RFC 4217)
    CMD_AUTH, CMD_PBSZ, CMD_PROT,
    // IPv6 data connections (RFC 2428), features and listings (RFC 2389,
    // 3659), keep-alive
    CMD_EPSV, CMD_EPRT, CMD_FEAT, CMD_OPTS, CMD_MLSD, CMD_MDTM, CMD_SIZE, CMD_NOOP
  };

  // pHost may be null for a session that never runs an action (tests);
  // hSite: the site the session connects (the manager's handle for it).
  CFTPRemoteManager(IFTPSessionHost* pHost, CFTPSiteHandle hSite, const CFTPSessionSetup& setup = {});
  ~CFTPRemoteManager() override;
  // The session factory of the manager: a session with its thread
  // started, or null when the thread could not be made.
  static std::unique_ptr<IFTPSession> Create(IFTPSessionHost& host, CFTPSiteHandle hSite,
                                             const CFTPSessionSetup& setup);

  bool InitInstance() override;
  bool PreTranslateMessage(const plat::ThreadMsg& msg) override;
  int ExitInstance() override;

  // --- what the manager sees (IFTPSession) ---
  CFTPSiteHandle GetSite() const override { return m_hSite; }
  uint64_t GetSerial() const override { return m_nSerial; }
  void EndSession() override;
  std::shared_ptr<plat::ThreadEndState> GetEndState() const override {
    return plat::CWinThread::GetEndState();
  }
  void PostRun(bool bRaise) override;
  CFTPActionQueue& GetQueue() override { return m_queue; }
  void ReleaseAction() override;
  void SetPane(uint32_t nPane) override { m_nPane = nPane; }
  bool IsStopRequested() const override { return m_bStopRequested; }
  bool IsEnding() const override { return m_bEnding; }
  std::string GetHostLabel() const override;
  // The host label as last shown, also after the control connection has
  // closed: the failure texts of the items of this session's site use it.
  std::string GetSiteLabel() const override;
  std::string GetLabelFor(const std::string& strHostAddress, uint32_t nPort) const override;
  std::string GetSiteLabelOf(const CFTPFile& item) const override;

  // --- offered to other parts ---
  bool IsStopping() const;
  void ReportPercent(int nPercent);
  void ReportBytes(uint64_t nBytes);
  // The log and the panes' results, as the host gives them (null: none).
  CFTPSecretary* GetSecretary() const { return m_pHost ? m_pHost->GetSecretary() : nullptr; }
  // What this session tells the program, and what it reads of the
  // program's configuration: its host's.
  IFTPEngineEvents& Events() const { return m_pHost->GetEvents(); }
  CFTPEngineConfig& Config() const { return m_pHost->GetConfig(); }

  // --- for the machines' helpers and the sockets ---
  // The session's sockets: made with it, gone only with it.
  CFTPCtrlSocket* GetCtrlSocket() const { return m_pCtrlSocket.get(); }
  CFTPListenSocket* GetListenSocket() const { return m_pListenSocket.get(); }
  CFTPDataSocket* GetDataSocket() const { return m_pDataSocket.get(); }
  // The action that runs (null between actions).
  CFTPAction* GetCurAction() const { return m_pCurAction; }
  uint32_t GetPane() const { return m_nPane; }
  // The control connection runs over TLS; data connections then do too.
  bool IsTlsControl() const { return m_bTlsControl; }
  // What FEAT told of the logged-in server.
  const CFTPServerFeatures& GetFeatures() const { return m_features; }
  // The transfer type the server is in ("A", "I", ...; empty: not known).
  const std::string& GetWireType() const { return m_strWireType; }
  // Queues an action at the head of this session's queue.
  bool QueueAtHead(CFTPAction* pAction);
  // The running action stays queued but lets the head run first (the
  // children it queued before itself).
  void StepAside() { m_pCurAction = nullptr; }
  // Hands the running action to the session of the site hTo (the other
  // side of a copy between two sites) and looks at the queue again;
  // bCloseData closes the data connection first.
  void HandOver(CFTPSiteHandle hTo, bool bCloseData);
  // The control socket's news: a new connection starts with no loss; a
  // reply past the client's limits drops what still waits, for strWhy;
  // the connection is gone (its replies are handled first).
  void ForgetConnectionLoss();
  const std::deque<std::vector<std::string>>& GetWaitingReplies() const { return m_replyLines; }
  void BreakOffReplies(const std::string& strWhy);
  void NoteConnectionLost() { m_bConnectionLost = true; }
  // The TLS session that the next data connection resumes.
  void KeepResumeSession(plat::TlsSessionPtr pSession) { m_pResumeSession = std::move(pSession); }
  // The server's working folder as the session last set it; null when it
  // is not known.
  const CFTPFile* GetWorkFolder() const { return m_pWorkFolder.get(); }

  // --- for tests that run one step of a machine without a server: what
  // the connect and the machine before that step would have left ---
  void SetCurActionForTest(CFTPAction* pAction) { m_pCurAction = pAction; }
  // The login folder, and the working folder (none: not known).
  void SetFoldersForTest(const std::string& strLoginPath, const std::optional<std::string>& workPath);
  void SetServerTypeForTest(uint32_t nServerType) { m_nServerType = nServerType; }
  void SetStopRequestedForTest(bool bStop) { m_bStopRequested = bStop; }
  void SetServerForTest(const std::string& strHost, uint32_t nPort);

  // --- thread message handlers and the dispatch (FTPRemoteManager.cpp) ---
  void OnRunNext();
  // Starts m_pCurAction by its kind.
  void StartRunning();
  void OnReplyReady();
  void DispatchReply(const std::vector<std::string>& lines, uint16_t nCode);
  void FinishAction();
  void FailAction(uint16_t nResult, uint16_t nReplyCode = 0,
                  const std::vector<std::string>& lines = {});
  void AbortTransfer();
  // Makes pChild the running action's child, sets the parent's next state,
  // queues the child at the head and clears m_pCurAction.
  void StartChild(CFTPAction* pParent, CFTPAction* pChild, uint16_t nNextState);
  // Called by the control socket for each complete reply.
  void QueueReply(std::vector<std::string> lines, uint16_t nCode);
  void NoteAnnouncedSize(const std::vector<std::string>& lines, uint16_t nCode);
  // The server closed the control connection, or it broke.
  void OnControlConnectionLost();
  // Side effects of a reply that completes a cancelled action's command.
  void ApplyCancelledReply(uint16_t nCode);

  // --- command sender (FTPCommands.cpp) ---
  // Builds and sends one command line. An argument holding CR, LF or NUL is
  // never sent: the running action fails and false is returned.
  bool SendCommand(int nCommand, const std::string& strArgument, bool bIsFile = true);
  bool SendCommandValue(int nCommand, uint64_t nValue);
  // The argument as the server type expects it (exposed for tests).
  static std::string BuildPathArgument(int nCommand, const std::string& strRelPath,
                                       bool bIsFile, const std::string& strLoginPath,
                                       uint32_t nServerType, bool bKeepAsGiven);
  static const char* CommandWord(int nCommand);

  // --- connect (FTPConnect.cpp) ---
  void StartConnect(CFTPActionConnect* pAction);
  void ReplyConnect(CFTPActionConnect* pAction, const std::vector<std::string>& lines,
                    uint16_t nCode);
  bool UsesProxy() const;
  // A refused greeting or user name starts the connect again after this
  // pause, not in a tight loop.
  static constexpr std::chrono::milliseconds kConnectRetryPause{2000};
  // Reply 257 to PWD: the login folder, then its content through a child explore.
  void StartLoginFolder(CFTPActionConnect* pAction, const std::string& strPwdLine);
  // The reply to the REST probe of the login: whether downloads resume.
  void NoteRestProbeReply(uint16_t nCode);
  // The one-line reply to SYST: the server type.
  void NoteSystReply(const std::string& strLine);
  static uint32_t ServerTypeFromSyst(const std::string& strText);
  static std::string FolderFromPwdReply(const std::string& strLine);

  // --- connecting again (FTPReconnect.cpp) ---
  // The connection was lost while nothing ran: true when the session
  // stays, to connect again for the next action (once in its life, and
  // only after the server closed the connection or it broke).
  bool KeepForReconnect();
  // The head that OnRunNext is about to start found the connection lost:
  // it gets a reconnect child first. True when OnRunNext is done.
  bool StartReconnectIfPending();
  // A request's first action looks for a close of the server's that came
  // with the last reply and has not been seen yet: it is then a loss while
  // idle, connected again before the action sends anything.
  void NoticeCloseBeforeStart();
  // The head ran a reconnect child: true when it failed here (and the
  // session ended); otherwise the head starts as it would have.
  bool TakeReconnectResult();
  // Reply 257 to PWD of a reconnect: the login is done.
  void FinishReconnect(const std::string& strPwdLine);

  // --- secure connections (FTPSecurity.cpp) ---
  // The control connection is encrypted (readable from any thread; the
  // window shows it beside the site).
  bool IsEncrypted() const override { return m_bEncrypted; }
  // The TLS handshake of the control connection and the check of its
  // certificate (the user may be asked). False when the action failed
  // (or finished on a stop) here.
  bool SecureControlConnection(CFTPActionConnect* pAction);
  // Puts TLS on a data connection that was just made (data connections of
  // an encrypted session always are): the control connection's session is
  // resumed and its certificate required.
  bool SecureDataConnection();
  // Whether the certificate may be used: trusted by the system for the
  // host, trusted earlier for this host and port, or accepted now by the
  // user. strWhy says why not.
  bool AcceptCertificate(const plat::CTlsPeer& peer, std::string& strWhy);
  // Writes a line into the activity log.
  void LogText(const std::string& strText) const;

  // --- data connections (FTPDataSocket.cpp) ---
  bool IsPassive() const;
  // After 200 to TYPE: PORT or PASV; returns false when the action failed.
  bool SendDataConnectionCommand();
  // The TYPE step of a transfer: TYPE strType and state nTypeState, or,
  // when the server is known to be in that type already, PORT or PASV
  // and state nDataState at once (one round trip less per file).
  void SendTypeStep(CFTPAction* pAction, const std::string& strType, uint16_t nTypeState,
                    uint16_t nDataState);
  // The reply to TYPE: the server's type is known after 200, unknown after
  // anything else.
  void NoteTypeReply(uint16_t nCode);
  // Checks the reply to PORT/PASV and, in passive mode, connects. Returns
  // false when the action was failed.
  bool AcceptDataConnectionReply(const std::vector<std::string>& lines, uint16_t nCode,
                                 bool bConnectNow);
  bool OpenPassive(const std::vector<std::string>& lines);
  bool OpenPassiveTo(const std::string& strHost, uint16_t nPort);
  static bool ParsePassiveReply(const std::vector<std::string>& lines, std::string& strHost,
                                uint16_t& nPort);
  // "229 Entering Extended Passive Mode (|||6446|)": the port (RFC 2428).
  static bool ParseExtendedPassiveReply(const std::vector<std::string>& lines, uint16_t& nPort);
  static uint64_t ParseExpectedSize(const std::vector<std::string>& lines);
  // "213 1048576", the reply to SIZE (RFC 3659): false unless the text
  // after the code is a number.
  static bool ParseSizeReply(const std::vector<std::string>& lines, uint64_t& nSize);
  // Called by the data socket's Close: the data of the running action is complete.
  void OnDataComplete();
  // Whether a copy action downloads one file.
  static bool IsFileDownload(const CFTPActionCopy* pAction);
  // What a download that ends before its file is whole (stopped, cut,
  // refused or failed) leaves: the data connection and the file are
  // closed; a resumed destination keeps what arrived; a new file that got
  // some binary data from a server that can resume takes the destination's
  // place where nothing is, so that the next download of the file offers
  // to resume it; any other new file goes (FTPCopy.cpp).
  void SettleIncompleteDownload(CFTPActionCopy* pAction);

  // --- folder actions (FTPFolderActions.cpp) ---
  void StartDir(CFTPActionDir* pAction);
  void ReplyDir(CFTPActionDir* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  void StartCd(CFTPActionFolder* pAction);
  void ReplyCd(CFTPActionFolder* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  void StartMd(CFTPActionFolder* pAction);
  void ReplyMd(CFTPActionFolder* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  void StartCdMd(CFTPActionFolder* pAction);
  void StartMdCd(CFTPActionFolder* pAction);

  // --- delete and rename (FTPDeleteRename.cpp) ---
  void StartDel(CFTPActionDel* pAction);
  void ReplyDel(CFTPActionDel* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  void StartRen(CFTPActionRen* pAction);
  void ReplyRen(CFTPActionRen* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  // After a folder rename: drops a working folder that lay in the old path.
  void ForgetRenamedWorkFolder(const CFTPActionRen& action);

  // --- listings (FTPListing.cpp) ---
  bool ParseListing();
  // The running explore's listing went past its limit: the data
  // connection breaks the transfer off, and the explore fails.
  bool ListingOverflowed() const;
  // The most a listing may hold: an endless one fails its explore instead
  // of filling the memory. 256 MiB of UNIX lines of 60 to 90 bytes is some
  // three to four million entries, many times the largest folders a
  // person lists, while a server that never ends its listing costs a
  // quarter of a GiB before it is broken off. The parsed entries of a
  // listing that size take about twice its bytes again, so even a real one
  // at the limit stays well inside a desktop's memory.
  static constexpr uint64_t kMaxListingBytes = uint64_t{256} << 20;
  uint64_t GetMaxListingBytes() const { return m_nMaxListingBytes; }
  // For the next explore (tests lower it, or lift it to reach the memory's end).
  void SetMaxListingBytes(uint64_t nBytes) { m_nMaxListingBytes = nBytes; }

  // A step of this thread ran out of memory: the running action fails and
  // the session ends, since the step broke off at a point nobody knows.
  void OnAllocationFailure() override;

  // --- copies (FTPCopy.cpp: the file machines; FTPFolderCopy.cpp: folders) ---
  void StartCopy(CFTPActionCopy* pAction);
  void ReplyCopy(CFTPActionCopy* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  void StartDownload(CFTPActionCopy* pAction);
  // The last step of a move whose copy is whole: the local source of an
  // upload is deleted; a remote source by a child delete (on its own
  // session, for a copy between two sites). False when that session is gone.
  void DeleteMovedLocalSource(CFTPActionCopy* pAction);
  bool DeleteMovedRemoteSource(CFTPActionCopy* pAction);
  void ReplyDownload(CFTPActionCopy* pAction, const std::vector<std::string>& lines,
                     uint16_t nCode);
  void StartUpload(CFTPActionCopy* pAction);
  void ReplyUpload(CFTPActionCopy* pAction, const std::vector<std::string>& lines, uint16_t nCode);
  // Same site (direction 4) and between two sites (direction 8).
  void StartRemoteCopy(CFTPActionCopy* pAction);
  void ReplyRemoteCopy(CFTPActionCopy* pAction, const std::vector<std::string>& lines,
                       uint16_t nCode);
  // The folder machine of every direction.
  void StartFolderCopy(CFTPActionCopy* pAction);
  // Queues one copy action per entry of the source folder's content.
  void QueueFolderEntries(CFTPActionCopy* pAction, const CFTPFolderContent& content);
  // A moving folder action waits for its entries, then removes the source.
  void WaitForMovedEntries(CFTPActionCopy* pAction);

  // --- server features (FTPFeatures.cpp) ---
  // Folders are listed with MLSD: the server offers it and the settings
  // allow it.
  bool UsesMlsd() const;
  // The reply to FEAT, then to OPTS UTF8 ON; the connect goes on with
  // fnNext once the features are known.
  void ReplyFeatures(CFTPActionConnect* pAction, const std::vector<std::string>& lines,
                     uint16_t nCode, void (*fnNext)(CFTPRemoteManager&, CFTPActionConnect*));

  // --- idle timeout and keep-alive (FTPIdle.cpp) ---
  void TakeConnectionSettings();
  // A command went out (or the connection was made): a reply is awaited.
  void NoteCommandSent();
  // Bytes moved on a connection of the session.
  void NoteActivity() { m_lastActivity = std::chrono::steady_clock::now(); }
  // The final reply came: nothing is awaited from the server.
  void NoteFinalReply() { m_bAwaitingReply = false; }
  // The running action goes on waiting for the server without a command
  // of its own (the acknowledgment of its ABOR): timed as any other wait.
  void NoteReplyStillAwaited();
  // A blocking receive or send of the data connection gave up after the
  // idle limit: the running action fails from the next tick.
  void OnDataIdle();
  // WM_SESSION_TICK: the idle check and the keep-alive.
  void OnTick();
  // Asks for the next tick when one is due and none is on its way.
  void ArmTick();
  // A reply that answers a keep-alive NOOP is logged and taken here.
  bool TakeKeepAliveReply(uint16_t nCode);
  // Fails the running action because a connection moved nothing for the
  // idle limit, and ends the session (its connection is in a state that
  // nobody knows).
  void FailIdle(bool bDataConnection);

  // An argument that may go on the wire (no CR, LF or NUL).
  static bool IsSafeArgument(const std::string& strArgument);

 private:
  // Whether a failure shows its report in a message box.
  enum class EReport { IfWanted, Always, Never };
  // Fails the running action without the connect retry: stores the result
  // and report, shows the report as eReport says (never while stopping),
  // then finishes it.
  void ReportFailure(uint16_t nResult, const std::vector<std::string>& lines, EReport eReport);
  // Fails the running action with the lost connection (its own, or the
  // other session's of a copy between two sites). The report is shown
  // once per request.
  void ReportConnectionLost(bool bShowAlways);
  // A copy between two sites found on the session whose turn it is not
  // (its hand-over found the other session ended), or about to start for
  // a destination that has ended: true when it was failed here.
  bool FailIfOtherSideLost(CFTPActionCopy* pAction);
  // Replies still queued when a command goes out were sent before the
  // server saw that command; they are logged and dropped.
  void DiscardStaleReplies();
  plat::TlsSessionPtr TakeResumeSession();
  // The proxy login is kept in the settings (firewall types that log in
  // to the proxy first).
  void RecordProxyLogin() const;
  // The overwrite question for a download over an existing local file.
  uint8_t ChooseReplace(const CFTPActionCopy* pAction);

  // --- connecting again (FTPReconnect.cpp) ---
  // What the connect that opened the session was given: a reconnect
  // logs in with the same.
  struct CConnectData {
    std::string strHostAddress, strUserID, strPassword, strLoginFolder;
    uint32_t nPort = 0;
  };
  CConnectData m_connectData;
  bool m_bReconnectPending = false;  // the next action connects again first
  bool m_bReconnected = false;       // the session has connected again once
  // Its connection is gone for good and it is about to end: set before the
  // failure that ends it is reported, so that whoever hears of that report
  // finds the session gone already (read by other threads).
  std::atomic<bool> m_bEnding{false};
  // The certificate of the connection that was lost: the reconnect takes
  // the same one without asking again.
  std::string m_strLostFingerprint;

  // --- data connections (FTPDataSocket.cpp) ---
  // The data connection command of the running exchange: PORT, PASV, EPRT
  // or EPSV. IPv6 control connections use EPRT and EPSV; a PASV that the
  // server refuses is asked once more as EPSV.
  int m_nDataCommand = CMD_PASV;
  bool m_bPasvRefused = false;  // since the connect

  // --- listings (FTPListing.cpp) ---
  std::atomic<uint64_t> m_nMaxListingBytes{kMaxListingBytes};

  // --- copies (FTPCopy.cpp: the file machines; FTPFolderCopy.cpp: folders) ---
  // The action just run is a moving folder alone in the queue, waiting for
  // entries on the other session: no WM_SESSION_RUN until one ends.
  bool m_bWaitsForEntries = false;

  // --- server features (FTPFeatures.cpp) ---
  // What FEAT told of the logged-in server (nothing before, or when it
  // refused FEAT).
  CFTPServerFeatures m_features;
  // The server took OPTS UTF8 ON: it sends and takes names in UTF-8.
  bool m_bUtf8Names = false;
  // The running explore asked for MLSD (its listing is read as one).
  bool m_bListingWithMlsd = false;

  // --- idle timeout and keep-alive (FTPIdle.cpp) ---
  // The connection settings, taken from the application's at each connect.
  CFTPConnectionSettings m_connection;
  std::chrono::steady_clock::time_point m_lastActivity{};
  std::chrono::steady_clock::time_point m_lastCommand{};
  bool m_bAwaitingReply = false;
  // When the nearest tick asked for comes (max: none is on its way).
  std::chrono::steady_clock::time_point m_tickDue = std::chrono::steady_clock::time_point::max();
  bool m_bDataIdle = false;
  uint32_t m_nNoopsPending = 0;

  // --- the session's own state ---
  std::atomic<bool> m_bStopRequested{false};
  IFTPSessionHost* m_pHost;
  const CFTPSiteHandle m_hSite;
  std::unique_ptr<CFTPCtrlSocket> m_pCtrlSocket;
  std::unique_ptr<CFTPListenSocket> m_pListenSocket;
  std::unique_ptr<CFTPDataSocket> m_pDataSocket;
  CFTPActionQueue m_queue;
  CFTPAction* m_pCurAction = nullptr;
  std::unique_ptr<CFTPFile> m_pLoginFolder;
  // The server's working folder as the session last set it; null when it
  // is not known (after the folder it lay in was renamed).
  std::unique_ptr<CFTPFile> m_pWorkFolder;
  std::atomic<uint32_t> m_nPane{1};
  // The firewall login scheme and the proxy of the connect that made it.
  const CFTPSessionSetup m_setup;
  bool m_bResumeSupported = false;
  uint32_t m_nServerType = 0;
  std::deque<std::vector<std::string>> m_replyLines;
  std::deque<uint16_t> m_replyCodes;

  // The host address of the connect, parsed: how it is secured, the host
  // and the port (session thread).
  CFTPHostAddress m_address;
  // The control connection runs over TLS (session thread); data
  // connections then do too.
  bool m_bTlsControl = false;
  std::atomic<bool> m_bEncrypted{false};
  // SHA-256 of the control connection's certificate, which every data
  // connection must show too.
  std::string m_strCertFingerprint;
  // The TLS sessions data connections resume. A TLS 1.3 server may take
  // each session only once (vsftpd does), so each data connection takes the
  // newest that the last data connection brought, or else one of the
  // control connection's (m_spareSessions, taken from it at the first data
  // connection).
  plat::TlsSessionPtr m_pResumeSession;
  std::vector<plat::TlsSessionPtr> m_spareSessions;
  bool m_bSparesTaken = false;

  // The transfer type the server is in ("A", "I", ...; empty: not known).
  // A new login forgets it; TYPE forgets it until its 200.
  std::string m_strWireType;
  std::string m_strTypeSent;

  // Passive address kept between PASV and RETR when REST comes between.
  std::string m_strPassiveHost;
  uint16_t m_nPassivePort = 0;
  std::chrono::steady_clock::time_point m_retryAt{};
  // Set once the control connection was lost; the session then ends.
  bool m_bConnectionLost = false;
  // Why, when it was not the server that closed it (a reply past the
  // framer's limits); "" for the server's close.
  std::string m_strLossReason;
  // Unique for the run: messages that name a session by its address also
  // carry this, since a new session may be created at the address of one
  // that has ended.
  const uint64_t m_nSerial;
  // The constructor started the thread (false: the session never runs and
  // its creator deletes it).
  bool m_bThreadCreated = false;
  // A delayed WM_SESSION_RUN for a connect retry is on its way.
  bool m_bRetryPending = false;
};

// Moves an action to its next state and shows that state's text in the
// session's status bar slot: the one way the machines enter a state.
void Enter(CFTPRemoteManager& session, CFTPAction* pAction, uint16_t nState);
