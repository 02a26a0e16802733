/*
 * Puts the four file attributes into a titled group of check boxes and turns them back into a bit
 * mask. Build creates the boxes and has to run first, since Show and Ticked go through the
 * pointers it sets.
 */
#include "localfs/ui/FTPLocalAttrBoxes.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "platform/File.h"

wxSizer* CFTPLocalAttrBoxes::Build(wxWindow* pParent, int nReadOnly, int nHidden, int nSystem, int nArchive) {
  auto* pGroup = new wxStaticBoxSizer(wxHORIZONTAL, pParent, "Attributes");
  pReadOnly = new wxCheckBox(pGroup->GetStaticBox(), nReadOnly, "&Read-Only");
  pHidden = new wxCheckBox(pGroup->GetStaticBox(), nHidden, "Hi&dden");
  pSystem = new wxCheckBox(pGroup->GetStaticBox(), nSystem, "&System");
  pArchive = new wxCheckBox(pGroup->GetStaticBox(), nArchive, "Ar&chive");
  // The user cannot change this box, but Ticked still reads it, so a system bit set by Show comes
  // back unchanged.
  pSystem->Disable();
  for (wxCheckBox* pBox : {pReadOnly, pHidden, pSystem, pArchive}) pGroup->Add(pBox, 0, wxALL, 4);
  return pGroup;
}

void CFTPLocalAttrBoxes::Show(uint32_t nAttributes) {
  pReadOnly->SetValue(nAttributes & plat::FILE_ATTRIBUTE_READONLY);
  pHidden->SetValue(nAttributes & plat::FILE_ATTRIBUTE_HIDDEN);
  pSystem->SetValue(nAttributes & plat::FILE_ATTRIBUTE_SYSTEM);
  pArchive->SetValue(nAttributes & plat::FILE_ATTRIBUTE_ARCHIVE);
}

// Read-only and archive ticked give 0x01 | 0x20 = 0x21; no box ticked gives 0.
uint32_t CFTPLocalAttrBoxes::Ticked() const {
  return (pReadOnly->GetValue() ? plat::FILE_ATTRIBUTE_READONLY : 0) |
         (pHidden->GetValue() ? plat::FILE_ATTRIBUTE_HIDDEN : 0) |
         (pSystem->GetValue() ? plat::FILE_ATTRIBUTE_SYSTEM : 0) |
         (pArchive->GetValue() ? plat::FILE_ATTRIBUTE_ARCHIVE : 0);
}
