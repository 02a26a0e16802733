// What a window attaches to a request and gets back with its results.
#pragma once
#include <cstdint>
#include <string>

#include "app/shared/FTPConstants.h"

class CFTPActionCallerData : public CFTPConstants {
 public:
  virtual ~CFTPActionCallerData() = default;
};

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
