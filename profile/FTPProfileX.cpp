/*
 * Turns the window layout into archive fields and back: a validity flag, the dock state with its
 * bars, the window placement, then the row and column sizes. The archive holds bare values without
 * names or tags, so the order of the calls is the file format, and each writing method must stay
 * in step with its reading partner. Store and Load handle the flag and the placement themselves
 * and pass the bars to the dock state pair. Counts read from the file are tested against the bytes
 * left before memory is taken, and a bad one ends the load with an exception.
 */
#include "profile/FTPProfileX.h"

#include "profile/FTPArchive.h"

void CFTPProfileX::StoreDockState(CFTPArchiveWriter& ar, const CFTPDockState& state) {
  // Always written in the present version; a record read in version 1
  // gains a zero screen size (nothing to scale by) and zero MRU values.
  ar.WriteDWord(CFTPDockState::kVersion);
  ar.WriteInt(state.m_nScreenCX);
  ar.WriteInt(state.m_nScreenCY);
  ar.WriteWord(static_cast<uint16_t>(state.m_arrBars.size()));
  for (const auto& bar : state.m_arrBars) {
    ar.WriteDWord(bar.m_nBarID);
    ar.WriteDWord(bar.m_bVisible);
    ar.WriteDWord(bar.m_bFloating);
    ar.WriteDWord(bar.m_bHorz);
    ar.WriteInt(bar.m_ptPosX);
    ar.WriteInt(bar.m_ptPosY);
    ar.WriteInt(bar.m_nMRUWidth);
    ar.WriteDWord(bar.m_bDocking);
    // The eight values below are in the file only when the flag just written is non-zero; the
    // reader branches on that same flag, so both conditions must change together.
    if (bar.m_bDocking) {
      ar.WriteDWord(bar.m_nMRUDockID);
      ar.WriteInt(bar.m_rectMRUDockLeft);
      ar.WriteInt(bar.m_rectMRUDockTop);
      ar.WriteInt(bar.m_rectMRUDockRight);
      ar.WriteInt(bar.m_rectMRUDockBottom);
      ar.WriteDWord(bar.m_dwMRUFloatStyle);
      ar.WriteInt(bar.m_ptMRUFloatX);
      ar.WriteInt(bar.m_ptMRUFloatY);
    }
    ar.WriteWord(static_cast<uint16_t>(bar.m_arrBarIDs.size()));
    for (uint32_t id : bar.m_arrBarIDs) ar.WriteDWord(id);
  }
}

void CFTPProfileX::LoadDockState(CFTPArchiveReader& ar, CFTPDockState& state) {
  // Starting from a fresh state matters for version 1 records, which set neither the screen size
  // nor the MRU fields.
  state = CFTPDockState();
  state.m_nVersion = ar.ReadDWord();
  // No version is refused here: 0 and 1 take the short form, 2 and above the long one.
  const bool bV2 = state.m_nVersion >= 2;
  if (bV2) {
    state.m_nScreenCX = ar.ReadInt();
    state.m_nScreenCY = ar.ReadInt();
  }
  const uint16_t nBars = ar.ReadWord();
  // A bar record holds at least six (version 2: eight) DWORDs and a WORD.
  const size_t nMinBar = bV2 ? 34 : 26;
  // With 100 bytes left in version 2, 100 / 34 gives 2, so a count of 3 throws before the resize.
  // Docking bars need 32 bytes more, so passing this test does not prove that every bar is
  // complete.
  if (nBars > ar.Remaining() / nMinBar) throw CFTPArchiveException("bar count larger than the file");
  state.m_arrBars.resize(nBars);
  for (auto& bar : state.m_arrBars) {
    bar.m_nBarID = ar.ReadDWord();
    bar.m_bVisible = ar.ReadDWord();
    bar.m_bFloating = ar.ReadDWord();
    bar.m_bHorz = ar.ReadDWord();
    bar.m_ptPosX = ar.ReadInt();
    bar.m_ptPosY = ar.ReadInt();
    if (bV2) {
      bar.m_nMRUWidth = ar.ReadInt();
      bar.m_bDocking = ar.ReadDWord();
      if (bar.m_bDocking) {
        bar.m_nMRUDockID = ar.ReadDWord();
        bar.m_rectMRUDockLeft = ar.ReadInt();
        bar.m_rectMRUDockTop = ar.ReadInt();
        bar.m_rectMRUDockRight = ar.ReadInt();
        bar.m_rectMRUDockBottom = ar.ReadInt();
        bar.m_dwMRUFloatStyle = ar.ReadDWord();
        bar.m_ptMRUFloatX = ar.ReadInt();
        bar.m_ptMRUFloatY = ar.ReadInt();
      }
    }
    const uint16_t nIDs = ar.ReadWord();
    // Each id takes four bytes: with 10 left, two are accepted and three throw.
    if (nIDs > ar.Remaining() / 4) throw CFTPArchiveException("bar id count larger than the file");
    bar.m_arrBarIDs.resize(nIDs);
    for (auto& id : bar.m_arrBarIDs) id = ar.ReadDWord();
  }
}

