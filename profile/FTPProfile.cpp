/*
 * Reads the profile into memory, falls back to default settings and sites when that fails, and
 * writes it back as one buffer. Load finds the path and hands the bytes to LoadFromBuffer, which
 * checks the header and version before the settings, the site tree and the layout are read in that
 * order. An existing file that could not be read is remembered, and Save does not replace it until
 * KeepUnreadFile has put its bytes elsewhere. m_bLoaded guards Save: it is set after a successful
 * read or by the defaults.
 */
#include "profile/FTPProfile.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "platform/Time.h"
#include "platform/Window.h"
#include "profile/FTPArchive.h"
#include "profile/FTPProfileStore.h"
#include "resources/FTPStrings.h"

CFTPProfile::CFTPProfile(const std::string& strProfilePath)
    : CFTPSiteFolder(kAppTitle, std::string()), m_strProfilePath(strProfilePath) {}

// An explicit path from the constructor wins over the default location. False means that neither
// gives a path.
bool CFTPProfile::GetProfilePath(std::string& strPath) const {
  if (!m_strProfilePath.empty()) {
    strPath = m_strProfilePath;
    return true;
  }
  strPath = profilestore::DefaultPath().m_strPath;
  return !strPath.empty();
}

// Everything but the last character must equal the current header, so files of other versions pass
// here and are told apart by m_nVersion. A last character that is no digit gives version 0, which
// LoadFromBuffer then refuses.
bool CFTPProfile::CheckHeader(const std::string& strHeader) {
  const std::string strCurrent(kCurrentHeader);
  if (strHeader.empty() ||
      strHeader.compare(0, strHeader.size() - 1, strCurrent, 0, strCurrent.size() - 1) != 0)
    return false;
  const unsigned char c = static_cast<unsigned char>(strHeader.back());
  m_nVersion = std::isdigit(c) ? c - '0' : 0;
  return true;
}

// --- reading ---

void CFTPProfile::LoadSettings(CFTPArchiveReader& ar) {
  // The fields carry no names or tags in the file, so order and width are the format. Any change
  // here must be mirrored in StoreSettings, and would misread files already written.
  m_nContentStyle = ar.ReadDWord();
  m_nSortOrder = ar.ReadWord();
  m_nTransferMode = ar.ReadWord();
  m_arrGotoHistory = ar.ReadStringList();
  m_strEmail = ar.ReadString();
  m_bLogCommand = ar.ReadBool();
  m_bLogResponse = ar.ReadBool();
  m_bLogHostAddress = ar.ReadBool();
  m_bAutoExplore = ar.ReadBool();
  m_arrTextExtensions = ar.ReadStringList();
  m_strProxyAddress = ar.ReadString();
  m_nProxyPort = ar.ReadDWord();
  m_strProxyUserID = ar.ReadString();
  m_strProxyPassword = ar.ReadObscuredString();
  m_nFirewallType = ar.ReadWord();
  m_bEnableFirewall = ar.ReadBool();
  m_bConfirmDelete = ar.ReadBool();
  m_bConfirmMove = ar.ReadBool();
  m_bConfirmCopy = ar.ReadBool();
  // Read and kept so that the next save writes the same value back.
  m_nReservedA = ar.ReadDWord();
  m_bConfirmDisconnect = ar.ReadBool();
  m_bConfirmStop = ar.ReadBool();
  m_nReservedB = ar.ReadDWord();
}

// Empties the site tree and the layout and blocks Save through m_bLoaded. The settings and the
// load error are not touched, so callers can set the error before or after.
void CFTPProfile::Discard() {
  RemoveAll();
  m_strLabel = kAppTitle;
  m_strComments.clear();
  m_timeCreated = plat::GetCurrentTime();
  m_layout.Reset();
  m_bLoaded = false;
}

// Returns false with m_nLoadOutcome and m_strLoadError set. It does not install the defaults; Load
// does that.
bool CFTPProfile::LoadFromBuffer(const void* pData, size_t nSize) {
  Discard();
  m_strLoadError.clear();
  m_strFileHeader.clear();
  try {
    CFTPArchiveReader ar(pData, nSize);
    const std::string strHeader = ar.ReadString();
    m_strFileHeader = strHeader;
    if (!CheckHeader(strHeader)) {
      m_nLoadOutcome = ELoadOutcome::WrongHeader;
      m_strLoadError = "not a profile of this program (wrong header)";
      return false;
    }
    if (m_nVersion != 1 && m_nVersion != 2) {
      m_nLoadOutcome = ELoadOutcome::OtherVersion;
      m_strLoadError = "profile version " + std::to_string(m_nVersion) + " is not known";
      return false;
    }
    LoadSettings(ar);
    CFTPSiteFolder::Load(ar);
    // Version 1 ends after the site tree, so the layout stays as Discard reset it.
    if (m_nVersion >= 2) m_layout.Load(ar);
  } catch (const CFTPArchiveException& e) {
    m_strLoadError = std::string("damaged profile: ") + e.what();
  } catch (const std::bad_alloc&) {
    m_strLoadError = "damaged profile: not enough memory to read it";
  }
  // An empty error text is the sign of success here. A failure may come halfway through the tree,
  // so what was read up to then is dropped rather than kept as a partial profile.
  if (!m_strLoadError.empty()) {
    Discard();
    m_nLoadOutcome = ELoadOutcome::Damaged;
    return false;
  }
  m_bLoaded = true;
  m_strHeader = kCurrentHeader;  // the next save writes the present version
  m_nLoadOutcome = ELoadOutcome::Read;
  return true;
}

