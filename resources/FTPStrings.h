// The string table of the default site tree (ids 500 and up, read one after
// the other until an id has no string). Each string is "/" (close the open
// folder), a folder label, or "label/host address[/comments]" (a site).
#pragma once

namespace res {

inline constexpr unsigned kDefaultSitesFirstId = 500;

// The text of string id nId, or null when the table has no such string.
const char* DefaultSiteString(unsigned nId);

}  // namespace res
