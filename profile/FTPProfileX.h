// The main window's layout record as the profile keeps it: the docking
// state of the tool bars and status bar, the window placement and the
// sizes of the two splitters. The record is kept exactly as read; scaling
// the stored positions to the present screen is the window's business when
// it applies the record, so a profile read and saved again is unchanged.
#pragma once
#include <cstdint>
#include <vector>

class CFTPArchiveWriter;
class CFTPArchiveReader;

// One control bar's record of the dock state.
struct CFTPDockBarInfo {
  uint32_t m_nBarID = 0;
  uint32_t m_bVisible = 0;
  uint32_t m_bFloating = 0;
  uint32_t m_bHorz = 0;
  int32_t m_ptPosX = 0, m_ptPosY = 0;
  // Version 2 and above.
  int32_t m_nMRUWidth = 0;
  uint32_t m_bDocking = 0;
  // Only when m_bDocking is not 0.
  uint32_t m_nMRUDockID = 0;
  int32_t m_rectMRUDockLeft = 0, m_rectMRUDockTop = 0;
  int32_t m_rectMRUDockRight = 0, m_rectMRUDockBottom = 0;
  uint32_t m_dwMRUFloatStyle = 0;
  int32_t m_ptMRUFloatX = 0, m_ptMRUFloatY = 0;
  std::vector<uint32_t> m_arrBarIDs;  // the bars docked in this one

  bool operator==(const CFTPDockBarInfo&) const = default;
};

struct CFTPDockState {
  static constexpr uint32_t kVersion = 2;  // the version written
  uint32_t m_nVersion = kVersion;          // the version read
  int32_t m_nScreenCX = 0, m_nScreenCY = 0;  // screen size when recorded
  std::vector<CFTPDockBarInfo> m_arrBars;

  bool operator==(const CFTPDockState&) const = default;
};

struct CFTPWindowPlacement {
  uint32_t m_nLength = 0;
  uint32_t m_nFlags = 0;
  uint32_t m_nShowCmd = 0;
  int32_t m_ptMinX = 0, m_ptMinY = 0;
  int32_t m_ptMaxX = 0, m_ptMaxY = 0;
  int32_t m_rcNormalLeft = 0, m_rcNormalTop = 0, m_rcNormalRight = 0, m_rcNormalBottom = 0;

  bool operator==(const CFTPWindowPlacement&) const = default;
};

class CFTPProfileX {
 public:
  CFTPProfileX() = default;
  // Back to the state of construction: not valid, everything zero.
  void Reset() { *this = CFTPProfileX(); }

  // The valid flag, then (only when it is set) the dock state, the
  // placement and the eight splitter sizes.
  void Store(CFTPArchiveWriter& ar) const;
  void Load(CFTPArchiveReader& ar);

  bool m_bLayoutValid = false;
  CFTPDockState m_dockState;
  CFTPWindowPlacement m_placement;
  // Outer splitter: row 0 (folder and content panes), row 1 (log pane).
  int32_t m_nRow0Height = 0, m_nRow0MinHeight = 0;
  int32_t m_nRow1Height = 0, m_nRow1MinHeight = 0;
  // Inner splitter: column 0 (folder pane), column 1 (content pane).
  int32_t m_nCol0Width = 0, m_nCol0MinWidth = 0;
  int32_t m_nCol1Width = 0, m_nCol1MinWidth = 0;

  bool operator==(const CFTPProfileX&) const = default;

 private:
  static void StoreDockState(CFTPArchiveWriter& ar, const CFTPDockState& state);
  static void LoadDockState(CFTPArchiveReader& ar, CFTPDockState& state);
};