void CFTPProfileX::Store(CFTPArchiveWriter& ar) const {
  // The flag is written as held: a record that was never filled in stays
  // "not valid" instead of becoming an all-zero layout that the window
  // would apply at the next start.
  ar.WriteBool(m_bLayoutValid);
  if (!m_bLayoutValid) return;
  StoreDockState(ar, m_dockState);
  const CFTPWindowPlacement& wp = m_placement;
  ar.WriteDWord(wp.m_nLength);
  ar.WriteDWord(wp.m_nFlags);
  ar.WriteInt(wp.m_ptMinX);
  ar.WriteInt(wp.m_ptMinY);
  ar.WriteInt(wp.m_ptMaxX);
  ar.WriteInt(wp.m_ptMaxY);
  ar.WriteInt(wp.m_rcNormalLeft);
  ar.WriteInt(wp.m_rcNormalTop);
  ar.WriteInt(wp.m_rcNormalRight);
  ar.WriteInt(wp.m_rcNormalBottom);
  ar.WriteDWord(wp.m_nShowCmd);
  // Load lists the same eight members in the same order; swapping two in one list alone would
  // silently exchange their sizes.
  for (int32_t n : {m_nRow0Height, m_nRow0MinHeight, m_nRow1Height, m_nRow1MinHeight,
                    m_nCol0Width, m_nCol0MinWidth, m_nCol1Width, m_nCol1MinWidth})
    ar.WriteInt(n);
}

void CFTPProfileX::Load(CFTPArchiveReader& ar) {
  Reset();
  // Everything after the flag is there only when the flag is 1.
  if (ar.ReadDWord() != 1) return;
  LoadDockState(ar, m_dockState);
  CFTPWindowPlacement& wp = m_placement;
  wp.m_nLength = ar.ReadDWord();
  wp.m_nFlags = ar.ReadDWord();
  wp.m_ptMinX = ar.ReadInt();
  wp.m_ptMinY = ar.ReadInt();
  wp.m_ptMaxX = ar.ReadInt();
  wp.m_ptMaxY = ar.ReadInt();
  wp.m_rcNormalLeft = ar.ReadInt();
  wp.m_rcNormalTop = ar.ReadInt();
  wp.m_rcNormalRight = ar.ReadInt();
  wp.m_rcNormalBottom = ar.ReadInt();
  wp.m_nShowCmd = ar.ReadDWord();
  for (int32_t* p : {&m_nRow0Height, &m_nRow0MinHeight, &m_nRow1Height, &m_nRow1MinHeight,
                     &m_nCol0Width, &m_nCol0MinWidth, &m_nCol1Width, &m_nCol1MinWidth})
    *p = ar.ReadInt();
  // Set last, so that an exception from a read above leaves before a half-filled layout is marked
  // valid.
  m_bLayoutValid = true;
}
