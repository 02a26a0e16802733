// The message box of the platform layer's wx backend: the caption, the icon
// of the style, the text and the buttons of MessageBox. The text is wrapped
// so that the box stays within its display however long the text is: lines
// break at spaces, and a word wider than a line (a long file name or path)
// breaks between two of its characters.
// The breaks are only shown: GetMessage() and Ctrl+C (which copies it)
// give the text exactly as the program wrote it. A text taller than the
// display allows scrolls.
//
// The box derives from wx's generic message dialog, so code that looks for
// one (the tests) finds it, reads GetMessage() and can end it with
// EndModal; ShowModal gives wx's button ids (wxID_YES, wxID_NO, wxID_OK,
// wxID_CANCEL) as wxMessageDialog does.
#pragma once
#include <wx/msgdlg.h>
// After msgdlg.h, which declares its base class.
#include <wx/generic/msgdlgg.h>

#include <functional>

class wxStaticText;

namespace plat {

class CWxMessageBox : public wxGenericMessageDialog {
 public:
  // style: wx's message dialog style (wxOK, wxYES_NO, wxCANCEL, wxICON_*).
  CWxMessageBox(wxWindow* pParent, const wxString& strText, const wxString& strCaption, long style);

  int ShowModal() override;

  // The text as the box shows it: the message with a line break wherever
  // it wraps (built on the first ShowModal).
  wxString GetShownText() const;

  // The widest a line of text may be, in pixels, on a display whose client
  // area is rcArea, for a font whose average character is nCharWidth wide:
  // about 75 characters, and never more than the box's share of the
  // display (three fifths of its width) leaves beside the icon.
  static int MaxTextWidth(const wxRect& rcArea, int nCharWidth, int nIconWidth);

 private:
  void Build();
  void OnCharHook(wxKeyEvent& event);

  bool m_bBuilt = false;
  wxStaticText* m_pText = nullptr;
};

// strText with line breaks added so that no line is wider than nMaxWidth as
// fnWidth measures it: a line breaks after the last space that lets it fit;
// a word that is wider alone breaks between characters (never between a
// character and a combining mark that belongs to it). Only '\n' is added:
// without them the result is strText again.
wxString WrapToWidth(const wxString& strText, int nMaxWidth, const std::function<int(const wxString&)>& fnWidth);

}  // namespace plat
