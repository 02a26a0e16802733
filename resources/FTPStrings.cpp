// Default site tree of a new profile: public anonymous FTP servers of
// software archives and of software and hardware makers.
#include "resources/FTPStrings.h"

#include <array>

namespace res {

namespace {

// A string's id is 500 plus its position: "Company Sites" is the seventh string, so 506, and a
// string inserted before it moves it to 507. Folders nest, and a folder label needs its own "/"
// later on: the two at the end close "Hardware Company", then "Company Sites".
constexpr std::array kDefaultSites{
    "Software Archives",
    "Debian/ftp.debian.org/The Debian archive: releases, packages and CD images",
    "GNU Project/ftp.gnu.org/Source releases of the GNU Project",
    "FUNET/ftp.funet.fi",
    "FreeBSD/ftp.freebsd.org",
    "/",
    "Company Sites",
    "Software Company",
    "Mozilla/ftp.mozilla.org",
    "Apache/ftp.apache.org",
    "Red Hat/ftp.redhat.com",
    "SUSE/ftp.suse.com",
    "Oracle/ftp.oracle.com",
    "Adobe/ftp.adobe.com",
    "Novell/ftp.novell.com",
    "/",
    "Hardware Company",
    "Intel/ftp.intel.com",
    "HP/ftp.hp.com",
    "Dell/ftp.dell.com",
    "IBM/ftp.software.ibm.com",
    "Cisco/ftp.cisco.com",
    "AMD/ftp.amd.com",
    "NVIDIA/download.nvidia.com",
    "Supermicro/ftp.supermicro.com",
    "Realtek/ftp.realtek.com",
    "Seagate/ftp.seagate.com",
    "Western Digital/ftp.wdc.com",
    "Epson/ftp.epson.com",
    "Toshiba/ftp.toshiba.com",
    "Asus/ftp.asus.com",
    "Logitech/ftp.logitech.com",
    "Creative/ftp.creative.com",
    "Adaptec/ftp.adaptec.com",
    "/",
    "/",
};

}  // namespace

const char* DefaultSiteString(unsigned nId) {
  // The first test keeps the unsigned subtraction from wrapping for ids below 500. The second
  // gives null for the id just past the last string, which ends the reader's walk.
  if (nId < kDefaultSitesFirstId || nId - kDefaultSitesFirstId >= kDefaultSites.size())
    return nullptr;
  return kDefaultSites[nId - kDefaultSitesFirstId];
}

}  // namespace res
