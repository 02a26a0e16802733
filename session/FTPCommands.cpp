// The command sender: the table of command words, the remote path forms of
// the server types, and the one-line send with its log entry.
#include "session/FTPRemoteManager.h"

#include "actions/FTPSecretary.h"
#include "session/FTPCtrlSocket.h"
#include "session/FTPDataSocket.h"

namespace {

constexpr const char* kCommandWords[] = {
    "USER", "PASS", "PWD",  "CWD",  "CDUP", "QUIT", "PORT", "TYPE", "RETR", "STOR", "RNFR", "RNTO",
    "ABOR", "DELE", "RMD",  "MKD",  "LIST", "OPEN", "SITE", "CWD",  "REST", "SYST", "PASV",
    "AUTH", "PBSZ", "PROT", "EPSV", "EPRT", "FEAT", "OPTS", "MLSD", "MDTM", "SIZE", "NOOP"};

bool TakesPath(int nCommand) {
  switch (nCommand) {
    case CFTPRemoteManager::CMD_CWD:
    case CFTPRemoteManager::CMD_RETR:
    case CFTPRemoteManager::CMD_STOR:
    case CFTPRemoteManager::CMD_RNFR:
    case CFTPRemoteManager::CMD_RNTO:
    case CFTPRemoteManager::CMD_DELE:
    case CFTPRemoteManager::CMD_RMD:
    case CFTPRemoteManager::CMD_MKD:
    case CFTPRemoteManager::CMD_MDTM:
    case CFTPRemoteManager::CMD_SIZE:
      return true;
    default:
      return false;
  }
}

// Commands whose VMS argument names a file inside a folder.
bool NamesVmsFile(int nCommand, bool bIsFile) {
  switch (nCommand) {
    case CFTPRemoteManager::CMD_RETR:
    case CFTPRemoteManager::CMD_STOR:
    case CFTPRemoteManager::CMD_DELE:
    case CFTPRemoteManager::CMD_MDTM:
    case CFTPRemoteManager::CMD_SIZE:
      return true;
    case CFTPRemoteManager::CMD_RNFR:
    case CFTPRemoteManager::CMD_RNTO:
      return bIsFile;
    default:
      return false;
  }
}

// "USER1:[HOME]" + "PUB/DOCS/README.TXT" -> "USER1:[HOME.PUB.DOCS]README.TXT".
std::string VmsArgument(int nCommand, const std::string& strRelPath, bool bIsFile,
                        const std::string& strLogin) {
  std::string strFolder = strRelPath;
  std::string strFile;
  if (NamesVmsFile(nCommand, bIsFile)) {
    const size_t nSlash = strRelPath.rfind('/');
    if (nSlash == std::string::npos) {
      strFolder.clear();
      strFile = strRelPath;
    } else {
      strFolder = strRelPath.substr(0, nSlash);
      strFile = strRelPath.substr(nSlash + 1);
    }
  }
  if (!strFolder.empty() && strFolder.back() == '/') strFolder.pop_back();
  std::string strArg;
  if (!strFolder.empty()) {
    for (char& c : strFolder)
      if (c == '/') c = '.';
    if (!strLogin.empty() && strLogin.back() == ']') {
      strArg = strLogin.substr(0, strLogin.size() - 1) + "." + strFolder + "]";
    } else {
      strArg = strLogin + "[" + strFolder + "]";
    }
  } else {
    strArg = strLogin;
  }
  return strArg + strFile;
}

}  // namespace

const char* CFTPRemoteManager::CommandWord(int nCommand) {
  if (nCommand < 0 || nCommand >= static_cast<int>(std::size(kCommandWords))) return nullptr;
  return kCommandWords[nCommand];
}

bool CFTPRemoteManager::IsSafeArgument(const std::string& strArgument) {
  return strArgument.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string CFTPRemoteManager::BuildPathArgument(int nCommand, const std::string& strRelPath,
                                                 bool bIsFile, const std::string& strLoginPath,
                                                 uint32_t nServerType, bool bKeepAsGiven) {
  if (!TakesPath(nCommand) || bKeepAsGiven) return strRelPath;
  if (nServerType == SERVER_VMS) return VmsArgument(nCommand, strRelPath, bIsFile, strLoginPath);
  std::string strLogin = strLoginPath;
  while (!strLogin.empty() && strLogin.back() == '/') strLogin.pop_back();
  if (strRelPath.empty()) return strLogin.empty() ? std::string("/") : strLogin;
  return strLogin + "/" + strRelPath;
}

bool CFTPRemoteManager::SendCommand(int nCommand, const std::string& strArgument, bool bIsFile) {
  const char* pWord = CommandWord(nCommand);
  if (!pWord) {
    ReportFailure(RESULT_FAILED, {}, EReport::IfWanted);
    return false;
  }
  std::string strArg;
  if (nCommand != CMD_LIST) {
    // A download to view whose path is the target of a link: the path is
    // sent as the link gives it.
    const bool bKeep = nCommand == CMD_RETR && m_pCurAction &&
                       m_pCurAction->GetOperation() == OP_VIEW_TEXT_FULLPATH;
    const std::string strLogin = m_pLoginFolder ? m_pLoginFolder->GetPath() : std::string();
    strArg = BuildPathArgument(nCommand, strArgument, bIsFile, strLogin, m_nServerType, bKeep);
  }
  if (!IsSafeArgument(strArg)) {
    // A line break inside an argument would send a second command of the
    // server's choosing. The action fails (a connect does not retry: the
    // input, not the server, is at fault).
    ReportFailure(RESULT_FAILED, {}, EReport::IfWanted);
    return false;
  }
  std::string strLine = pWord;
  if (!strArg.empty()) strLine += " " + strArg;

  // A reply that is already queued was sent before the server saw this
  // command, so it cannot be this command's reply. Before ABOR such replies
  // still belong to the transfer being aborted (its final 226 may be among
  // them): the machine takes them in the abort sequence, which the reply
  // to ABOR then ends.
  if (nCommand != CMD_ABOR) DiscardStaleReplies();
  if (m_bConnectionLost || !m_pCtrlSocket || !m_pCtrlSocket->IsOpen()) {
    OnControlConnectionLost();
    return false;
  }
  const std::string strWire = strLine + "\r\n";
  if (m_pCtrlSocket->Send(strWire.data(), strWire.size()) < 0) {
    // Broken, or given up on a stop while the server read nothing more:
    // part of the line may be out, so the connection cannot go on.
    OnControlConnectionLost();
    return false;
  }
  if (nCommand == CMD_USER || nCommand == CMD_TYPE) m_strWireType.clear();
  if (nCommand == CMD_TYPE) m_strTypeSent = strArg;
  if (CFTPSecretary* pSecretary = GetSecretary())
    pSecretary->LogCommand(this, strLine);
  NoteCommandSent();
  if ((nCommand == CMD_LIST || nCommand == CMD_MLSD || nCommand == CMD_RETR || nCommand == CMD_STOR) &&
      m_pDataSocket)
    m_pDataSocket->OnTransferCommandSent();
  return true;
}

bool CFTPRemoteManager::SendCommandValue(int nCommand, uint64_t nValue) {
  return SendCommand(nCommand, std::to_string(nValue));
}
