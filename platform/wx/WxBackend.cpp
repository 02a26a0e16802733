// CWxBackend: see WxBackend.h.
#include "platform/wx/WxBackend.h"

#include <wx/app.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "platform/wx/WxMessageBox.h"

namespace plat {

namespace {

long ToWxStyle(unsigned nStyle) {
  long style = 0;
  switch (nStyle & MB_TYPEMASK) {
    case MB_OK: style = wxOK; break;
    case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case MB_YESNO: style = wxYES_NO; break;
    case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    // wx has no retry/abort/ignore buttons: the labels are set below.
    case MB_RETRYCANCEL: style = wxOK | wxCANCEL; break;
    case MB_ABORTRETRYIGNORE: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
  }
  switch (nStyle & 0xF0) {
    case MB_ICONERROR: style |= wxICON_ERROR; break;
    case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case MB_ICONWARNING: style |= wxICON_WARNING; break;
    case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  return style;
}

void SetLabels(CWxMessageBox& dlg, unsigned nStyle) {
  switch (nStyle & MB_TYPEMASK) {
    case MB_RETRYCANCEL: dlg.SetOKCancelLabels("&Retry", wxID_CANCEL); break;
    case MB_ABORTRETRYIGNORE: dlg.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore"); break;
    default: break;
  }
}

// The wx result of the dialog as the button id the program expects.
int FromWxResult(int nResult, unsigned nStyle) {
  const unsigned nType = nStyle & MB_TYPEMASK;
  switch (nResult) {
    case wxID_OK: return nType == MB_RETRYCANCEL ? IDRETRY : IDOK;
    case wxID_YES: return nType == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
    case wxID_NO: return nType == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
    case wxID_CANCEL:
      if (nType == MB_ABORTRETRYIGNORE) return IDIGNORE;
      // Closing a box without a cancel button gives its only safe answer.
      return nType == MB_OK ? IDOK : nType == MB_YESNO ? IDNO : IDCANCEL;
    default: return IDCANCEL;
  }
}

}  // namespace

void CWxBackend::Post(std::function<void()> fn) {
  bool bSchedule = false;
  {
    std::lock_guard<std::mutex> lock(m_postMutex);
    m_pending.push_back(std::move(fn));
    bSchedule = !m_bDrainScheduled;
    m_bDrainScheduled = true;
  }
  if (bSchedule && wxTheApp) wxTheApp->CallAfter([this] { Drain(); });
}

void CWxBackend::Drain() {
  {
    std::lock_guard<std::mutex> lock(m_postMutex);
    m_bDrainScheduled = false;
  }
  for (;;) {
    std::function<void()> fn;
    bool bSchedule = false;
    {
      std::lock_guard<std::mutex> lock(m_postMutex);
      if (m_pending.empty()) return;
      fn = std::move(m_pending.front());
      m_pending.pop_front();
      // An item may run a modal loop (a message box); the rest must still
      // be handled meanwhile, in order, by that loop.
      if (!m_pending.empty() && !m_bDrainScheduled) {
        m_bDrainScheduled = true;
        bSchedule = true;
      }
    }
    if (bSchedule && wxTheApp) wxTheApp->CallAfter([this] { Drain(); });
    fn();
  }
}

bool CWxBackend::IsUiThread() const { return wxIsMainThread(); }

bool CWxBackend::CanRunPosted() const { return wxTheApp != nullptr; }

int CWxBackend::MessageBoxOnUi(const std::string& strText, unsigned nStyle) {
  const wxString text = wxString::FromUTF8(strText.c_str());
  const long style = ToWxStyle(nStyle);
  wxWindow* pParent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  // Our own box, not the toolkit's: GTK's grows as wide as the text's
  // longest word, however long (a path of 300 characters made it wider
  // than the screen).
  CWxMessageBox dlg(pParent, text, kCaption, style);
  SetLabels(dlg, nStyle);
  return FromWxResult(dlg.ShowModal(), nStyle);
}

int CWxBackend::MessageBox(const std::string& strText, unsigned nStyle) {
  // A worker that gives up waiting (the program closes before the box is
  // shown) gets IDCANCEL.
  int nAnswer = IDCANCEL;
  CallOnUiThread(*this, [&] { nAnswer = MessageBoxOnUi(strText, nStyle); });
  return nAnswer;
}

void CWxBackend::RegisterDialog(const std::string& strName, DialogFn fn) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_dialogs[strName] = std::move(fn);
}

int CWxBackend::RunDialogOnUi(CDialogRequest& request) {
  DialogFn fn;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dialogs.find(request.strDialog);
    if (it == m_dialogs.end()) return IDCANCEL;
    fn = it->second;
  }
  return fn(request);
}

int CWxBackend::RunDialog(CDialogRequest& request) {
  // The request is filled in on the window thread while this thread waits;
  // when the wait is given up the dialog never starts, so it is not touched.
  int nResult = IDCANCEL;
  CallOnUiThread(*this, [&] { nResult = RunDialogOnUi(request); });
  return nResult;
}

void CWxBackend::BeginWaitCursor() {
  if (!IsUiThread()) {
    Post([this] { BeginWaitCursor(); });
    return;
  }
  ++m_nWaitCursor;
  wxBeginBusyCursor();
}

void CWxBackend::EndWaitCursor() {
  if (!IsUiThread()) {
    Post([this] { EndWaitCursor(); });
    return;
  }
  if (m_nWaitCursor == 0) return;  // unbalanced end: nothing to undo
  --m_nWaitCursor;
  wxEndBusyCursor();
}

}  // namespace plat
