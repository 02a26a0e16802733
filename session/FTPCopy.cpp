// PLACEHOLDER until file and folder copies land.
#include "session/FTPRemoteManager.h"
void CFTPRemoteManager::StartCopy(CFTPActionCopy*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyCopy(CFTPActionCopy*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
