// Bringing a node's view items up to date with a new listing.
//
// A remote folder (or a site) has folders, which are tree nodes owned by the
// tree, and files, which are child items of its own view item. A finished
// listing is merged into both: a folder node or file item whose name the
// listing still holds (exactly, byte for byte) is kept and takes the listed
// size and time; one whose name is gone is removed; a listed name without
// a node or item is added. Names are matched through a hash table of the
// listing, so a merge costs time in proportion to the entries, not to their
// product. A name held twice pairs up one to one (the first node with the
// first entry of that name), so repeated merges never multiply nodes.
//
// The model does the files itself and tells the tree pane what to do with
// its nodes, since nodes live in the tree control:
//
//   std::vector<CFTPVI*> nodes = <items of the node's child nodes, in order>;
//   CFTPListingMerge m = MergeListing(*pNodeItem, nodes, *pContent);
//   delete the child nodes at m.m_nodesToDelete (positions in `nodes`);
//   insert one node per m.m_newFolders item (it owns the item), give each
//   its place-holder; sort the children; pNodeItem->SetExplored(true).
//
// A listing entry whose name is empty, "." or "..", or holds a "/" gets no
// node or item: no path could name it, and "/" is the place-holder's name.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shared/FTPFile.h"
#include "explorer/FTPVI.h"
#include "localfs/LFSSystem.h"

struct CFTPListingMerge {
  // Positions (ascending) in the child-node list passed in of the nodes to
  // delete; the place-holder is among them when there was one.
  std::vector<size_t> m_nodesToDelete;
  // Items for the nodes to insert, in listing order.
  std::vector<std::unique_ptr<CFTPVI>> m_newFolders;
  size_t m_nFoldersKept = 0;
  size_t m_nFilesKept = 0;
  size_t m_nFilesAdded = 0;
  size_t m_nFilesRemoved = 0;
};

// Whether a listed name can be a node or an item (see above).
bool IsListableName(std::string_view strName);

// The child that gives an unread node its expand button: a RemoteFolder
// named "/", made now, size 0.
std::unique_ptr<CFTPVI> MakePlaceholderItem();

// The view items of one listing entry.
std::unique_ptr<CFTPVI> MakeRemoteFolderItem(const CFTPFile& entry);
std::unique_ptr<CFTPVI> MakeRemoteFileItem(const CFTPFile& entry);

// The merge of a new listing (an explore's result). childNodes are the items
// of the node's child nodes; their size, time and link target are updated in
// place. The node's file items are merged in place.
CFTPListingMerge MergeListing(CFTPVI& nodeItem, const std::vector<CFTPVI*>& childNodes,
                              const CFTPFolderContent& content);

// The first listing of a site (a connect's result): every file item is
// replaced by the listing's files; every child node is to be deleted (the
// caller passes none and deletes them all) and every folder gets a new node.
CFTPListingMerge FillFromListing(CFTPVI& nodeItem, const CFTPFolderContent& content);

// The subfolders of a local folder or drive read again: a child node whose
// name no folder entry has is deleted (the place-holder among them), a
// folder entry without a node gets a new LocalFolder item (name, time, size
// 0). File entries are ignored.
CFTPListingMerge MergeLocalFolders(const std::vector<CFTPVI*>& childNodes,
                                   const std::vector<lfs::CLocalEntry>& entries);