bool CFTPProfile::BeginsWithOwnHeader(const std::vector<char>& data) {
  // The header as written (its length, then its text) up to its version
  // digit; a file cut short within it begins with a part of it.
  const std::string strHeader(kCurrentHeader);
  // The single length byte matches what WriteString puts before a text shorter than 255 bytes, so
  // the header has to stay below that.
  const std::string strStart = static_cast<char>(strHeader.size()) + strHeader.substr(0, strHeader.size() - 1);
  const size_t nCompared = std::min(data.size(), strStart.size());
  // An empty file has nothing to compare and does not count as a profile. A file holding just the
  // first three bytes of the header does.
  return nCompared > 0 && std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(nCompared), strStart.begin());
}

// True means that a profile is in place, not that the file was read: a missing or damaged file
// also ends in the defaults. False is returned only when there is no path. Look at m_nLoadOutcome
// for what happened.
bool CFTPProfile::Load() {
  std::string strPath;
  if (!GetProfilePath(strPath)) return false;
  std::vector<char> data;
  std::string strError;
  bool bRead = false;
  // Forgets the unread file of an earlier Load, which would otherwise still hold back Save.
  m_strUnreadPath.clear();
  m_unreadBytes.clear();
  m_strKeptPath.clear();
  m_strKeepError.clear();
  m_bKeepFailed = false;
  try {
    if (profilestore::ReadWholeFile(strPath, data, strError)) {
      bRead = LoadFromBuffer(data.data(), data.size());
      // A file that does not begin with the program's header is no profile
      // of this program, and the default profile takes its place. One that
      // does may be all there is of the user's sites.
      if (!bRead && BeginsWithOwnHeader(data)) {
        m_strUnreadPath = strPath;
        m_unreadBytes = std::move(data);
      }
    } else {
      Discard();
      m_strFileHeader.clear();
      m_nLoadOutcome = ELoadOutcome::NoFile;
      m_strLoadError = strError;
      // A file that is there but cannot be read (one left behind by
      // another user, say) is not written over either: what it holds is
      // not known.
      if (profilestore::IsRegularFile(strPath)) {
        // Without bytes there is nothing to copy, so keeping is marked as failed from the start,
        // and Save to this path is refused. If no file exists, m_strUnreadPath stays empty and
        // Save may create one.
        m_strUnreadPath = strPath;
        m_strKeepError = strError;
        m_bKeepFailed = true;
      }
    }
  } catch (const std::bad_alloc&) {
    Discard();
    m_nLoadOutcome = ELoadOutcome::Damaged;
    m_strLoadError = "not enough memory to read " + strPath;
    // What the file holds is not known: it is not written over.
    m_strUnreadPath = strPath;
    m_unreadBytes.clear();
    m_strKeepError = "not enough memory";
    m_bKeepFailed = true;
  }
  // Also sets m_bLoaded, which the failed read had cleared, so the defaults can be edited and
  // saved.
  if (!bRead) SetDefaults();
  return true;
}

// True means that the path may be written: there was no unread file, or its copy exists. The
// outcome is remembered either way, so repeated saves neither make further copies nor retry a
// failed one until the next Load.
bool CFTPProfile::KeepUnreadFile() {
  if (m_strUnreadPath.empty() || !m_strKeptPath.empty()) return true;
  if (m_bKeepFailed) return false;
  if (!profilestore::KeepDamagedCopy(m_strUnreadPath, m_unreadBytes, m_strKeptPath, m_strKeepError)) {
    m_bKeepFailed = true;
    return false;
  }
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<char>().swap(m_unreadBytes);
  return true;
}

