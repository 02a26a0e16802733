// State texts of the session status, by string id.
#include "resources/FTPStateTexts.h"

#include <array>
#include <utility>

namespace res {

namespace {

constexpr std::array<std::pair<unsigned, const char*>, 70> kStateTexts{{
    {200, "try to connect"},
    {201, "contact proxy server"},
    {202, "proxy server contacted; wait for welcome message"},
    {203, "login user to proxy server"},
    {204, "verify password"},
    {205, "contact host"},
    {206, "contacted; wait for welcome message"},
    {207, "login user"},
    {208, "verify password"},
    {209, "change to login folder"},
    {210, "check server resume download capability"},
    // 211 does not exist: state 12 (REST 0 sent) shows nothing.
    {212, "check server type"},
    {213, "get login folder information"},
    {214, "get login folder content"},
    {215, "change working folder"},
    {216, "change working folder"},
    {217, "ensure folder existence"},
    {218, "try to change working folder directly"},
    {219, "try to create folder directly"},
    {220, "try to create folder step by step"},
    {221, "change working folder"},
    {222, "create folder"},
    {223, "ensure folder existence"},
    {224, "try to create folder directly"},
    {225, "try to create folder directly"},
    {226, "try to create folder step by step"},
    {227, "create folder"},
    {228, "change working folder"},
    {229, "delete folder/file"},
    {230, "get content of deleting folder"},
    {231, "prepare to delete content of deleting folder"},
    {232, "delete folder"},
    {233, "change to the parent of deleting folder"},
    {234, "delete file or folder"},
    {235, "rename folder/file"},
    {236, "prepare to rename folder/file"},
    {237, "rename folder/file"},
    {238, "explore folder"},
    {239, "change working folder"},
    {240, "prepare to receive folder content"},
    {241, "create data connection to receive folder content"},
    {242, "receive folder content"},
    {243, "folder content received; wait for data connection closed"},
    {244, "wait for server abort acknowledgment"},
    {245, "prepare to create folder"},
    {246, "create folder"},
    {247, "prepare to copy folder/file"},
    {248, "standby"},
    {249, "create destination folder"},
    {250, "standby"},
    {251, "get content of copying folder"},
    {252, "prepare to copy content of copying folder"},
    {253, "wait for content of source folder moved"},
    {254, "delete moved source folder"},
    {255, "standby"},
    {256, "prepare to receive file"},
    {257, "create data connection to receive file"},
    {258, "prepare to resume download"},
    {259, "receive file %s"},
    {260, "file received; wait for data connection closed"},
    {261, "wait for server abort acknowledgment"},
    {262, "standby"},
    {263, "prepare to send file"},
    {264, "create data connection to send file"},
    {265, "send file %s"},
    {266, "file sent; wait for host ready"},
    {267, "wait for server abort acknowledgment"},
    {268, "delete temporary file"},
    {269, "standby"},
    {270, "delete moved file"},
}};

}  // namespace

const char* StateString(unsigned nId) {
  for (const auto& [nKey, pText] : kStateTexts)
    if (nKey == nId) return pText;
  return nullptr;
}

}  // namespace res
