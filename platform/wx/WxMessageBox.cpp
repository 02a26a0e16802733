// CWxMessageBox and WrapToWidth: see WxMessageBox.h.
#include "platform/wx/WxMessageBox.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace plat {

namespace {

constexpr int kMaxLineChars = 75;  // average characters on a line at most
constexpr int kBorder = 10;        // around the icon, the text and the buttons
constexpr int kIconGap = 20;       // between the icon and the text

// A character that belongs to the one before it: a line never breaks
// before it (combining marks, variation selectors, the joiner's partner).
bool JoinsPrevious(wxUniChar ch, wxUniChar prev) {
  const wxUint32 c = ch.GetValue();
  if (prev.GetValue() == 0x200D) return true;  // after a zero-width joiner
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0x200D || (c >= 0xE0100 && c <= 0xE01EF) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

// The length of the longest start of strWord (at least one character, and
// never ending before a character that joins its predecessor) that fits
// nMaxWidth.
size_t FittingStart(const wxString& strWord, int nMaxWidth, const std::function<int(const wxString&)>& fnWidth) {
  size_t lo = 1, hi = strWord.length();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (fnWidth(strWord.Left(mid)) <= nMaxWidth) lo = mid;
    else hi = mid - 1;
  }
  size_t n = lo;
  while (n > 1 && n < strWord.length() && JoinsPrevious(strWord[n], strWord[n - 1])) --n;
  // A character with its marks is wider than a line: it goes whole.
  if (n == 1)
    while (n < strWord.length() && JoinsPrevious(strWord[n], strWord[n - 1])) ++n;
  return n;
}

// One line of the text (no '\n' in it), wrapped.
void WrapLine(const wxString& strLine, int nMaxWidth, const std::function<int(const wxString&)>& fnWidth,
              wxString& strOut) {
  wxString strCurrent;  // the line being filled, with its trailing spaces
  size_t at = 0;
  while (at < strLine.length()) {
    // The next word and the spaces after it.
    size_t end = at;
    while (end < strLine.length() && strLine[end] != ' ') ++end;
    wxString strWord = strLine.Mid(at, end - at);
    size_t next = end;
    while (next < strLine.length() && strLine[next] == ' ') ++next;
    const wxString strSpaces = strLine.Mid(end, next - end);
    at = next;

    if (!strWord.empty() && !strCurrent.empty() && fnWidth(strCurrent + strWord) > nMaxWidth) {
      strOut << strCurrent << '\n';  // the break follows the spaces
      strCurrent.clear();
    }
    // A word wider than a whole line fills lines of its own.
    while (strCurrent.empty() && strWord.length() > 1 && fnWidth(strWord) > nMaxWidth) {
      const size_t n = FittingStart(strWord, nMaxWidth, fnWidth);
      if (n >= strWord.length()) break;
      strOut << strWord.Left(n) << '\n';
      strWord = strWord.Mid(n);
    }
    strCurrent << strWord << strSpaces;
  }
  strOut << strCurrent;
}

}  // namespace

wxString WrapToWidth(const wxString& strText, int nMaxWidth, const std::function<int(const wxString&)>& fnWidth) {
  wxString strOut;
  size_t at = 0;
  for (;;) {
    const size_t end = strText.find('\n', at);
    WrapLine(strText.substr(at, end == wxString::npos ? wxString::npos : end - at), nMaxWidth, fnWidth, strOut);
    if (end == wxString::npos) break;
    strOut << '\n';
    at = end + 1;
  }
  return strOut;
}

int CWxMessageBox::MaxTextWidth(const wxRect& rcArea, int nCharWidth, int nIconWidth) {
  const int nBoxShare = rcArea.width * 3 / 5 - 2 * kBorder - (nIconWidth > 0 ? nIconWidth + kIconGap : 0);
  return std::max(std::min(kMaxLineChars * nCharWidth, nBoxShare), 10 * nCharWidth);
}

CWxMessageBox::CWxMessageBox(wxWindow* pParent, const wxString& strText, const wxString& strCaption, long style)
    : wxGenericMessageDialog(pParent, strText, strCaption, style) {}

int CWxMessageBox::ShowModal() {
  if (!m_bBuilt) {
    m_bBuilt = true;
    Build();
  }
  // wxDialog's own: the generic dialog's would lay itself out again.
  return wxDialog::ShowModal();
}

wxString CWxMessageBox::GetShownText() const { return m_pText ? m_pText->GetLabelText() : wxString(); }

