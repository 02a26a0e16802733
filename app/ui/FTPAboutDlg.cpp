// Stand-in About box: see FTPAboutDlg.h.
#include "app/ui/FTPAboutDlg.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void ShowAboutBox(wxWindow* pParent, int nPage) {
  static const char* const kPages[] = {"Brisendal, an FTP client.", "Licence agreement: MIT.",
                                       "Release notes."};
  wxDialog dlg(pParent, wxID_ANY, "About Brisendal");
  auto* pSizer = new wxBoxSizer(wxVERTICAL);
  pSizer->Add(new wxStaticText(&dlg, 1073, kPages[nPage >= 0 && nPage < 3 ? nPage : 0]), 1, wxALL, 20);
  pSizer->Add(new wxButton(&dlg, wxID_CANCEL, "Cl&ose"), 0, wxALIGN_CENTER | wxALL, 10);
  dlg.SetSizerAndFit(pSizer);
  dlg.ShowModal();
}
