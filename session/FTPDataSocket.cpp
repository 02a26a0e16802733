// PLACEHOLDER until the data connections land.
#include "session/FTPDataSocket.h"
#include "session/FTPRemoteManager.h"
CFTPListenSocket::CFTPListenSocket(CFTPRemoteManager* p) : m_pSession(p) {}
CFTPListenSocket::~CFTPListenSocket() = default;
bool CFTPListenSocket::Listen() { return false; }
bool CFTPListenSocket::GetPortArgument(std::string& s) { s.clear(); return false; }
void CFTPListenSocket::Close() { plat::CSocket::Close(); m_bListening = false; }
void CFTPListenSocket::OnAccept(int) {}
CFTPDataSocket::CFTPDataSocket(CFTPRemoteManager* p) : m_pSession(p) {}
CFTPDataSocket::~CFTPDataSocket() = default;
void CFTPDataSocket::PrepareTransfer(plat::CFileBase*, bool, uint64_t) {}
bool CFTPDataSocket::ReceiveData() { return false; }
bool CFTPDataSocket::SendData() { return false; }
void CFTPDataSocket::Close() { plat::CSocket::Close(); }
void CFTPDataSocket::OnReceive(int) {}
void CFTPDataSocket::OnClose(int) {}
bool CFTPRemoteManager::IsPassive() const { return false; }
bool CFTPRemoteManager::SendDataConnectionCommand() { return false; }
bool CFTPRemoteManager::AcceptDataConnectionReply(const std::vector<std::string>&, uint16_t, bool) { return false; }
bool CFTPRemoteManager::OpenPassive(const std::vector<std::string>&) { return false; }
bool CFTPRemoteManager::OpenPassiveTo(const std::string&, uint16_t) { return false; }
bool CFTPRemoteManager::ParsePassiveReply(const std::vector<std::string>&, std::string&, uint16_t&) { return false; }
uint64_t CFTPRemoteManager::ParseExpectedSize(const std::vector<std::string>&) { return 0; }
void CFTPRemoteManager::OnDataComplete() {}
