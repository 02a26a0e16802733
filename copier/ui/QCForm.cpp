#include "copier/ui/QCForm.h"

#include "copier/QCFileOps.h"
#include "copier/QCText.h"
#include "copier/ui/QCGlyphs.h"

namespace qc::ui {

namespace {

constexpr const char* kAppTitle = "Quorra Copy";
constexpr const char* kCaption = "Quorra Copy v2.0 - \xC2\xA9 2026 Brisendal. Tutti i diritti riservati";
constexpr const char* kOverlap = "Destinazione sovrapposta all'origine: copia non possibile";
// Yielding costs a round trip to the window system; before each of 100,000
// entries that would be most of the listing's time.
constexpr auto kYieldSpacing = std::chrono::milliseconds(20);

// The face is asked for by name even when it is not installed (SetFaceName
// would refuse it): the font system then gives its nearest match.
wxFont FaceFont(const char* pszFace, wxFontFamily family) {
  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  return wxFont(wxFontInfo(gui.GetFractionalPointSize()).Family(family).FaceName(pszFace));
}

// The label's design width was set for the narrower fonts of the media's
// system; where the nearest face is wider, the text is made smaller until
// it fits rather than cut.
void FitLabel(wxStaticText* pLabel) {
  wxFont font = pLabel->GetFont();
  const int nWidth = pLabel->GetSize().x;
  for (double dSize = font.GetFractionalPointSize(); dSize >= 5.0; dSize -= 0.5) {
    font.SetFractionalPointSize(dSize);
    int nTextWidth = 0;
    pLabel->GetTextExtent(pLabel->GetLabel(), &nTextWidth, nullptr, nullptr, nullptr, &font);
    if (nTextWidth <= nWidth) break;
  }
  pLabel->SetFont(font);
}

bool IsFolderEntry(const std::string& strEntry) { return !strEntry.empty() && strEntry.back() == '\\'; }

}  // namespace

// Marks the form busy for the life of one long handler.
class TForm1::CBusy {
 public:
  explicit CBusy(bool& bBusy) : m_bBusy(bBusy) { m_bBusy = true; }
  ~CBusy() { m_bBusy = false; }
  CBusy(const CBusy&) = delete;
  CBusy& operator=(const CBusy&) = delete;

 private:
  bool& m_bBusy;
};

TForm1::TForm1(CFormOptions options)
    : wxFrame(nullptr, wxID_ANY, kAppTitle, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN),
      m_drives(options.drives ? std::move(*options.drives) : CDriveMap::FromEnvironment()),
      m_strProgramPath(options.strProgramPath.empty() ? ProgramSystemPath() : std::move(options.strProgramPath)),
      m_fnFreeOnC(std::move(options.fnFreeOnC)),
      m_fnMessageBox(std::move(options.fnMessageBox)) {
  if (!m_fnFreeOnC) m_fnFreeOnC = [this] { return m_drives.DiskFree("C:"); };
  if (!m_fnMessageBox)
    m_fnMessageBox = [this](const std::string& strText) {
      wxMessageBox(wxString::FromUTF8(strText), kAppTitle, wxOK | wxICON_ERROR, this);
    };
  CTreeWalker::Callbacks callbacks;
  callbacks.fnProcessMessages = [this] { ProcessMessages(); };
  callbacks.fnShowMessage = [this](const std::string& strText) { m_fnMessageBox(strText); };
  callbacks.fnNotice = [this](const std::string& strLine) { Log(strLine); };
  m_pWalker = std::make_unique<CTreeWalker>(m_drives, std::move(callbacks));

  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  CreateControls();
  SetClientSize(462, 375);
  Centre();
  Bind(wxEVT_SHOW, &TForm1::OnFirstShow, this);
  Bind(wxEVT_CLOSE_WINDOW, &TForm1::FormClose, this);
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  m_pClient = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(462, 375), wxTAB_TRAVERSAL | wxBORDER_NONE);

  Panel2 = new CBevelPanel(m_pClient, wxID_ANY, wxPoint(8, 8), wxSize(113, 145));
  btnCopia = new TzBitColBtn(Panel2, wxID_ANY, "&Copia", wxPoint(8, 8), wxSize(96, 32));
  btnCopia->SetGlyphs(CopiaGlyph(), CopiaGlyphDisabled(), CopiaTransparent());
  Gauge = new TzGauge(Panel2, wxID_ANY, wxPoint(8, 54), wxSize(96, 32));
  btnTermina = new TzBitColBtn(Panel2, wxID_ANY, "&Termina", wxPoint(8, 104), wxSize(96, 32));
  btnTermina->SetGlyphs(TerminaGlyph(), TerminaGlyphDisabled(), TerminaTransparent());

