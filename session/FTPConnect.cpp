// PLACEHOLDER until the connect machine lands.
#include "session/FTPRemoteManager.h"
void CFTPRemoteManager::StartConnect(CFTPActionConnect*) { FailAction(RESULT_NO_CONNECTION); }
void CFTPRemoteManager::ReplyConnect(CFTPActionConnect*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
bool CFTPRemoteManager::UsesProxy() const { return false; }
uint32_t CFTPRemoteManager::ServerTypeFromSyst(const std::string&) { return 0; }
std::string CFTPRemoteManager::FolderFromPwdReply(const std::string&) { return {}; }
