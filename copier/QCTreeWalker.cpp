// The copier's walk over its source folder: the entry list and the counters.
#include "copier/QCTreeWalker.h"

#include <unistd.h>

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

void CTreeWalker::ListInto(const std::string& strPrefix) {
  CFindFiles find(m_drives, strPrefix);
  CSearchRec rec;
  for (;;) {
    Pump();
    if (!find.Next(rec)) return;
    const bool bFolder = IsSubfolder(rec);
    if (!bFolder && !IsPlainFile(rec)) continue;
    if (!HasDrivePathForm(rec.strName)) {
      if (m_callbacks.fnNotice) m_callbacks.fnNotice("Nome non copiabile, ignorato: " + DisplayName(strPrefix + rec.strName));
      continue;
    }
    try {
      m_vEntries.push_back(strPrefix + rec.strName + (bFolder ? "\\" : ""));
    } catch (const std::bad_alloc&) {
      if (m_callbacks.fnShowMessage) m_callbacks.fnShowMessage(kTreeFull);
      return;
    }
    if (bFolder) ListInto(strPrefix + rec.strName + "\\");
  }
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
  strFolder = WithoutTrailingBackslash(strFolder);
  const std::string strSystem = m_drives.ToSystem(strFolder + "\\");
  if (::chdir(strSystem.c_str()) != 0)
    throw CFileError("Errore di I/O: impossibile aprire la cartella " + DisplayName(strFolder) + "\\");
  CountIn(strFolder + "\\");
  return m_nFileCount;
}

void CTreeWalker::CountIn(const std::string& strPrefix) {
  CFindFiles find(m_drives, strPrefix);
  CSearchRec rec;
  for (;;) {
    Pump();
    if (!find.Next(rec)) return;
    if (!HasDrivePathForm(rec.strName)) continue;
    if (IsPlainFile(rec)) ++m_nFileCount;
    else if (IsSubfolder(rec)) CountIn(strPrefix + rec.strName + "\\");
  }
}

}  // namespace qc
