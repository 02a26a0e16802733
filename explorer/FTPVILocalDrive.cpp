// Local drive items from the platform's drive table. A drive that cannot be
// read is shown, not hidden: "(A:)", "Not Ready", "N/A".
#include <sys/stat.h>

#include <algorithm>

#include "explorer/FTPVI.h"
#include "platform/Drives.h"

namespace {

uint16_t KindOfDrive(int nDrive) {
  if (nDrive < 2) return CFTPVI::FloppyDrive;
  const plat::CDriveInfo* pInfo = plat::FindDrive(static_cast<char>('A' + nDrive));
  // Refresh and Clone still work on an item whose letter has left the table, because this lookup
  // never fails outright.
  if (!pInfo) return CFTPVI::FixedDrive;
  switch (pInfo->nKind) {
    case plat::DriveKind::Removable: return CFTPVI::RemovableDrive;
    case plat::DriveKind::Remote: return CFTPVI::NetworkDrive;
    case plat::DriveKind::CdRom: return CFTPVI::CdromDrive;
    case plat::DriveKind::RamDisk: return CFTPVI::RamDrive;
    case plat::DriveKind::Fixed:
    default: return CFTPVI::FixedDrive;
  }
}

// The volume query: the drive is in the table and its root is a folder we
// can reach. Gives the label.
bool QueryVolume(char cLetter, std::string& strLabel) {
  const plat::CDriveInfo* pInfo = plat::FindDrive(cLetter);
  if (!pInfo) return false;
  const std::string strRoot = pInfo->strRoot;
  // The label is written before the folder test, so a false result can still leave text in
  // strLabel; Refresh drops it when the drive is not ready.
  strLabel = pInfo->strLabel;
  struct stat st {};
  return ::stat(strRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The base starts with kind 0 because the real kind depends on m_nDrive, which is set only after
// the base is built. The index is clamped: -1 becomes 0 (A:) and 30 becomes 25 (Z:).
CFTPVILocalDrive::CFTPVILocalDrive(int nDrive)
    : CFTPVI(0, std::string(), plat::GetCurrentTime(), 0), m_nDrive(nDrive < 0 ? 0 : (nDrive > 25 ? 25 : nDrive)) {
  // The kind must be set before Refresh, which reads it to decide whether the drive may be asked.
  SetKind(KindOfDrive(m_nDrive));
  Refresh(false);
}

void CFTPVILocalDrive::CopyFrom(const CFTPVI& source) {
  if (&source == this) return;
  CFTPVI::CopyFrom(source);
  // This test guards the cast below. From a source that is not a drive only the base part is
  // copied, and the drive fields stay as they were.
  if (!source.IsLocalDrive()) return;
  const auto& drive = static_cast<const CFTPVILocalDrive&>(source);
  m_nDrive = drive.m_nDrive;
  m_bReady = drive.m_bReady;
  m_nFreeBytes = drive.m_nFreeBytes;
  m_nUsedBytes = drive.m_nUsedBytes;
  m_strVolumeLabel = drive.m_strVolumeLabel;
}

std::unique_ptr<CFTPVI> CFTPVILocalDrive::Clone() const {
  // The constructor may query the volume itself; CopyFrom then overwrites what it found, so the
  // clone shows this item's state and not a fresh reading.
  auto pCopy = std::make_unique<CFTPVILocalDrive>(m_nDrive);
  pCopy->CopyFrom(*this);
  return pCopy;
}

void CFTPVILocalDrive::Refresh(bool bForce) {
  const uint16_t nKind = GetKind();
  const bool bAsk = bForce || (nKind != FloppyDrive && nKind != RemovableDrive && nKind != UnknownDrive);
  std::string strLabel;
  // When the drive is not asked it becomes not ready, so an unforced call also clears the label
  // and space that an earlier forced call read.
  m_bReady = bAsk && QueryVolume(GetLetter(), strLabel);
  m_strVolumeLabel = m_bReady ? strLabel : std::string();
  uint64_t nFree = 0, nTotal = 0;
  if (m_bReady && plat::GetDriveSpace(GetLetter(), nFree, nTotal)) {
    SetSize(nTotal);
    m_nFreeBytes = nFree;
    // Guards the unsigned subtraction: with 100 total and 120 free, used is 0 instead of wrapping
    // to a huge number.
    m_nUsedBytes = nTotal >= nFree ? nTotal - nFree : 0;
  } else {
    SetSize(0);
    m_nFreeBytes = 0;
    m_nUsedBytes = 0;
  }
  BuildName();
}

void CFTPVILocalDrive::SetVolumeLabel(const std::string& strLabel) {
  // Readiness and space stay as they are, and the next Refresh replaces this label with the
  // table's or clears it.
  m_strVolumeLabel = strLabel;
  BuildName();
}

std::string CFTPVILocalDrive::GetRootPath() const { return GetPathSegment() + "/"; }

std::string CFTPVILocalDrive::GetPathSegment() const { return std::string(1, GetLetter()) + ":"; }

// Label "DATA" on index 3 gives "DATA(D:)"; without a label the name is "(D:)".
void CFTPVILocalDrive::BuildName() { SetName(m_strVolumeLabel + "(" + GetPathSegment() + ")"); }

std::vector<std::unique_ptr<CFTPVILocalDrive>> MakePresentDriveItems() {
  std::vector<char> letters;
  for (const plat::CDriveInfo& drive : plat::GetDrives()) letters.push_back(drive.cLetter);
  std::sort(letters.begin(), letters.end());
  std::vector<std::unique_ptr<CFTPVILocalDrive>> items;
  // Without the range test the constructor would clamp a stray letter to a real drive: 'a' gives
  // index 32, which would become Z:.
  for (const char cLetter : letters)
    if (cLetter >= 'A' && cLetter <= 'Z') items.push_back(std::make_unique<CFTPVILocalDrive>(cLetter - 'A'));
  return items;
}
