// View items: flags, children, column texts, images, name rules.
#include "explorer/FTPVI.h"

#include <cinttypes>
#include <cstdio>

#include "app/shared/FTPHelpers.h"
#include "explorer/FTPVINames.h"
#include "platform/Window.h"

// The name goes through SetName in the body, not the initializer list, so that the display form is
// worked out too; m_pOwner is still null then, so no index is touched.
CFTPVI::CFTPVI(uint16_t nKind, const std::string& strName, plat::CTime timeModified, uint64_t nSize)
    : m_nKind(nKind), m_nSize(nSize), m_timeModified(timeModified) {
  SetName(strName);
}

// Defined here, where CFTPVIArray is a complete type, which destroying m_pChildren needs.
CFTPVI::~CFTPVI() = default;

// Keeps three things in step: the owner's index, the name, and the display form, which is stored
// only when it differs from the name.
void CFTPVI::SetName(const std::string& strName) {
  // The owner's index views this item's name: it must not outlive the change.
  if (m_pOwner) m_pOwner->DropIndex();
  m_strName = strName;
  if (explorer::IsShownAsIs(m_strName)) {
    // A form left from an earlier name has to go, or GetDisplayName would prefer it to the new
    // name.
    if (m_pRare) m_pRare->strShown.clear();
    DropRareIfEmpty();
  } else {
    Rare().strShown = explorer::MakeDisplayName(m_strName);
  }
}

// An empty target allocates nothing: it clears the one held, if any, and gives CRare back once the
// display form is empty as well.
void CFTPVI::SetLinkTarget(const std::string& strTarget) {
  if (!strTarget.empty()) {
    Rare().strLinkTarget = strTarget;
  } else if (m_pRare) {
    m_pRare->strLinkTarget.clear();
    DropRareIfEmpty();
  }
}

// For writing only, since it allocates on first use; callers that empty a field follow up with
// DropRareIfEmpty.
CFTPVI::CRare& CFTPVI::Rare() {
  if (!m_pRare) m_pRare = std::make_unique<CRare>();
  return *m_pRare;
}

void CFTPVI::DropRareIfEmpty() {
  if (m_pRare && m_pRare->strShown.empty() && m_pRare->strLinkTarget.empty()) m_pRare.reset();
}

// Lets GetLinkTarget return a reference for an item without CRare; the static string lives on
// after the call.
const std::string& CFTPVI::NoText() {
  static const std::string s_strEmpty;
  return s_strEmpty;
}

// The item stays in the array that holds it: m_pOwner is not copied, and SetName makes that array
// drop its index.
void CFTPVI::CopyFrom(const CFTPVI& source) {
  if (&source == this) return;
  m_nKind = source.m_nKind;
  m_nOverlay = source.m_nOverlay;
  m_nFlags = source.m_nFlags;
  SetName(source.m_strName);
  m_nSize = source.m_nSize;
  m_bSizeInBytes = source.m_bSizeInBytes;
  m_timeModified = source.m_timeModified;
  SetLinkTarget(source.GetLinkTarget());
  // Built aside first: the source may be one of our own children.
  std::unique_ptr<CFTPVIArray> pChildren;
  if (source.m_pChildren) {
    pChildren = std::make_unique<CFTPVIArray>();
    pChildren->Reserve(source.m_pChildren->GetSize());
    for (const auto& pChild : *source.m_pChildren) {
      // The kind and empty name are only a start; the recursive CopyFrom sets every field and
      // copies the child's own children in turn.
      auto pCopy = std::make_unique<CFTPVI>(pChild->m_nKind, std::string(), 0, 0);
      pCopy->CopyFrom(*pChild);
      pChildren->Add(std::move(pCopy));
    }
  }
  // The old children are destroyed here, and the source with them if it was one of them, so
  // nothing may read the source after this line.
  m_pChildren = std::move(pChildren);
}

std::unique_ptr<CFTPVI> CFTPVI::Clone() const {
  auto pCopy = std::make_unique<CFTPVI>(m_nKind, std::string(), 0, 0);
  pCopy->CopyFrom(*this);
  return pCopy;
}

// Explored implies the other two flags. From all three set (7), clearing explored leaves 6,
// clearing subfolders listed leaves 4 and clearing connected leaves 2.
void CFTPVI::SetExplored(bool bSet) {
  if (bSet)
    m_nFlags |= FLAG_EXPLORED | FLAG_SUBFOLDERS_LISTED | FLAG_CONNECTED;
  else
    m_nFlags &= static_cast<uint16_t>(~FLAG_EXPLORED);
}

void CFTPVI::SetSubfoldersListed(bool bSet) {
  if (bSet)
    m_nFlags |= FLAG_SUBFOLDERS_LISTED;
  else
    m_nFlags &= static_cast<uint16_t>(~(FLAG_SUBFOLDERS_LISTED | FLAG_EXPLORED));
}

