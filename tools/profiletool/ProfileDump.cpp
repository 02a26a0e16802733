/*
 * Turns a loaded profile into indented text on a stream. DumpProfile wraps the stream in one
 * CDumper and calls its section methods in output order; each of them ends in Line, which does the
 * indenting and the line break. Stored texts pass through QuoteText and stored passwords through
 * Masked before they reach the stream. The dumper keeps no state but the stream reference, so
 * depth travels as an argument, and Folder calls itself with a larger one to walk the site tree.
 */
#include "ProfileDump.h"

#include <ctime>
#include <string>

#include "profile/FTPProfile.h"

namespace {

// Counts bytes, not characters: "abc" gives XXX, a two-byte UTF-8 letter gives XX, and an empty
// password leaves nothing after the equals sign.
std::string Masked(const std::string& strPassword) { return std::string(strPassword.size(), 'X'); }

// The raw number comes first, so the exact value survives even when gmtime_r cannot convert it and
// the text stays "?". UTC keeps the dump the same in every time zone: 0 gives "0 (1970-01-01
// 00:00:00 UTC)".
std::string TimeText(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tmUtc{};
  // The format needs 19 characters besides the year, so a four-digit year takes 23 and the longest
  // int year, 11 with its sign, takes 30; with the final null both fit in 32.
  char buf[32] = "?";
  if (gmtime_r(&tt, &tmUtc)) std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tmUtc);
  return std::to_string(t) + " (" + buf + ")";
}

class CDumper {
 public:
  explicit CDumper(std::ostream& out) : m_out(out) {}

  // nIndent must not be negative, because the cast to size_t would make it a huge count.
  void Line(int nIndent, const std::string& str) {
    m_out << std::string(static_cast<size_t>(nIndent) * 2, ' ') << str << '\n';
  }
  void Field(int nIndent, const char* pszName, const std::string& strValue) {
    Line(nIndent, std::string(pszName) + " = " + strValue);
  }
  // Takes integers and bools, which convert to long long, so a bool prints as 0 or 1. Passing a
  // std::string on selects the other overload, so this does not call itself.
  void Field(int nIndent, const char* pszName, long long n) {
    Field(nIndent, pszName, std::to_string(n));
  }
  // The count stands on the name's own line, so an empty list still shows, as "(0)".
  void List(int nIndent, const char* pszName, const std::vector<std::string>& arr) {
    Field(nIndent, pszName, "(" + std::to_string(arr.size()) + ")");
    for (const auto& str : arr) Line(nIndent + 1, QuoteText(str));
  }

  // The fields are written out by hand, so a new profile setting appears in the dump only once it
  // gets a line here.
  void Settings(const CFTPProfile& p) {
    Line(0, "settings:");
    Field(1, "m_nContentStyle", p.m_nContentStyle);
    Field(1, "m_nSortOrder", p.m_nSortOrder);
    Field(1, "m_nTransferMode", p.m_nTransferMode);
    Field(1, "m_strEmail", QuoteText(p.m_strEmail));
    Field(1, "m_bLogCommand", p.m_bLogCommand);
    Field(1, "m_bLogResponse", p.m_bLogResponse);
    Field(1, "m_bLogHostAddress", p.m_bLogHostAddress);
    Field(1, "m_bAutoExplore", p.m_bAutoExplore);
    List(1, "m_arrTextExtensions", p.m_arrTextExtensions);
    Field(1, "m_strProxyAddress", QuoteText(p.m_strProxyAddress));
    Field(1, "m_nProxyPort", p.m_nProxyPort);
    Field(1, "m_strProxyUserID", QuoteText(p.m_strProxyUserID));
    Field(1, "m_strProxyPassword", Masked(p.m_strProxyPassword));
    Field(1, "m_nFirewallType", p.m_nFirewallType);
    Field(1, "m_bEnableFirewall", p.m_bEnableFirewall);
    Field(1, "m_bConfirmDelete", p.m_bConfirmDelete);
    Field(1, "m_bConfirmMove", p.m_bConfirmMove);
    Field(1, "m_bConfirmCopy", p.m_bConfirmCopy);
    Field(1, "m_nReservedA", p.m_nReservedA);
    Field(1, "m_bConfirmDisconnect", p.m_bConfirmDisconnect);
    Field(1, "m_bConfirmStop", p.m_bConfirmStop);
    Field(1, "m_nReservedB", p.m_nReservedB);
  }

  void Site(int nIndent, const CFTPSite& s) {
    Line(nIndent, "site " + QuoteText(s.m_strLabel));
    const int n = nIndent + 1;
    Field(n, "m_strHostAddress", QuoteText(s.m_strHostAddress));
    Field(n, "m_strUserID", QuoteText(s.m_strUserID));
    Field(n, "m_strPassword", Masked(s.m_strPassword));
    Field(n, "m_bAnonymous", s.m_bAnonymous);
    Field(n, "m_timeCreated", TimeText(s.m_timeCreated));
    Field(n, "m_nPort", s.m_nPort);
    Field(n, "m_strLoginFolder", QuoteText(s.m_strLoginFolder));
    Field(n, "m_strComments", QuoteText(s.m_strComments));
    Field(n, "m_bInsideFirewall", s.m_bInsideFirewall);
  }

