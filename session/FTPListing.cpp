// PLACEHOLDER until the listing parsers land.
#include "session/FTPRemoteManager.h"
bool CFTPRemoteManager::ParseListing() { return false; }