void CFTPVI::SetConnected(bool bSet) {
  if (bSet)
    m_nFlags |= FLAG_CONNECTED;
  else
    m_nFlags &= static_cast<uint16_t>(~(FLAG_CONNECTED | FLAG_EXPLORED));
}

CFTPVIArray& CFTPVI::GetOrCreateChildren() {
  if (!m_pChildren) m_pChildren = std::make_unique<CFTPVIArray>();
  return *m_pChildren;
}

// Takes ownership in every case. A null item is refused before the child array is created, so a
// refusal leaves the item as it was.
CFTPVI::AddResult CFTPVI::AddChild(std::unique_ptr<CFTPVI> pItem, bool bReplace) {
  if (!pItem) return AddResult::Refused;
  CFTPVIArray& children = GetOrCreateChildren();
  if (bReplace) {
    // The old child stays in place with its address, flags and children, so pointers to it remain
    // good; only size, size unit and time are taken over. Without bReplace a second child of the
    // same name is appended, and Find keeps giving the first.
    if (CFTPVI* pOld = children.Find(pItem->GetName())) {
      pOld->SetSize(pItem->GetSize());
      pOld->SetSizeInBytes(pItem->IsSizeInBytes());
      pOld->SetModified(pItem->GetModified());
      return AddResult::Replaced;
    }
  }
  children.Add(std::move(pItem));
  return AddResult::Appended;
}

bool CFTPVI::RemoveChild(std::string_view strName) {
  if (!m_pChildren) return false;
  const CFTPVI* pItem = m_pChildren->Find(strName);
  if (!pItem) return false;
  // IndexOf walks the array, so each removal is linear in the number of children; RemoveIf takes
  // out many in one pass.
  m_pChildren->RemoveAt(m_pChildren->IndexOf(pItem));
  return true;
}

void CFTPVI::RemoveAllChildren() { m_pChildren.reset(); }

CFTPVI* CFTPVI::FindChildItem(std::string_view strName) const {
  return m_pChildren ? m_pChildren->Find(strName) : nullptr;
}

bool CFTPVI::FindChild(std::string_view strName, uint64_t& nSize, plat::CTime& timeModified) const {
  const CFTPVI* pItem = FindChildItem(strName);
  if (!pItem) return false;
  nSize = pItem->GetSize();
  timeModified = pItem->GetModified();
  return true;
}

// The order of the tests matters: kinds without a size come first, then a drive that is not ready,
// then the SIZE_UNKNOWN mark, which would otherwise be printed as a huge number.
std::string CFTPVI::GetSizeText() const {
  if (m_nKind == SiteFolder || m_nKind == Site || m_nKind == LocalFolder) return "N/A";
  if (!IsReady()) return "Not Ready";
  if (IsSizeUnknown()) return "Need Refresh";
  return FormatGrouped(m_nSize);
}

std::string CFTPVI::GetModifiedText() const {
  if (IsLocalDrive()) return "N/A";
  if (IsSizeUnknown()) return "Need Refresh";
  return plat::FormatTimeLocale(m_timeModified);
}

// From Root to NetworkDrive the image is the kind less one, for example FixedDrive 5 gives 4. A
// remote folder has four closed pictures, 17, 19, 21 and 23, by explored state and link; each
// number after them is left for the open one that GetSelectedImage picks.
int CFTPVI::GetImage() const {
  switch (m_nKind) {
    case Root: return 0;
    case RamDrive: return 1;
    case UnknownDrive: return 2;
    case FloppyDrive: return 3;
    case FixedDrive: return 4;
    case CdromDrive: return 5;
    case RemovableDrive: return 6;
    case NetworkDrive: return 7;
    case SiteFolder: return 14;
    case Site: return IsExplored() ? 15 : 16;
    case LocalFolder: return 9;
    case LocalFile: return 11;
    case RemoteFolder:
      if (GetLinkTarget().empty()) return IsExplored() ? 17 : 19;
      return IsExplored() ? 21 : 23;
    case RemoteFile: return 25;
    default: return IMAGE_NONE;
  }
}

int CFTPVI::GetSelectedImage() const {
  const int nImage = GetImage();
  // Only folders open when selected: their open picture follows the closed one.
  if (m_nKind == LocalFolder || m_nKind == RemoteFolder) return nImage + 1;
  return nImage;
}

int CFTPVI::GetOverlayImage() const {
  switch (m_nOverlay) {
    case OVERLAY_CONNECTING: return IMAGE_OVERLAY_CONNECTING;
    case OVERLAY_EXPLORING: return IMAGE_OVERLAY_EXPLORING;
    default: return IMAGE_NONE;
  }
}

