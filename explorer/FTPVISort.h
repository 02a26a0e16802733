// Orders of view items: the sibling order of tree nodes, the sort of the
// content list by name, modification time or size with the reverse flag,
// and the paths made of item names.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/FTPVI.h"

namespace explorer {

// The sort word of the profile: the low two bits are the key, bit 15 asks
// for descending order.
constexpr uint16_t SORT_BY_NAME = 0;
constexpr uint16_t SORT_BY_TIME = 1;
constexpr uint16_t SORT_BY_SIZE = 2;
constexpr uint16_t SORT_KEY_MASK = 0x0003;
constexpr uint16_t SORT_DESCENDING = 0x8000;

// Tree siblings: drives by drive index, otherwise the lower kind first,
// equal kinds by display name ignoring case. <0, 0, >0.
int CompareSiblings(const CFTPVI& a, const CFTPVI& b);
void SortSiblings(std::vector<CFTPVI*>& items);

// Content rows: drives by drive index; otherwise by kind (folders before
// files); equal kinds by the key (name ignoring case, time, size). The sort
// word's bit 15 reverses everything, the kind groups included. <0, 0, >0.
int CompareContentItems(const CFTPVI& a, const CFTPVI& b, uint16_t nSortOrder);
// Stable: rows that compare equal keep their order.
void SortContentItems(std::vector<CFTPVI*>& items, uint16_t nSortOrder);

// The sort word after a sort command or a click on column nKey: the same
// key reverses the order, another key sorts by it ascending.
uint16_t NextSortOrder(uint16_t nSortOrder, uint16_t nKey);

// A node's segment in item paths: nothing for the top node, the letter and
// colon for a drive, else the name without a trailing "/" (so the
// place-holder's segment is empty).
std::string ItemPathSegment(const CFTPVI& item);

// Whether a path segment (typed in Go To or built from item paths) names
// this child. Below the top node a drive matches by its letter and colon,
// the letter in either case. Other names match exactly, as names on disk and
// on servers compare; a name shown differently from its bytes also matches
// its display form, so a typed path reaches it.
bool MatchesPathSegment(const CFTPVI& item, std::string_view strSegment);

// The remote path of a node below a site: its item path without the site's
// item path and the "/" after it; empty for the site itself. False when the
// node's path does not lie below the site's.
bool RemotePathBelowSite(std::string_view strNodePath, std::string_view strSitePath, std::string& strRemote);

}  // namespace explorer