void CWxMessageBox::Build() {
  wxDialog::Create(GetParent(), wxID_ANY, GetCaption(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
  const long style = GetMessageDialogStyle();
  const int nDisplay = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
  const wxRect rcArea = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();

  auto* pTop = new wxBoxSizer(wxVERTICAL);
  auto* pIconText = new wxBoxSizer(wxHORIZONTAL);
  int nIconWidth = 0;
  if (style & wxICON_MASK) {
    const wxIcon icon = wxArtProvider::GetMessageBoxIcon(style);
    if (icon.IsOk()) {
      pIconText->Add(new wxStaticBitmap(this, wxID_ANY, icon), wxSizerFlags().Top().Border(wxRIGHT, kIconGap));
      nIconWidth = icon.GetWidth();
    }
  }

  // The text, in a window that scrolls when it is taller than the display
  // allows.
  auto* pScroll = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
  pScroll->DisableFocusFromKeyboard();
  m_pText = new wxStaticText(pScroll, wxID_ANY, wxString());
  const int nMaxWidth = MaxTextWidth(rcArea, m_pText->GetCharWidth(), nIconWidth);
  m_pText->SetLabelText(
      WrapToWidth(GetMessage(), nMaxWidth, [this](const wxString& str) { return m_pText->GetTextExtent(str).x; }));
  auto* pScrollSizer = new wxBoxSizer(wxVERTICAL);
  pScrollSizer->Add(m_pText);
  pScroll->SetSizer(pScrollSizer);
  const wxSize text = m_pText->GetBestSize();
  const int nMaxHeight = rcArea.height * 3 / 5;
  if (text.y > nMaxHeight) {
    pScroll->SetScrollRate(0, m_pText->GetCharHeight());
    pScroll->SetMinSize(wxSize(text.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), nMaxHeight));
  } else {
    pScroll->SetMinSize(text);
  }
  pScroll->FitInside();
  pIconText->Add(pScroll, wxSizerFlags().Centre());
  pTop->Add(pIconText, wxSizerFlags(1).Border(wxLEFT | wxRIGHT | wxTOP, kBorder));

  // The buttons, with the labels set for them (Retry, Abort, Ignore).
  auto* pButtons = new wxStdDialogButtonSizer;
  auto add = [&](int nId, const wxString& strCustom) {
    auto* pButton = new wxButton(this, nId, strCustom);
    pButtons->AddButton(pButton);
    return pButton;
  };
  wxButton* pDefault = nullptr;
  int nEscape = wxID_OK;
  if (style & wxYES_NO) {
    wxButton* pYes = add(wxID_YES, GetCustomYesLabel());
    wxButton* pNo = add(wxID_NO, GetCustomNoLabel());
    pDefault = (style & wxNO_DEFAULT) ? pNo : pYes;
    nEscape = wxID_NO;
    SetAffirmativeId(wxID_YES);
  } else {
    pDefault = add(wxID_OK, GetCustomOKLabel());
    SetAffirmativeId(wxID_OK);
  }
  if (style & wxCANCEL) {
    wxButton* pCancel = add(wxID_CANCEL, GetCustomCancelLabel());
    if (style & wxCANCEL_DEFAULT) pDefault = pCancel;
    nEscape = wxID_CANCEL;
  }
  // Esc and the window's close button give the safe answer: Cancel where
  // there is one, else No, else OK.
  SetEscapeId(nEscape);
  pButtons->Realize();
  pTop->Add(pButtons, wxSizerFlags().Expand().Border(wxALL, kBorder));
  pDefault->SetDefault();
  pDefault->SetFocus();

  SetSizerAndFit(pTop);
  Bind(wxEVT_CHAR_HOOK, &CWxMessageBox::OnCharHook, this);

  // Over the parent, and within the display in any case.
  CentreOnParent();
  wxRect rc = GetRect();
  rc.width = std::min(rc.width, rcArea.width);
  rc.height = std::min(rc.height, rcArea.height);
  rc.x = std::clamp(rc.x, rcArea.x, rcArea.GetRight() + 1 - rc.width);
  rc.y = std::clamp(rc.y, rcArea.y, rcArea.GetBottom() + 1 - rc.height);
  SetSize(rc);
}

void CWxMessageBox::OnCharHook(wxKeyEvent& event) {
  // Ctrl+C copies the text as the program wrote it, without the breaks.
  if (event.GetKeyCode() == 'C' && event.GetModifiers() == wxMOD_CONTROL) {
    if (wxTheClipboard->Open()) {
      wxTheClipboard->SetData(new wxTextDataObject(GetMessage()));
      wxTheClipboard->Close();
    }
    return;
  }
  event.Skip();
}

}  // namespace plat