  // Subfolders come before sites, each one level deeper than this folder's own line. The pointers
  // are dereferenced unchecked, so neither list may hold a null.
  void Folder(int nIndent, const CFTPSiteFolder& f) {
    Line(nIndent, "folder " + QuoteText(f.GetLabel()));
    const int n = nIndent + 1;
    Field(n, "m_strComments", QuoteText(f.m_strComments));
    Field(n, "m_timeCreated", TimeText(f.m_timeCreated));
    for (const auto& p : f.GetFolders()) Folder(n, *p);
    for (const auto& p : f.GetSites()) Site(n, *p);
  }

  void Layout(const CFTPProfileX& x) {
    Line(0, "layout:");
    Field(1, "m_bLayoutValid", x.m_bLayoutValid);
    // Without a valid layout the section ends after the flag, and the values below are not
    // printed.
    if (!x.m_bLayoutValid) return;
    const CFTPDockState& ds = x.m_dockState;
    Line(1, "m_dockState:");
    Field(2, "version", ds.m_nVersion);
    Field(2, "screen", std::to_string(ds.m_nScreenCX) + " x " + std::to_string(ds.m_nScreenCY));
    Field(2, "bars", static_cast<long long>(ds.m_arrBars.size()));
    for (const auto& b : ds.m_arrBars) {
      Line(2, "bar " + std::to_string(b.m_nBarID));
      Field(3, "visible", b.m_bVisible);
      Field(3, "floating", b.m_bFloating);
      Field(3, "horizontal", b.m_bHorz);
      Field(3, "position", Pair(b.m_ptPosX, b.m_ptPosY));
      Field(3, "MRU width", b.m_nMRUWidth);
      Field(3, "docking", b.m_bDocking);
      if (b.m_bDocking) {
        Field(3, "MRU dock bar", b.m_nMRUDockID);
        Field(3, "MRU dock rectangle",
              Rect(b.m_rectMRUDockLeft, b.m_rectMRUDockTop, b.m_rectMRUDockRight,
                   b.m_rectMRUDockBottom));
        Field(3, "MRU float style", b.m_dwMRUFloatStyle);
        Field(3, "MRU float position", Pair(b.m_ptMRUFloatX, b.m_ptMRUFloatY));
      }
      std::string strIDs;
      // The separator depends on whether text is already there, not on the id, so a 0 is listed
      // like the rest: 3, 0, 7 gives "[3 0 7]", and no ids give "[]".
      for (uint32_t id : b.m_arrBarIDs) strIDs += (strIDs.empty() ? "" : " ") + std::to_string(id);
      Field(3, "bar ids", "[" + strIDs + "]");
    }
    const CFTPWindowPlacement& wp = x.m_placement;
    Line(1, "m_placement:");
    Field(2, "length", wp.m_nLength);
    Field(2, "flags", wp.m_nFlags);
    Field(2, "show command", wp.m_nShowCmd);
    Field(2, "minimised position", Pair(wp.m_ptMinX, wp.m_ptMinY));
    Field(2, "maximised position", Pair(wp.m_ptMaxX, wp.m_ptMaxY));
    Field(2, "normal rectangle",
          Rect(wp.m_rcNormalLeft, wp.m_rcNormalTop, wp.m_rcNormalRight, wp.m_rcNormalBottom));
    Field(1, "m_nRow0Height", x.m_nRow0Height);
    Field(1, "m_nRow0MinHeight", x.m_nRow0MinHeight);
    Field(1, "m_nRow1Height", x.m_nRow1Height);
    Field(1, "m_nRow1MinHeight", x.m_nRow1MinHeight);
    Field(1, "m_nCol0Width", x.m_nCol0Width);
    Field(1, "m_nCol0MinWidth", x.m_nCol0MinWidth);
    Field(1, "m_nCol1Width", x.m_nCol1Width);
    Field(1, "m_nCol1MinWidth", x.m_nCol1MinWidth);
  }

 private:
  static std::string Pair(int32_t a, int32_t b) {
    return "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
  }
  static std::string Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    return "(" + std::to_string(l) + ", " + std::to_string(t) + ", " + std::to_string(r) + ", " +
           std::to_string(b) + ")";
  }
  std::ostream& m_out;
};

}  // namespace

std::string QuoteText(const std::string& str) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : str) {
    // Plain char may be signed; without the cast, byte 0xE9 could be negative, pass the test for
    // control bytes and index kHex below its start. As unsigned, bytes from 0x80 up go out
    // unchanged, which keeps UTF-8 text readable.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      // Escaping the backslash itself keeps a stored backslash followed by n distinct from a real
      // line break.
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          // High half first, always two digits: 0x1B gives 1 and b, so \x1b.
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Write errors are left in the stream's state; main flushes and tests std::cout afterwards to
// choose the exit status.
void DumpProfile(const CFTPProfile& profile, std::ostream& out) {
  CDumper d(out);
  // The header the file holds (a version 1 file is saved with the current one).
  const std::string& strHeader =
      profile.m_strFileHeader.empty() ? profile.m_strHeader : profile.m_strFileHeader;
  d.Field(0, "header", QuoteText(strHeader));
  d.Field(0, "version", profile.m_nVersion);
  d.Settings(profile);
  d.List(0, "m_arrGotoHistory", profile.m_arrGotoHistory);
  d.Line(0, "site tree:");
  // The profile itself serves as the root folder of the tree.
  d.Folder(1, profile);
  d.Layout(profile.m_layout);
}
