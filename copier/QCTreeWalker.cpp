// The copier's walk over its source folder: the entry list and the counters.
#include "copier/QCTreeWalker.h"

#include <new>

#include "copier/QCFileOps.h"
#include "copier/QCText.h"

namespace qc {

bool IsSubfolder(const CSearchRec& rec) {
  return rec.strName != "." && rec.strName != ".." && rec.nAttr == faDirectory;
}

bool IsPlainFile(const CSearchRec& rec) {
  return rec.strName != "." && rec.strName != ".." && !(rec.nAttr & faDirectory) && !(rec.nAttr & faVolumeID);
}

namespace {

// A name holding a backslash cannot be written as a part of a drive path:
// it would read as two names, or climb out of the destination ("..\..\x").
bool HasDrivePathForm(const std::string& strName) { return strName.find('\\') == std::string::npos; }

std::string WithoutTrailingBackslash(std::string strFolder) {
  if (!strFolder.empty() && strFolder.back() == '\\') strFolder.pop_back();
  return strFolder;
}

}  // namespace

CTreeWalker::CTreeWalker(const CDriveMap& drives, Callbacks callbacks)
    : m_drives(drives), m_callbacks(std::move(callbacks)) {}

void CTreeWalker::Pump() const {
  if (m_callbacks.fnProcessMessages) m_callbacks.fnProcessMessages();
}

void CTreeWalker::BuildEntryList(const std::string& strFolder) {
  FreeEntryList();
  std::string strPrefix = strFolder;
  if (strPrefix.empty() || strPrefix.back() != '\\') strPrefix += '\\';
  ListInto(strPrefix);
  m_nCursor = 0;
}

// Visits the plain files and plain folders of one folder in the order the
// system lists them, processing messages before each entry. fnVisit gets
// the entry's name and whether it is a folder, and returns false to stop
// the listing of this folder.
template <class Visit>
void CTreeWalker::ForEachPlainEntry(const std::string& strPrefix, bool bNotice, Visit fnVisit) {
  CFindFiles find(m_drives, strPrefix);
  CSearchRec rec;
  for (;;) {
    Pump();
    if (!find.Next(rec)) return;
    const bool bFolder = IsSubfolder(rec);
    if (!bFolder && !IsPlainFile(rec)) continue;
    if (!HasDrivePathForm(rec.strName)) {
      if (bNotice && m_callbacks.fnNotice)
        m_callbacks.fnNotice("Nome non copiabile, ignorato: " + DisplayName(strPrefix + rec.strName));
      continue;
    }
    if (!fnVisit(rec.strName, bFolder)) return;
  }
}

void CTreeWalker::ListInto(const std::string& strPrefix) {
  ForEachPlainEntry(strPrefix, true, [&](const std::string& strName, bool bFolder) {
    try {
      m_vEntries.push_back(strPrefix + strName + (bFolder ? "\\" : ""));
    } catch (const std::bad_alloc&) {
      if (m_callbacks.fnShowMessage) m_callbacks.fnShowMessage(kTreeFull);
      return false;
    }
    if (bFolder) ListInto(strPrefix + strName + "\\");
    return true;
  });
}

std::string CTreeWalker::NextEntry() {
  if (m_nCursor >= m_vEntries.size()) return {};
  return m_vEntries[m_nCursor++];
}

void CTreeWalker::FreeEntryList() {
  std::vector<std::string>().swap(m_vEntries);
  m_nCursor = 0;
}

int64_t CTreeWalker::TotalListedSize() {
  int64_t nTotal = 0;
  for (const std::string& strEntry : m_vEntries) {
    if (strEntry.back() != '\\') nTotal += FileSizeOf(m_drives, strEntry);
    Pump();
  }
  return nTotal;
}

int64_t CTreeWalker::CountFilesIn(std::string strFolder) {
  m_nFileCount = 0;
  strFolder = WithoutTrailingBackslash(strFolder) + "\\";
  MakeCurrentFolder(m_drives, strFolder);
  CountIn(strFolder);
  return m_nFileCount;
}

void CTreeWalker::CountIn(const std::string& strPrefix) {
  ForEachPlainEntry(strPrefix, false, [&](const std::string& strName, bool bFolder) {
    if (bFolder) CountIn(strPrefix + strName + "\\");
    else ++m_nFileCount;
    return true;
  });
}

}  // namespace qc