// The one list behind CanRename, CanDelete and CanCutCopy: the top node and the drives are left
// out of all three.
bool CFTPVI::IsEditableKind(uint16_t nKind) {
  switch (nKind) {
    case SiteFolder:
    case Site:
    case LocalFolder:
    case LocalFile:
    case RemoteFolder:
    case RemoteFile:
      return true;
    default:
      return false;
  }
}

std::string CFTPVI::FormatGrouped(uint64_t n) { return GroupThousands(n); }

// 1572864 gives "1.50 MB". The largest 64-bit value has 14 digits before the point, so the buffer
// holds any result.
std::string CFTPVI::FormatMegabytes(uint64_t n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(n) / 1048576.0);
  return buf;
}

// --- CFTPVIArray ---

CFTPVIArray::~CFTPVIArray() { DropIndex(); }

// The owner is set so that a later SetName can reach the index. The item is indexed only if an
// index exists; otherwise the first Find that needs one takes it in.
bool CFTPVIArray::Add(std::unique_ptr<CFTPVI> pItem) {
  if (!pItem) return false;
  pItem->m_pOwner = this;
  m_items.push_back(std::move(pItem));
  if (m_bIndexed) Indexed(m_items.back().get());
  return true;
}

void CFTPVIArray::RemoveAt(size_t i) {
  if (i >= m_items.size()) return;
  CFTPVI* pItem = m_items[i].get();
  if (m_bIndexed) {
    // Without duplicates the name leaves the index with its item; otherwise
    // the next item of that name would have to take its place: rebuild.
    if (m_bDuplicates)
      DropIndex();
    else
      m_index.erase(std::string_view(pItem->m_strName));
  }
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
}

// The index goes first, as its keys view the names of the items about to be destroyed.
void CFTPVIArray::RemoveAll() {
  DropIndex();
  m_items.clear();
}

// Up to 8 items are compared one by one without building an index; from 9 on the index is used.
// Both ways give the first item of a name that is held twice.
CFTPVI* CFTPVIArray::Find(std::string_view strName) const {
  if (m_items.size() <= 8) {
    for (const auto& pItem : m_items)
      if (pItem->m_strName == strName) return pItem.get();
    return nullptr;
  }
  if (!m_bIndexed) BuildIndex();
  const auto it = m_index.find(strName);
  return it == m_index.end() ? nullptr : it->second;
}

size_t CFTPVIArray::IndexOf(const CFTPVI* pItem) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == pItem) return i;
  return SIZE_MAX;
}

// emplace leaves an existing entry alone, so the first item of a name stays the one found; a
// refused insert is what marks the array as holding duplicates.
void CFTPVIArray::Indexed(CFTPVI* pItem) const {
  if (!m_index.emplace(std::string_view(pItem->m_strName), pItem).second) m_bDuplicates = true;
}

void CFTPVIArray::BuildIndex() const {
  m_index.clear();
  m_bDuplicates = false;
  m_index.reserve(m_items.size());
  for (const auto& pItem : m_items) Indexed(pItem.get());
  m_bIndexed = true;
}

// Clears the duplicates mark too; BuildIndex works it out afresh.
void CFTPVIArray::DropIndex() const {
  if (!m_bIndexed) return;
  m_index.clear();
  m_bIndexed = false;
  m_bDuplicates = false;
}

// --- name rules ---

bool CheckLabel(uint16_t nKind, std::string_view strName, std::string* pMessage) {
  const char* pForbidden = nullptr;
  const char* pText = nullptr;
  switch (nKind) {
    case CFTPVI::SiteFolder:
    case CFTPVI::Site:
      pForbidden = "/:";
      pText = "Label of SiteFolder/Site cannot contain\n/  :";
      break;
    case CFTPVI::LocalFolder:
    case CFTPVI::LocalFile:
      pForbidden = "\\/:*?\"<>|";
      pText = "Name of LocalFolder/LocalFile connot contain\n\\ / : * ? \" < > |";
      break;
    case CFTPVI::RemoteFolder:
    case CFTPVI::RemoteFile:
      pForbidden = "/";
      pText = "Name of RemoteFolder/RemoteFile cannot contain\n/";
      break;
    default:
      if (pMessage) pMessage->clear();
      return false;
  }
  if (strName.find_first_of(pForbidden) == std::string_view::npos) return true;
  if (pMessage) *pMessage = pText;
  return false;
}

// A kind without a rule fails silently, since its message is empty and no box is shown.
bool IsValidLabel(uint16_t nKind, const std::string& strName) {
  std::string strMessage;
  if (CheckLabel(nKind, strName, &strMessage)) return true;
  if (!strMessage.empty()) plat::MessageBox(strMessage, plat::MB_OK | plat::MB_ICONWARNING);
  return false;
}
