// What a window attaches to a request and gets back with its results: the
// request's operation (OP_CONNECT ... OP_VIEW_TEXT_FULLPATH), which the
// windows' busy state shows and by which the engine treats the request
// where an operation asks for it, and what each kind of request needs to
// show its end.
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
  explicit CFTPActionCallerData(uint16_t nOperation) : m_nOperation(nOperation) {}
  virtual ~CFTPActionCallerData() = default;
  uint16_t m_nOperation;
};

using CFTPCallerDataPtr = std::shared_ptr<const CFTPActionCallerData>;

// Caller data that names the request's operation and nothing else.
inline CFTPCallerDataPtr MakeCallerData(uint16_t nOperation) {
  return std::make_shared<const CFTPActionCallerData>(nOperation);
}

// An explore (OP_EXPLORE).
class CFTPActionCallerDataDir : public CFTPActionCallerData {
 public:
  CFTPActionCallerDataDir(intptr_t hItem = 0, bool bExpand = false)
      : CFTPActionCallerDataDir(OP_EXPLORE, hItem, bExpand) {}
  intptr_t m_hItem;  // folder-tree node the request is for
  bool m_bExpand;    // expand that node once its content is in

 protected:
  CFTPActionCallerDataDir(uint16_t nOperation, intptr_t hItem, bool bExpand)
      : CFTPActionCallerData(nOperation), m_hItem(hItem), m_bExpand(bExpand) {}
};

// A connect (OP_CONNECT): its node is the site's.
class CFTPActionCallerDataConnect : public CFTPActionCallerDataDir {
 public:
  CFTPActionCallerDataConnect(intptr_t hItem = 0, bool bExpand = false)
      : CFTPActionCallerDataDir(OP_CONNECT, hItem, bExpand) {}
};

// A rename (OP_RENAME); a copy of it goes to the folder pane once the
// server has renamed the item.
class CFTPActionCallerDataRen : public CFTPActionCallerData {
 public:
  CFTPActionCallerDataRen() : CFTPActionCallerData(OP_RENAME) {}
  CFTPActionCallerDataRen(std::string strOld, std::string strNew, intptr_t hParent)
      : CFTPActionCallerData(OP_RENAME),
        m_strOldName(std::move(strOld)),
        m_strNewName(std::move(strNew)),
        m_hParentItem(hParent) {}
  std::string m_strOldName;
  std::string m_strNewName;
  intptr_t m_hParentItem = 0;
};

// A download to view (OP_VIEW_TEXT, or OP_VIEW_TEXT_FULLPATH for a path
// that is sent as it is given): the file is opened with its program once
// its copy action ends, and listed for deletion when the program ends.
class CFTPActionCallerDataOpen : public CFTPActionCallerData {
 public:
  explicit CFTPActionCallerDataOpen(uint16_t nOperation = OP_VIEW_TEXT) : CFTPActionCallerData(nOperation) {}
};
