// Stand-in settings sheet: see SettingsSheet.h. It shows the caption and the
// buttons only; nothing is changed.
#include "profile/ui/SettingsSheet.h"

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

int ShowSettingsSheet(CFTPSettings&) {
  wxDialog dlg(nullptr, wxID_ANY, "Brisendal Settings");
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(new wxStaticText(&dlg, wxID_ANY, "General"), 1, wxALL, 20);
  pSizer->Add(dlg.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  dlg.SetSizerAndFit(pSizer);
  return dlg.ShowModal();
}
