// The folder tree's command rules: see FTPTreeRules.h.
#include "explorer/FTPTreeRules.h"

#include "explorer/FTPVI.h"

namespace explorer {

namespace {

// The main menu's ids of the same commands.
constexpr int kConnectExplore = 32822;
constexpr int kDisconnect = 32866;
constexpr int kNewSiteFolder = 32812;
constexpr int kNewSite = 32811;
constexpr int kNewFileFolder = 32810;
constexpr int kCut = 57635;
constexpr int kCopy = 57634;
constexpr int kPaste = 57637;
constexpr int kDelete = 32786;
constexpr int kRename = 32787;
constexpr int kProperties = 32788;

bool CanHoldSites(uint16_t nKind) { return nKind == CFTPVI::Root || nKind == CFTPVI::SiteFolder; }
// A local container is told by its flag rather than its kind, so the caller must set
// bLocalContainer for it.
bool CanHoldFiles(const CTreeCommandFacts& f) {
  return f.bLocalContainer || f.nKind == CFTPVI::Site || f.nKind == CFTPVI::RemoteFolder;
}

}  // namespace

// The result is meant for IsTreeCommandEnabled, which knows only main menu ids; the 0 for an
// unknown id is refused there by its default case.
int ContextToMainCommand(int nContextID) {
  switch (nContextID) {
    case treemenu::ID_CONNECT_EXPLORE: return kConnectExplore;
    case treemenu::ID_DISCONNECT: return kDisconnect;
    case treemenu::ID_NEW_SITE_FOLDER: return kNewSiteFolder;
    case treemenu::ID_NEW_SITE: return kNewSite;
    case treemenu::ID_NEW_FILE_FOLDER: return kNewFileFolder;
    case treemenu::ID_CUT: return kCut;
    case treemenu::ID_COPY: return kCopy;
    case treemenu::ID_PASTE: return kPaste;
    case treemenu::ID_DELETE: return kDelete;
    case treemenu::ID_RENAME: return kRename;
    case treemenu::ID_PROPERTIES: return kProperties;
    default: return 0;
  }
}

bool IsTreeCommandEnabled(int nMainID, const CTreeCommandFacts& f) {
  // Comes before every rule, so even Properties is off while an operation runs or without a node.
  if (!f.bIdle || !f.bHasNode) return false;
  switch (nMainID) {
    // A node that is not selected can always be explored. A selected one qualifies only when it is
    // neither a local container nor already explored.
    case kConnectExplore: return !f.bSelected || (!f.bLocalContainer && !f.bExplored);
    case kDisconnect: return f.bInitialized && f.nKind == CFTPVI::Site && f.bConnected;
    case kNewSiteFolder:
    case kNewSite: return f.bInitialized && CanHoldSites(f.nKind);
    case kNewFileFolder: return f.bInitialized && CanHoldFiles(f);
    case kCut:
    case kCopy:
    case kDelete:
    case kRename: return CFTPVI::IsEditableKind(f.nKind);
    case kPaste: return f.bEditClipboardFilled;
    case kProperties: return true;
    default: return false;
  }
}

std::string FormatMessage(const char* pszFormat, const std::vector<std::string>& arrValues) {
  std::string strOut;
  const std::string strFormat = pszFormat;
  size_t nValue = 0;
  for (size_t i = 0; i < strFormat.size(); ++i) {
    // Once the values run out, a further "%s" is copied as plain text. Inserted values are not
    // scanned again: a name "a%s" put into kNameTaken stays "a%s" in the message.
    if (strFormat.compare(i, 2, "%s") == 0 && nValue < arrValues.size()) {
      strOut += arrValues[nValue++];
      // Skips the "s"; the loop's own step skips the "%".
      ++i;
    } else {
      strOut += strFormat[i];
    }
  }
  return strOut;
}

// The first test that applies decides, so the order matters: an unchanged name gives Unchanged
// even when bFreeInParent is false, and a taken name is reported before its characters are
// checked.
ERenameCheck CheckNewName(uint16_t nKind, const std::string& strOld, const std::string& strNew, bool bFreeInParent,
                          std::string* pMessage) {
  std::string strMessage;
  ERenameCheck result = ERenameCheck::Proceed;
  if (strNew.empty()) {
    result = ERenameCheck::Empty;
    strMessage = kNoName;
  } else if (strNew == strOld) {
    result = ERenameCheck::Unchanged;
  } else if (!bFreeInParent) {
    result = ERenameCheck::Taken;
    strMessage = FormatMessage(kNameTaken, {strNew});
  } else if (!CheckLabel(nKind, strNew, &strMessage)) {
    result = ERenameCheck::BadName;
  }
  // Written on every path, so Unchanged and Proceed leave the caller an empty message instead of
  // an old one. pMessage may be null.
  if (pMessage) *pMessage = strMessage;
  return result;
}

bool CFTPDeleteBasket::Add(uint16_t nKind, const std::string& strPath) { return AddPath(nKind, strPath); }

// Assigning a new basket empties all six lists at once.
void CFTPDeleteBasket::Clear() { *this = CFTPDeleteBasket(); }

bool CFTPDeleteBasket::IsEmpty() const { return GetGroup() == EGroup::Empty; }

CFTPDeleteBasket::EGroup CFTPDeleteBasket::GetGroup() const { return GetPathGroup(); }

bool CFTPDeleteBasket::Describe(std::string& strText) const { return DescribePaths(strText); }

// With ParentOfPath this splits at the last slash: "a/b/c" gives "c" and "a/b", which JoinPath
// puts together again. A path without a slash is all last segment, with an empty parent.
std::string LastSegment(const std::string& strPath) {
  const size_t nSlash = strPath.rfind('/');
  return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string ParentOfPath(const std::string& strPath) {
  const size_t nSlash = strPath.rfind('/');
  return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash);
}

std::string TakeFirstSegment(std::string& strRest) {
  const size_t nSlash = strRest.find('/');
  std::string strSegment = strRest.substr(0, nSlash);
  strRest = nSlash == std::string::npos ? std::string() : strRest.substr(nSlash + 1);
  return strSegment;
}

std::string JoinPath(const std::string& strParent, const std::string& strName) {
  return strParent.empty() ? strName : strParent + "/" + strName;
}

}  // namespace explorer
