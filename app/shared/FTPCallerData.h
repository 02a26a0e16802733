// What a window attaches to a request and gets back with its results.
//
// A request's caller data is shared and never changed once it is made: the
// manager's request table holds it until the request ends, and every action
// of the request (children included) holds it for as long as the action
// lives, on whichever session thread that is; the last of them releases
// it. Readers ask for the kind they understand with CFTPAction::CallerData.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPActionCallerData : public CFTPConstants {
 public:
  virtual ~CFTPActionCallerData() = default;
};

using CFTPCallerDataPtr = std::shared_ptr<const CFTPActionCallerData>;

class CFTPActionCallerDataDir : public CFTPActionCallerData {
 public:
  CFTPActionCallerDataDir(intptr_t hItem = 0, bool bExpand = false)
      : m_hItem(hItem), m_bExpand(bExpand) {}
  intptr_t m_hItem;  // folder-tree node the request is for
  bool m_bExpand;    // expand that node once its content is in
};

class CFTPActionCallerDataConnect : public CFTPActionCallerDataDir {
 public:
  using CFTPActionCallerDataDir::CFTPActionCallerDataDir;
};

class CFTPActionCallerDataRen : public CFTPActionCallerData {
 public:
  CFTPActionCallerDataRen() = default;
  CFTPActionCallerDataRen(std::string strOld, std::string strNew, intptr_t hParent)
      : m_strOldName(std::move(strOld)), m_strNewName(std::move(strNew)), m_hParentItem(hParent) {}
  std::string m_strOldName;
  std::string m_strNewName;
  intptr_t m_hParentItem = 0;
};

// A download to view: the file is opened with its program once its copy
// action ends, and listed for deletion when the program ends.
class CFTPActionCallerDataOpen : public CFTPActionCallerData {};