  Memo1 = new CMemo(m_pClient, wxID_ANY, wxPoint(128, 8), wxSize(329, 145));
  Label1 = new wxStaticText(m_pClient, wxID_ANY, "Directory destinazione:", wxPoint(8, 165), wxSize(133, 16),
                            wxST_NO_AUTORESIZE);
  Label1->SetFont(FaceFont("Arial", wxFONTFAMILY_SWISS));
  Label1->SetForegroundColour(*wxBLACK);
  FitLabel(Label1);
  lblDest = new Tz3DLabel(m_pClient, wxID_ANY, wxPoint(152, 165), wxSize(40, 16));
  lblDest->SetFont(Label1->GetFont());
  lblDest->SetForegroundColour(*wxBLACK);
  Memo2 = new CMemo(m_pClient, wxID_ANY, wxPoint(8, 192), wxSize(449, 177));
  Memo1->SetFont(FaceFont("Times New Roman", wxFONTFAMILY_ROMAN));
  Memo2->SetFont(FaceFont("Times New Roman", wxFONTFAMILY_ROMAN));

  SetHint(btnCopia, "Avvia la copia dei file");
  SetHint(Gauge, "Mostra il progredire della copia");
  SetHint(btnTermina, "Esce dal programma");
  SetHint(Memo1, "Informazioni sull'operazione");
  SetHint(Label1, "Cartella di destinazione della copia");
  SetHint(lblDest, "Cartella di destinazione della copia");
  SetHint(Memo2, "Testo di accompagnamento");

  btnCopia->Bind(wxEVT_BUTTON, &TForm1::btnCopiaClick, this);
  btnTermina->Bind(wxEVT_BUTTON, &TForm1::btnTerminaClick, this);
}

void TForm1::OnFirstShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown() || m_bShowStarted) return;
  m_bShowStarted = true;
  CallAfter([this] { FormShow(); });
}

std::string TForm1::Shown(const std::string& strPath) const { return DisplayName(strPath); }

void TForm1::Log(const std::string& strLine) { Memo1->Add(strLine); }

void TForm1::ReportError(const std::string& strText) {
  btnCopia->Disable();
  btnTermina->Disable();
  Log(strText);
  m_fnMessageBox(strText);
}

// Gives the window its pending messages, at most once per kYieldSpacing
// unless forced, never from inside its own yield. A close asked meanwhile
// ends the running work.
void TForm1::ProcessMessages(bool bForce) {
  if (m_bCloseRequested) throw CCloseAbort();
  const auto tNow = std::chrono::steady_clock::now();
  if (!m_bInYield && wxTheApp && (bForce || tNow - m_tLastYield >= kYieldSpacing)) {
    m_bInYield = true;
    wxTheApp->Yield(true);
    m_bInYield = false;
    m_tLastYield = std::chrono::steady_clock::now();
  }
  if (m_bCloseRequested) throw CCloseAbort();
}

// S, D and the program's name from the program file's path.
void TForm1::LocateSource() {
  const std::optional<std::string> strProgram = m_drives.FromSystem(m_strProgramPath);
  const size_t nSlash = strProgram ? strProgram->rfind('\\') : std::string::npos;
  if (nSlash == std::string::npos)
    throw CFileError("Errore di I/O: la cartella del programma non ha un percorso di unit\xC3\xA0 (" +
                     Shown(m_strProgramPath) + ")");
  m_strSource = strProgram->substr(0, nSlash + 1);
  m_strProgramName = NameOf(*strProgram);
  m_strDest = DestinationFor(m_strSource, m_strProgramName);
}

void TForm1::LoadAccompanyingText() {
  const std::string strText = m_strSource + "testo.txt";
  if (!FileExists(m_drives, strText)) return;
  Memo2->Freeze();
  for (const std::string& strLine : LoadTextFile(m_drives.ToSystem(strText))) Memo2->Add(strLine);
  Memo2->Thaw();
  Memo2->ShowPosition(0);
}

void TForm1::FormShow() {
  RunGuarded(&TForm1::RunFormShow);
  m_bShowDone = true;
  CloseIfAsked();
}

