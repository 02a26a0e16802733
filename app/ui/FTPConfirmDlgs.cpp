// Stand-in questions: see FTPConfirmDlgs.h.
#include "app/ui/FTPConfirmDlgs.h"

#include <wx/msgdlg.h>
// After msgdlg.h, which declares its base class.
#include <wx/generic/msgdlgg.h>

namespace {

bool AskNoByDefault(wxWindow* pParent, const char* pszCaption, const char* pszText) {
  wxGenericMessageDialog dlg(pParent, pszText, pszCaption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
  dlg.SetEscapeId(wxID_NO);  // Esc counts as No
  return dlg.ShowModal() == wxID_YES;
}

}  // namespace

bool ConfirmExit(wxWindow* pParent) {
  return AskNoByDefault(pParent, "Exit Confirmation",
                        "\nThere is job in progress.\n\nAre you sure you want to exit Brisendal?");
}

bool ConfirmStopByDisconnect(wxWindow* pParent) {
  return AskNoByDefault(pParent, "Brisendal", "Stop current action by disconnect from server?");
}
