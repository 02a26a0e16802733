// The host label of each site of the run, by its handle: the host that the
// site's control connection last reached. A session notes it as it
// connects; it stays after the connection has closed and after the site
// has ended, since a failure text may still name an item of that site (the
// other side of a copy between two sites, say). Handles are never given
// twice in a run, so a label never passes to another site. Any thread.
#pragma once
#include <string>

#include "app/shared/FTPSiteHandle.h"

// An empty label changes nothing (a closed connection keeps the last one).
void NoteSiteLabel(CFTPSiteHandle hSite, const std::string& strLabel);
// "" for a site that never noted one, and for the empty handle.
std::string SiteLabelOf(CFTPSiteHandle hSite);