// Call after KeepUnreadFile. For a damaged file whose copy has not been tried yet, the result is
// empty, as there is nothing to say about where its bytes went.
std::string CFTPProfile::UnreadFileMessage() const {
  if (m_strUnreadPath.empty()) return std::string();
  const std::string strRead = "The profile\n" + m_strUnreadPath + "\ncannot be read (" + m_strLoadError + ").\n";
  if (!m_strKeptPath.empty())
    return strRead + "Its bytes are kept in\n" + m_strKeptPath + "\nBrisendal starts with the default profile.";
  // Here the reason is already in m_strLoadError, so it is not repeated as the keep error.
  if (m_bKeepFailed && m_nLoadOutcome == ELoadOutcome::NoFile)
    return strRead + "It is not written over: Brisendal starts with the default profile and saves nothing.";
  if (m_bKeepFailed)
    return strRead + "Its bytes could not be kept elsewhere (" + m_strKeepError +
           "), so it is not written over: Brisendal starts with the default profile and saves "
           "nothing.";
  return std::string();
}

// --- writing ---

void CFTPProfile::StoreSettings(CFTPArchiveWriter& ar) const {
  // Mirrors LoadSettings field by field; a difference in order or width would shift everything
  // after it.
  ar.WriteDWord(m_nContentStyle);
  ar.WriteWord(m_nSortOrder);
  ar.WriteWord(m_nTransferMode);
  ar.WriteStringList(m_arrGotoHistory);
  ar.WriteString(m_strEmail);
  ar.WriteBool(m_bLogCommand);
  ar.WriteBool(m_bLogResponse);
  ar.WriteBool(m_bLogHostAddress);
  ar.WriteBool(m_bAutoExplore);
  ar.WriteStringList(m_arrTextExtensions);
  ar.WriteString(m_strProxyAddress);
  ar.WriteDWord(m_nProxyPort);
  ar.WriteString(m_strProxyUserID);
  ar.WriteObscuredString(m_strProxyPassword);
  ar.WriteWord(m_nFirewallType);
  ar.WriteBool(m_bEnableFirewall);
  ar.WriteBool(m_bConfirmDelete);
  ar.WriteBool(m_bConfirmMove);
  ar.WriteBool(m_bConfirmCopy);
  ar.WriteDWord(m_nReservedA);
  ar.WriteBool(m_bConfirmDisconnect);
  ar.WriteBool(m_bConfirmStop);
  ar.WriteDWord(m_nReservedB);
}

// Writes the layout without asking for the version, which fits because both LoadFromBuffer and
// SetDefaults set m_strHeader to the current header.
std::vector<char> CFTPProfile::StoreToBuffer() const {
  CFTPArchiveWriter ar;
  ar.WriteString(m_strHeader);
  StoreSettings(ar);
  CFTPSiteFolder::Store(ar);
  m_layout.Store(ar);
  // Data() returns a reference to a member, so without the move the whole buffer would be copied.
  return std::move(ar.Data());
}

bool CFTPProfile::WriteFile(const std::string& strPath, bool bConfigFolder) {
  m_strSaveError.clear();
  try {
    // The whole profile is assembled before the disk is touched, so a string too long to store or
    // a lack of memory here leaves the old file as it is.
    const std::vector<char> data = StoreToBuffer();
    if (bConfigFolder) {
      // The folder is the path up to its last '/'. It is created only for the default location in
      // the config folder; a path given explicitly must already have its folder.
      const auto n = strPath.rfind('/');
      if (!profilestore::MakeFolders(strPath.substr(0, n), m_strSaveError)) return false;
    }
    return profilestore::WriteFileReplacing(strPath, data, m_strSaveError);
  } catch (const CFTPArchiveException& e) {
    m_strSaveError = e.what();
  } catch (const std::bad_alloc&) {
    m_strSaveError = "not enough memory to assemble the profile";
  }
  return false;
}