// Runs one long handler with the form marked busy. An error ends it with the
// error in the log and in a message box; a close asked meanwhile ends it at
// its next entry, and what was copied stays.
void TForm1::RunGuarded(void (TForm1::*pfnWork)()) {
  CBusy busy(m_bBusy);
  try {
    (this->*pfnWork)();
  } catch (const CCloseAbort&) {
    // CloseIfAsked ends the window once the handler has returned
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

// A close that came while a handler ran (also while its message box was
// open) is carried out once the handler has returned.
void TForm1::CloseIfAsked() {
  if (m_bCloseRequested) CallAfter([this] { Close(); });
}

void TForm1::RunFormShow() {
  btnCopia->Disable();
  btnTermina->Disable();
  SetTitle(wxString::FromUTF8(kCaption));
  Memo1->Clear();
  Log("Inizializzazione in corso");
  LocateSource();
  LoadAccompanyingText();
  lblDest->SetLabel(wxString::FromUTF8(Shown(m_strDest)));
  Log("Copia da: " + Shown(m_strSource));
  // Refused before the walk: at a drive's root the walk would count the
  // whole drive, and the copy would overwrite the files it reads.
  if (FoldersOverlap(m_drives, m_strSource, m_strDest)) {
    Log(kOverlap);
    return;
  }
  MakeCurrentFolder(m_drives, m_strSource);
  ProcessMessages(true);

  m_pWalker->BuildEntryList(m_strSource);
  const int64_t nTotal = m_pWalker->TotalListedSize();
  const int64_t nFiles = m_pWalker->CountFilesIn(m_strSource);
  Gauge->SetMaxValue(nFiles - 2);
  Gauge->SetMinValue(0);
  Gauge->SetProgress(0);

  const int64_t nProgramSize = FileSizeOf(m_drives, m_strSource + m_strProgramName);
  Log("Spazio richiesto: " + FormatThousands(nTotal - nProgramSize) + " byte" + " (" + std::to_string(nFiles - 1) +
      " file)");
  const int64_t nFree = m_fnFreeOnC();
  Log("Spazio libero su C: " + FormatThousands(nFree) + " byte");

  if (HasRoomFor(nTotal, nFree)) {
    btnCopia->Enable();
    btnTermina->Enable();
    btnCopia->SetFocus();
    Log("Pronto per la copia");
  } else {
    Log("Spazio insufficiente!");
  }
}

void TForm1::btnCopiaClick(wxCommandEvent&) {
  if (m_bBusy || !btnCopia->IsEnabled()) return;  // a click that was queued before the button went grey
  wxBusyCursor hourglass;
  RunGuarded(&TForm1::RunCopy);
  CloseIfAsked();
}

void TForm1::RunCopy() {
  btnCopia->Disable();
  btnTermina->Disable();
  ProcessMessages(true);
  MakeCurrentFolder(m_drives, m_strSource);
  if (FolderExists(m_drives, m_strDest)) {
    Log("Directory " + Shown(m_strDest) + " già esistente");
  } else {
    ForceDirectories(m_drives, m_strDest);
    Log("Creata directory " + Shown(m_strDest));
  }
  for (const std::string& strEntry : m_pWalker->Entries()) {
    ProcessMessages();
    CopyEntry(strEntry);
  }
  Log("=== Copia completata ===");
  btnTermina->Enable();
  btnCopia->Disable();
  btnTermina->SetFocus();
}

void TForm1::CopyEntry(const std::string& strEntry) {
  const std::string strTarget = MakeTargetPath(m_strDest, m_strSource, strEntry);
  if (IsFolderEntry(strEntry)) {
    ForceDirectories(m_drives, strTarget);
    Log("Creata directory " + Shown(strTarget));
    return;
  }
  if (strEntry == m_strSource + m_strProgramName) return;  // the running program is not copied
  const int64_t nSize = CopyFileTo(m_drives, strEntry, strTarget);
  Log("Copiato " + Shown(NameOf(strEntry)) + " [" + FormatThousands(nSize) + " byte]");
  Gauge->AddProgress(1);
}

void TForm1::btnTerminaClick(wxCommandEvent&) { Close(); }

void TForm1::FormClose(wxCloseEvent& event) {
  if (m_bBusy && event.CanVeto()) {
    // The handler that runs below us still uses the form: it stops at its
    // next entry and closes the window itself.
    event.Veto();
    m_bCloseRequested = true;
    return;
  }
  m_pWalker->FreeEntryList();
  Destroy();
}

}  // namespace qc::ui
