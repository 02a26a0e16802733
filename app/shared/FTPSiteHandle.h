// The name of a connected site: what an item, a tree node or a notification
// holds to say which site it belongs to. The manager gives each site its
// handle when the site connects and routes every request by it to the
// site's session; a handle is never given twice in a run, so one that
// outlived its site (in an item a pane still holds, in a posted message)
// never reaches a newer site. The empty handle names no site: a local item.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

class CFTPSiteHandle {
 public:
  CFTPSiteHandle() = default;
  // The handle of a site's id (the manager's, or one carried through a
  // message); 0 is the empty handle.
  explicit CFTPSiteHandle(uint64_t nID) : m_nID(nID) {}

  uint64_t GetID() const { return m_nID; }
  explicit operator bool() const { return m_nID != 0; }
  friend bool operator==(CFTPSiteHandle a, CFTPSiteHandle b) = default;
  friend std::strong_ordering operator<=>(CFTPSiteHandle a, CFTPSiteHandle b) = default;

 private:
  uint64_t m_nID = 0;
};

template <>
struct std::hash<CFTPSiteHandle> {
  size_t operator()(CFTPSiteHandle h) const noexcept { return std::hash<uint64_t>()(h.GetID()); }
};
