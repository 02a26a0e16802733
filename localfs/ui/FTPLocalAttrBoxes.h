// The four attribute check boxes of the Local File and Local Folder
// dialogs: "&Read-Only" (bit 1), "Hi&dden" (2), "&System" (4, shown but
// never changeable) and "Ar&chive" (0x20), in a group "Attributes".
#pragma once
#include <cstdint>

class wxCheckBox;
class wxSizer;
class wxWindow;

struct CFTPLocalAttrBoxes {
  // Creates the boxes with these ids in a group sizer, returned.
  wxSizer* Build(wxWindow* pParent, int nReadOnly, int nHidden, int nSystem, int nArchive);
  void Show(uint32_t nAttributes);
  // The bits whose boxes are ticked.
  uint32_t Ticked() const;

  wxCheckBox* pReadOnly = nullptr;
  wxCheckBox* pHidden = nullptr;
  wxCheckBox* pSystem = nullptr;
  wxCheckBox* pArchive = nullptr;
};
