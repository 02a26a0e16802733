// The rules of the folder tree's commands that need no window: which
// command is enabled on a node, the checks a new node name goes through
// before it is applied, and the basket of items a delete walks (which
// group they form and the text that names them in the confirmation).
//
// The tree (explorer/ui/FTPTreeCommands.cpp) fills the facts of a node
// from its view item and its place in the tree and carries out what these
// rules allow.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "explorer/FTPPathsByKind.h"

namespace explorer {

// Ids of the tree's context menu; each stands for a command of the main
// menu (ContextToMainCommand) carried out on the context node.
namespace treemenu {
constexpr int ID_CONNECT_EXPLORE = 32854;
constexpr int ID_DISCONNECT = 32867;
constexpr int ID_NEW_SITE_FOLDER = 32863;
constexpr int ID_NEW_SITE = 32864;
constexpr int ID_NEW_FILE_FOLDER = 32865;
constexpr int ID_CUT = 32855;
constexpr int ID_COPY = 32856;
constexpr int ID_PASTE = 32858;
constexpr int ID_DELETE = 32860;
constexpr int ID_RENAME = 32861;
constexpr int ID_PROPERTIES = 32862;
}  // namespace treemenu

// The main menu's command of a context menu id; 0 for an id of no entry.
int ContextToMainCommand(int nContextID);

// What the enabling rules look at.
struct CTreeCommandFacts {
  bool bIdle = false;          // no operation runs (operation code 0)
  bool bInitialized = false;   // the tree has built its top node
  bool bHasNode = false;       // the command has a node to act on
  bool bSelected = false;      // that node is the selected node
  uint16_t nKind = 0;          // its view item's kind
  bool bLocalContainer = false;
  bool bExplored = false;
  bool bConnected = false;     // a site with a session that is logged in
  bool bEditClipboardFilled = false;
};

// The enabling table of the tree's commands, by main menu id (the New,
// Delete, Rename, Properties, Connect/Explore, Disconnect, Cut, Copy and
// Paste commands); false for any other id.
bool IsTreeCommandEnabled(int nMainID, const CTreeCommandFacts& facts);

// The messages of the tree's commands.
inline constexpr const char* kNoName = "You must type a name!";
inline constexpr const char* kNameTaken = "An item named \"%s\" already exists in the same folder!";
inline constexpr const char* kLocalRenameFailed = "Failed to rename local folder\n%s\nto\n%s";
inline constexpr const char* kTargetFolderMissing = "Failed to find target FTP site folder!";
inline constexpr const char* kSiteFolderTaken =
    "Failed to add new FTP Site Folder \"%s\" to\n%s\n\nAn item with the same label already exists!";
inline constexpr const char* kSiteTaken =
    "Failed to add new FTP site \"%s\" to\n%s\n\nAn item with the same label already exists!";
inline constexpr const char* kTargetDisconnected = "Target is disconnected!\nPlease connect target first.";
inline constexpr const char* kDeletingFolderMissing = "Failed to find deleting FTP Site Folder!";
inline constexpr const char* kDeletingSiteMissing = "Failed to find deleting FTP Site!";
inline constexpr const char* kPropertiesText = "Properties";

// The text with its "%s" fields filled one after the other.
std::string FormatMessage(const char* pszFormat, const std::vector<std::string>& arrValues);

// The first steps of checking a name typed over a node's name: empty,
// unchanged, taken in the parent, refused by the kind's name rule. The
// message is set for Empty, Taken and BadName (for BadName it is the name
// rule's own; empty for a kind without a rule).
enum class ERenameCheck { Empty, Unchanged, Taken, BadName, Proceed };
ERenameCheck CheckNewName(uint16_t nKind, const std::string& strOld, const std::string& strNew, bool bFreeInParent,
                          std::string* pMessage);

// The items a delete walks, as item paths by kind (files before folders in
// each group, as the delete hands them on).
class CFTPDeleteBasket : private CFTPPathsByKind {
 public:
  using CFTPPathsByKind::EGroup;

  // Only the kinds that can be deleted are taken (true when taken).
  bool Add(uint16_t nKind, const std::string& strPath);
  void Clear();
  bool IsEmpty() const;
  EGroup GetGroup() const;
  // "Unknown Item" (false) without items; the path of a single item; else
  // "%d items in %s" of the count and the first item's folder (the
  // program's name when it has none).
  bool Describe(std::string& strText) const;

  const std::vector<std::string>& LocalFiles() const { return m_arrLocalFiles; }
  const std::vector<std::string>& LocalFolders() const { return m_arrLocalFolders; }
  const std::vector<std::string>& RemoteFiles() const { return m_arrRemoteFiles; }
  const std::vector<std::string>& RemoteFolders() const { return m_arrRemoteFolders; }
  const std::vector<std::string>& SiteFolders() const { return m_arrSiteFolders; }
  const std::vector<std::string>& Sites() const { return m_arrSites; }
};

// The last segment of an item path and the path before it.
std::string LastSegment(const std::string& strPath);
std::string ParentOfPath(const std::string& strPath);
// The first segment of a path (up to its first "/"); strRest keeps what
// follows that "/" (empty after the last segment).
std::string TakeFirstSegment(std::string& strRest);
// strParent joined with "/" and strName (the name alone for an empty parent).
std::string JoinPath(const std::string& strParent, const std::string& strName);

}  // namespace explorer
