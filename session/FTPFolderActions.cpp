// PLACEHOLDER until the folder machines land.
#include "session/FTPRemoteManager.h"
void CFTPRemoteManager::StartDir(CFTPActionDir*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyDir(CFTPActionDir*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
void CFTPRemoteManager::StartCd(CFTPActionFolder*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyCd(CFTPActionFolder*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
void CFTPRemoteManager::StartMd(CFTPActionFolder*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::ReplyMd(CFTPActionFolder*, const std::vector<std::string>& l, uint16_t c) { FailAction(RESULT_FAILED, c, l); }
void CFTPRemoteManager::StartCdMd(CFTPActionFolder*) { FailAction(RESULT_FAILED); }
void CFTPRemoteManager::StartMdCd(CFTPActionFolder*) { FailAction(RESULT_FAILED); }