namespace {
// Pairs begin and end through its lifetime, so the wait cursor also ends when the scope is left
// early or by an exception.
class CWaitCursor {
 public:
  CWaitCursor() { plat::Ui().BeginWaitCursor(); }
  ~CWaitCursor() { plat::Ui().EndWaitCursor(); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
}  // namespace

// Makes one attempt. SAVE_RETRY means that the user asked for another, and the caller has to call
// again. SAVE_NOT_DONE covers both a refusal and a cancelled retry.
int CFTPProfile::Save() {
  if (!m_bLoaded) return SAVE_NOT_DONE;

  std::string strPath;
  bool bConfigFolder = false;
  if (!m_strProfilePath.empty()) {
    strPath = m_strProfilePath;
  } else {
    const auto loc = profilestore::DefaultPath();
    strPath = loc.m_strPath;
    bConfigFolder = loc.m_bConfigFolder;
  }
  if (strPath.empty()) return SAVE_NOT_DONE;
  // The file that could not be read may be all there is of its sites.
  if (strPath == m_strUnreadPath && !KeepUnreadFile()) {
    // Returns without a message box, so the reason is found in m_strSaveError alone.
    m_strSaveError = "the profile that could not be read is not written over: " + m_strKeepError;
    return SAVE_NOT_DONE;
  }

  bool bWritten;
  {
    // The inner scope ends the wait cursor before the message box opens.
    CWaitCursor wait;
    bWritten = WriteFile(strPath, bConfigFolder);
  }
  if (bWritten) return SAVE_DONE;
  const int nAnswer = plat::MessageBox("Failed to save profile\n" + strPath, plat::MB_RETRYCANCEL);
  return nAnswer == plat::IDRETRY ? SAVE_RETRY : SAVE_NOT_DONE;
}

// --- defaults ---

void CFTPProfile::SetDefaults() {
  m_bNewProfile = true;
  // The tree must be empty first: a label still in use would make BuildDefaultSites drop the
  // default folder of that name.
  RemoveAll();
  BuildDefaultSites();
  m_strHeader = kCurrentHeader;
  SetSettingDefaults();
  m_nReservedA = 0;
  m_nReservedB = 1;
  m_bLoaded = true;
}

void CFTPProfile::BuildDefaultSites() { BuildDefaultSites(res::DefaultSiteString); }

// Reads strings with consecutive ids until fnString returns null. Text without a slash opens a
// folder, "/" alone closes the innermost one, and anything else is a site. "Mirrors", "A/b", "/"
// gives a folder Mirrors with one site A on host b. A "/" with no folder open, or a fifth nested
// folder, also ends the reading.
void CFTPProfile::BuildDefaultSites(const std::function<const char*(unsigned)>& fnString) {
  constexpr size_t kMaxDepth = 4;
  std::vector<CFTPSiteFolder*> arrOpen;  // the open folders, innermost last
  // A folder whose label is taken is dropped with all it holds; it stays
  // open (outside the tree) until its closing "/".
  std::vector<std::unique_ptr<CFTPSiteFolder>> arrDropped;

  for (unsigned nId = res::kDefaultSitesFirstId;; ++nId) {
    const char* psz = fnString(nId);
    if (!psz) break;
    const std::string str(psz);
    CFTPSiteFolder* pCurrent = arrOpen.empty() ? this : arrOpen.back();

    if (str == "/") {
      if (arrOpen.empty()) break;
      arrOpen.pop_back();
      continue;
    }
    const auto nFirst = str.find('/');
    if (nFirst == std::string::npos) {
      if (arrOpen.size() >= kMaxDepth) break;
      auto pFolder = std::make_unique<CFTPSiteFolder>(str, std::string());
      // The raw pointer is taken before ownership moves on. arrOpen only borrows; the folder
      // belongs to its parent or to arrDropped, which keeps a dropped one alive while sites are
      // still added to it.
      arrOpen.push_back(pFolder.get());
      if (pCurrent->IsLabelUsed(str))
        arrDropped.push_back(std::move(pFolder));
      else
        pCurrent->AddFolder(std::move(pFolder));
      continue;
    }
    // The first slash ends the label and the last one starts the comment, so the host part may
    // contain slashes itself: "A/b/c/d" gives label A, host "b/c" and comment "d". With a single
    // slash there is no comment.
    const auto nLast = str.rfind('/');
    const std::string strLabel = str.substr(0, nFirst);
    std::string strHost, strComments;
    if (nLast == nFirst) {
      strHost = str.substr(nFirst + 1);
    } else {
      strHost = str.substr(nFirst + 1, nLast - nFirst - 1);
      strComments = str.substr(nLast + 1);
    }
    pCurrent->AddSite(std::make_unique<CFTPSite>(strLabel, strHost, false, std::string(), 21,
                                                 strComments));
  }
}

// --- Go To history ---

void CFTPProfile::AddGotoHistory(const std::string& strText) {
  // Goes backwards so that an erase does not shift entries still to be visited. Duplicates go
  // before the size check, so entering a known text again in a full list does not push out the
  // oldest one.
  for (size_t i = m_arrGotoHistory.size(); i-- > 0;)
    if (m_arrGotoHistory[i] == strText) m_arrGotoHistory.erase(m_arrGotoHistory.begin() + i);
  if (m_arrGotoHistory.size() >= kMaxGotoHistory) m_arrGotoHistory.erase(m_arrGotoHistory.begin());
  m_arrGotoHistory.push_back(strText);
}

std::vector<std::string> CFTPProfile::GetGotoHistoryNewestFirst() const {
  // The list is stored oldest first, as the file holds it; the copy is reversed for display.
  return std::vector<std::string>(m_arrGotoHistory.rbegin(), m_arrGotoHistory.rend());
}
