// PLACEHOLDER until delete and rename land.
#include "session/FTPRemoteManager.h"
void CFTPRemoteManager::StartDel(CFTPActionDel*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyDel(CFTPActionDel*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
void CFTPRemoteManager::StartRen(CFTPActionRen*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyRen(CFTPActionRen*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
