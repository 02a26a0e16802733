// A folder of the site tree: a label, comments, creation time, and the
// child folders and sites it owns, in insertion order. Within one folder no
// two items (folders and sites together) share a label; labels compare
// exactly. Items are addressed by their labels from this folder down,
// joined with "/". Stored in the profile as the class "CFTPSiteFolder",
// schema 1.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "profile/FTPSite.h"

class CFTPSiteFolder {
 public:
  static const CFTPClassInfo s_classInfo;
  using FolderList = std::vector<std::unique_ptr<CFTPSiteFolder>>;
  using SiteList = std::vector<std::unique_ptr<CFTPSite>>;

  CFTPSiteFolder();
  CFTPSiteFolder(const std::string& strLabel, const std::string& strComments);
  virtual ~CFTPSiteFolder();
  CFTPSiteFolder(const CFTPSiteFolder&) = delete;
  CFTPSiteFolder& operator=(const CFTPSiteFolder&) = delete;

  const std::string& GetLabel() const { return m_strLabel; }
  void SetLabel(const std::string& strLabel) { m_strLabel = strLabel; }
  const FolderList& GetFolders() const { return m_arrFolders; }
  const SiteList& GetSites() const { return m_arrSites; }

  // True when a child folder or a site of this folder carries the label.
  bool IsLabelUsed(const std::string& strLabel) const;

  // Additions: false (nothing changes) for null or a label in use.
  bool AddFolder(std::unique_ptr<CFTPSiteFolder> pFolder);
  bool AddSite(std::unique_ptr<CFTPSite> pSite);
  bool AddFolderCopy(const CFTPSiteFolder& folder);
  bool AddSiteCopy(const CFTPSite& site);

  // Lookups by label path; null when not found.
  CFTPSiteFolder* FindFolder(const std::string& strPath);
  CFTPSite* FindSite(const std::string& strPath);
  const CFTPSiteFolder* FindFolder(const std::string& strPath) const {
    return const_cast<CFTPSiteFolder*>(this)->FindFolder(strPath);
  }
  const CFTPSite* FindSite(const std::string& strPath) const {
    return const_cast<CFTPSiteFolder*>(this)->FindSite(strPath);
  }

  bool RemoveFolder(const std::string& strLabel);
  bool RemoveSite(const std::string& strLabel);
  // Rename a child; a label in use is reported in a message box.
  bool RenameFolder(const std::string& strOld, const std::string& strNew);
  bool RenameSite(const std::string& strOld, const std::string& strNew);

  // This folder becomes a deep copy of the other one.
  void CopyFrom(const CFTPSiteFolder& folder);
  // Empties both lists, deleting everything below.
  void RemoveAll();

  void Store(CFTPArchiveWriter& ar) const;
  void Load(CFTPArchiveReader& ar);

  std::string m_strComments;
  int64_t m_timeCreated = 0;  // seconds since 1970, stored in 32 bits

 protected:
  std::string m_strLabel;

 private:
  bool Contains(const CFTPSiteFolder* pFolder) const;  // anywhere below
  void CopyChildrenFrom(const CFTPSiteFolder& folder);
  FolderList m_arrFolders;
  SiteList m_arrSites;
};
