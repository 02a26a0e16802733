// quorracopy's window under Xvfb: the form is started "from" a temporary
// media folder (a copy of the real program file, testo.txt and a small tree)
// with C: mapped to a temporary folder. It checks the controls, the progress
// log after the start and after Copia, the copied tree byte for byte, a second
// copy over the first, the free-space rule, a file that vanishes before it is
// copied, a source folder that vanishes, overlapping folders, a read-only
// medium, a close during the work, the hints, a screenshot, and that a second
// start of the real program ends at once.
// Exit status 0 on success; non-zero on a failed check or after the watchdog.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "copier/QCDrives.h"
#include "copier/ui/QCComponents.h"
#include "copier/ui/QCForm.h"

// Runs the form inside the test process, one scenario after another, and compares its log, its
// controls and the mapped C: folder with values built here. A scenario lays out a source with
// MakeMedia, opens the form on it with a drive map, a free-space answer and a message-box
// collector of its own, waits for the start to finish, then presses Copia, which returns when the
// copy has ended. Waiting is done by running nested event loops, since the form moves on only
// while events are handled. Failures are counted in one shared number that becomes the exit
// status, so a failed check does not stop the scenarios after it. The last scenario starts the
// real program as separate processes and watches their locks instead.
extern char** environ;

namespace fs = std::filesystem;
using qc::ui::TForm1;

namespace {

// Changed by Check alone, on the main thread; the watchdog thread does not touch it, so a plain
// int is enough.
int g_nFailures = 0;

// Reports and goes on, so a run lists as many failures as it can. Code that would use a missing
// form or element after a failed check has to guard itself, as the scenarios do by returning when
// WaitShown is false.
void Check(bool bOk, const std::string& strWhat) {
  if (bOk) return;
  std::fprintf(stderr, "FAILED: %s\n", strWhat.c_str());
  ++g_nFailures;
}

// These operators let CheckEq print wx types. They have to stand before CheckEq: lookup at the
// template's definition finds them, while lookup by argument type searches the global namespace of
// wxSize and does not follow into this unnamed one.
std::ostream& operator<<(std::ostream& os, const wxSize& sz) { return os << sz.x << "x" << sz.y; }
std::ostream& operator<<(std::ostream& os, const wxRect& rc) {
  return os << rc.x << "," << rc.y << " " << rc.width << "x" << rc.height;
}
std::ostream& operator<<(std::ostream& os, const wxColour& c) { return os << c.GetAsString(wxC2S_HTML_SYNTAX); }

// Both values share one T, so a literal has to be wrapped by the caller, as in std::string("...")
// or int64_t{1}; otherwise the deduction fails to compile.
template <typename T>
void CheckEq(const T& actual, const T& expected, const std::string& strWhat) {
  if (actual == expected) return;
  std::ostringstream os;
  os << strWhat << ": got [" << actual << "], expected [" << expected << "]";
  Check(false, os.str());
}

// Order and number of lines both count. On a mismatch both logs are printed whole, in brackets, so
// that empty lines and trailing blanks can be seen.
void CheckLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                const std::string& strWhat) {
  if (actual == expected) return;
  std::ostringstream os;
  os << strWhat << ":\n  got:";
  for (const auto& s : actual) os << "\n    [" << s << "]";
  os << "\n  expected:";
  for (const auto& s : expected) os << "\n    [" << s << "]";
  Check(false, os.str());
}

// Runs the window system until fnDone holds or nMs pass; true when it held.
bool WaitUntil(const std::function<bool()>& fnDone, int nMs) {
  // A condition that holds already returns at once, without handling a single pending event.
  if (fnDone()) return true;
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  // A nested loop, so that the form's own events, timers and deferred deletions go on while the
  // test waits.
  wxGUIEventLoop loop;
  bool bOk = false;
  wxTimer timer;
  // The condition is tested before the deadline, so one that comes true on the last tick still
  // counts as held. The handler uses locals by reference, which is fine because Run returns only
  // after Exit and the timer is stopped before they go.
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (fnDone()) {
      bOk = true;
      loop.Exit();
    } else if (std::chrono::steady_clock::now() >= tEnd) {
      loop.Exit();
    }
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return bOk;
}

// Lets time pass with events still handled, which a sleep would not do. The limit given to
// WaitUntil is a second longer than the wait, so it is the condition that normally ends it.
void Settle(int nMs) {
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  WaitUntil([&] { return std::chrono::steady_clock::now() >= tEnd; }, nMs + 1000);
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty bytes also
// fails for a missing file.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// Makes the missing parent folders too, so a nested file can be named directly; an existing file
// is cut to zero length first.
void WriteAll(const fs::path& path, const std::string& strBytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
}

// The same size and seed give the same bytes on each call. That matters because CopiedFiles builds
// its contents anew both when the media is written and when the copy is compared.
std::string Pseudorandom(size_t nBytes, uint32_t nSeed) {
  std::string str(nBytes, '\0');
  uint32_t x = nSeed;
  for (char& ch : str) {
    // Unsigned arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such
    // a generator repeat after few steps. With seed 7 the first x is 7 * 1664525 + 1013904223 =
    // 1025555898, whose top byte is 61.
    x = x * 1664525u + 1013904223u;
    ch = static_cast<char>(x >> 24);
  }
  return str;
}

// 1234567 -> "1.234.567", written here apart from the program's own.
std::string Grouped(int64_t n) {
  std::string strDigits = std::to_string(n);
  // Works from the right, so a point already inserted does not shift the places still to come. For
  // 1234567 i is 4, giving 1234.567, then 1, giving 1.234.567, then -2, which ends the loop; 999
  // starts at 0 and stays as it is. The number must not be negative, since the sign would be
  // counted as a digit.
  for (int i = static_cast<int>(strDigits.size()) - 3; i > 0; i -= 3) strDigits.insert(static_cast<size_t>(i), ".");
  return strDigits;
}

// Only turns slashes round and joins: "Z:" with /tmp/x gives Z:\tmp\x, and "C:\INSTALL\" with
// docs/sub gives C:\INSTALL\docs\sub. The separator between the two has to come with one of them,
// and a closing backslash is left to the caller.
std::string DrivePath(const std::string& strDrive, const fs::path& rel) {
  std::string str = rel.generic_string();
  std::replace(str.begin(), str.end(), '/', '\\');
  return strDrive + str;
}

// The media tree: what is copied, and what is not.
struct CMediaFile {
  std::string strRel;  // below INSTALL/
  std::string strBytes;
};

// What Memo2 must hold after decoding the bytes below: the final letter of Città is E0 in the file
// and C3 A0 here, in UTF-8. The empty third line has to survive, and the last line has no line end
// in the file.
const std::vector<std::string> kTestoLines = {"Benvenuti in Quorra Copy", "Seconda riga", "", "Citt\xC3\xA0 di prova"};
// testo.txt is written the way such files are: Windows-1252 with CRLF.
const std::string kTestoBytes = "Benvenuti in Quorra Copy\r\nSeconda riga\r\n\r\nCitt\xE0 di prova";

// The one list behind both the media and the expected results. grande.dat has to stay at index 2,
// which TestCloseWhileBusy uses, and docs/sub/c.txt has to exist for TestFailedCopy. File names
// should stay distinct, because the log shows them without their folder, and a file's folder has
// to be listed in kCopiedFolders as well.
std::vector<CMediaFile> CopiedFiles() {
  return {
      {"testo.txt", kTestoBytes},
      {".config", "hidden files are copied\n"},
      {"grande.dat", Pseudorandom(300 * 1024 + 17, 7)},
      {"docs/a.txt", "alpha\n"},
      {"docs/sub/c.txt", "gamma gamma\n"},
      {"docs/sub/deep/b.bin", Pseudorandom(40 * 1024, 11)},
      {"INSTALL/z.txt", "a folder named like the source folder\n"},
  };
}
// vuota has no file in it and so shows that empty folders are made too. A log line is expected for
// each of these.
const std::vector<std::string> kCopiedFolders = {"docs", "docs/sub", "docs/sub/deep", "vuota", "INSTALL"};
// MakeMedia takes the write permission from sola, and .nascosta is hidden by its dot. The dot
// matters for folders only: the file .config is in the list of copied files. On a read-only medium
// sola is copied after all.
const std::vector<std::string> kSkipped = {"sola", ".nascosta"};

// One prepared source folder with the figures the form is expected to work out from it. The sizes
// are taken from what was really written, so they follow the built program's size.
struct CMedia {
  fs::path folder;     // .../media/INSTALL
  fs::path program;    // folder/quorracopy
  int64_t nProgramSize = 0;
  int64_t nTotal = 0;  // every listed file, the program included
  // The source as the log shows it: a Z: path with a closing backslash.
  std::string strSource;
};

// Lays out a complete source below root. Each scenario passes a root of its own, so one that
// removes or moves files does not disturb the others.
CMedia MakeMedia(const fs::path& root) {
  CMedia media;
  media.folder = root / "INSTALL";
  fs::create_directories(media.folder);
  media.program = media.folder / "quorracopy";
  fs::copy_file(QC_PROGRAM, media.program, fs::copy_options::overwrite_existing);
  media.nProgramSize = static_cast<int64_t>(fs::file_size(media.program));
  media.nTotal = media.nProgramSize;
  for (const auto& file : CopiedFiles()) {
    WriteAll(media.folder / file.strRel, file.strBytes);
    media.nTotal += static_cast<int64_t>(file.strBytes.size());
  }
  fs::create_directories(media.folder / "vuota");
  // Written before the folder loses its write permission in the next step; afterwards an ordinary
  // user could not create a file in it.
  WriteAll(media.folder / "sola" / "x.txt", "inside a read-only folder\n");
  ::chmod((media.folder / "sola").c_str(), 0555);
  WriteAll(media.folder / ".nascosta" / "y.txt", "inside a hidden folder\n");
  // Symbolic links are resolved first, so the expected text holds the real path.
  media.strSource = DrivePath("Z:", fs::canonical(media.folder)) + "\\";
  return media;
}

// Collects what the form would show in message boxes.
struct CBoxes {
  std::vector<std::string> vTexts;
  // The function keeps a pointer to this object, so the boxes must outlive the form they were
  // given to. The scenarios declare them before the form and wait for it to close.
  std::function<void(const std::string&)> Fn() {
    return [this](const std::string& s) { vTexts.push_back(s); };
  }
};

// The result is a weak reference and not an owner: wx deletes the frame some time after it is
// closed, and the reference turns null then. That is how the scenarios see that a window has
// really gone.
wxWeakRef<TForm1> StartForm(const CMedia& media, const fs::path& rootC, int64_t nFree, CBoxes& boxes,
                            int* pFreeCalls = nullptr) {
  qc::ui::CFormOptions options;
  options.strProgramPath = media.program.string();
  options.drives = qc::CDriveMap(rootC.string());
  // A fixed answer in place of the real disk's, so the log lines and the free-space decision are
  // the same on any machine.
  options.fnFreeOnC = [nFree, pFreeCalls] {
    if (pFreeCalls) ++*pFreeCalls;
    return nFree;
  };
  options.fnMessageBox = boxes.Fn();
  wxWeakRef<TForm1> pForm = new TForm1(std::move(options));
  pForm->Show();
  return pForm;
}

// On false the form may be gone already, so the caller must not use it. The wait also ends when
// the form disappears, which would otherwise cost the full 30 seconds.
bool WaitShown(const wxWeakRef<TForm1>& pForm) {
  const bool bOk = WaitUntil([&] { return !pForm || pForm->FormShowDone(); }, 30000);
  Check(bOk && pForm, "FormShow finishes");
  return bOk && pForm;
}

// Hands the press straight to the button's handler and returns when that has finished, so callers
// can compare log and disk on the next line. It needs neither focus nor the mouse and does not ask
// whether the button is enabled; TestRoom relies on that to show that a press without room has no
// effect.
void ClickCopia(TForm1* pForm) {
  wxCommandEvent event(wxEVT_BUTTON, pForm->btnCopia->GetId());
  event.SetEventObject(pForm->btnCopia);
  pForm->btnCopia->GetEventHandler()->ProcessEvent(event);
}

// Close only starts the end of the window; its deletion needs the event loop that WaitUntil runs.
// A form that is gone already is fine.
void CloseAndWait(wxWeakRef<TForm1>& pForm) {
  if (!pForm) return;
  pForm->Close();
  Check(WaitUntil([&] { return !pForm; }, 10000), "the form closes");
}

// The five lines of a start that reached its verdict, so the first line of a copy has index 5. The
// required space leaves out the program file, which is not copied, although the free-space rule in
// TestRoom counts it.
std::vector<std::string> StartLines(const CMedia& media, int64_t nFree, const std::string& strLast) {
  return {"Inizializzazione in corso", "Copia da: " + media.strSource,
          "Spazio richiesto: " + Grouped(media.nTotal - media.nProgramSize) + " byte (" +
              std::to_string(CopiedFiles().size()) + " file)",
          "Spazio libero su C: " + Grouped(nFree) + " byte", strLast};
}

// The log names the file without its folder: docs/a.txt with its 6 bytes gives "Copiato a.txt [6
// byte]", and grande.dat with 300 * 1024 + 17 bytes gives "Copiato grande.dat [307.217 byte]".
std::string CopiedLine(const CMediaFile& file) {
  return "Copiato " + fs::path(file.strRel).filename().string() + " [" +
         Grouped(static_cast<int64_t>(file.strBytes.size())) + " byte]";
}

// For docs/sub this gives "Creata directory C:\INSTALL\docs\sub\".
std::string CreatedLine(const std::string& strRel) { return "Creata directory " + DrivePath("C:\\INSTALL\\", strRel) + "\\"; }

// The lines of a whole copy, in any order, and each folder before its files.
void CheckCopyLines(const std::vector<std::string>& vLines, size_t nFirst, const std::string& strWhat) {
  // nFirst is cut to the log's length, so a log that is too short gives an empty set and a failed
  // check instead of a range past the end. Multisets leave the order free but still notice a line
  // that is missing or logged twice.
  std::multiset<std::string> got(vLines.begin() + static_cast<long>(std::min(nFirst, vLines.size())), vLines.end());
  std::multiset<std::string> expected{"=== Copia completata ==="};
  for (const auto& file : CopiedFiles()) expected.insert(CopiedLine(file));
  for (const auto& strFolder : kCopiedFolders) expected.insert(CreatedLine(strFolder));
  Check(got == expected, strWhat + ": the copy's lines are one per folder and file");
  Check(!vLines.empty() && vLines.back() == "=== Copia completata ===", strWhat + ": the last line");
  // A line that is not found gets the log's length as its position, so a missing folder line can't
  // pass as coming before its file.
  auto at = [&](const std::string& s) { return std::find(vLines.begin(), vLines.end(), s) - vLines.begin(); };
  for (const auto& file : CopiedFiles()) {
    const fs::path parent = fs::path(file.strRel).parent_path();
    // Files directly in the source have no folder line here; the line for the destination itself
    // lies before nFirst and is checked by the caller.
    if (!parent.empty())
      Check(at(CreatedLine(parent.string())) < at(CopiedLine(file)), strWhat + ": " + parent.string() + " is made before " + file.strRel);
  }
}

// Holds for media on a writable file system, where the folders in kSkipped must be left out. dest
// is the mapped C:\INSTALL.
void CheckTree(const fs::path& dest, const std::string& strWhat) {
  for (const auto& file : CopiedFiles())
    Check(fs::is_regular_file(dest / file.strRel) && ReadAll(dest / file.strRel) == file.strBytes,
          strWhat + ": " + file.strRel + " copied byte for byte");
  for (const auto& strFolder : kCopiedFolders) Check(fs::is_directory(dest / strFolder), strWhat + ": folder " + strFolder);
  for (const auto& strSkip : kSkipped) Check(!fs::exists(dest / strSkip), strWhat + ": " + strSkip + " skipped");
  Check(!fs::exists(dest / "quorracopy"), strWhat + ": the program file is not copied");
  // dest is itself called INSTALL, so the source's inner folder belongs at dest/INSTALL and must
  // not appear one level deeper.
  Check(!fs::exists(dest / "INSTALL" / "INSTALL"), strWhat + ": the inner INSTALL folder lands once");
  // The checks above find what is missing or wrong; counting the files finds what should not be
  // there at all.
  size_t nFiles = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dest))
    if (entry.is_regular_file()) ++nFiles;
  CheckEq(nFiles, CopiedFiles().size(), strWhat + ": nothing else lands under D");
}

struct CPlace {
  const char* pszName;
  wxWindow* pWindow;
  wxWindow* pParent;
  // Position within pParent, not within the window: the buttons' 8,8 is measured from the corner
  // of Panel2.
  wxRect rc;
  const char* pszHint;
};

// Needs a form whose start has finished, because lblDest holds the destination and its final width
// only then.
void CheckLayout(TForm1* pForm) {
  CheckEq(pForm->GetClientSize(), wxSize(462, 375), "client area");
  Check(!pForm->HasFlag(wxRESIZE_BORDER) && !pForm->HasFlag(wxMAXIMIZE_BOX) && !pForm->HasFlag(wxMINIMIZE_BOX) &&
            pForm->HasFlag(wxCLOSE_BOX) && pForm->HasFlag(wxSYSTEM_MENU),
        "fixed border, only the system menu and close box");
  wxWindow* pClient = pForm->ClientPanel();
  CheckEq(pClient->GetRect(), wxRect(0, 0, 462, 375), "the panel fills the client area");
  const CPlace places[] = {
      {"Panel2", pForm->Panel2, pClient, {8, 8, 113, 145}, ""},
      {"btnCopia", pForm->btnCopia, pForm->Panel2, {8, 8, 96, 32}, "Avvia la copia dei file"},
      {"Gauge", pForm->Gauge, pForm->Panel2, {8, 54, 96, 32}, "Mostra il progredire della copia"},
      {"btnTermina", pForm->btnTermina, pForm->Panel2, {8, 104, 96, 32}, "Esce dal programma"},
      {"Memo1", pForm->Memo1, pClient, {128, 8, 329, 145}, "Informazioni sull'operazione"},
      {"Label1", pForm->Label1, pClient, {8, 165, 133, 16}, "Cartella di destinazione della copia"},
      {"Memo2", pForm->Memo2, pClient, {8, 192, 449, 177}, "Testo di accompagnamento"},
  };
  qc::ui::CHintManager& hints = qc::ui::TzShowApp::Instance()->Hints();
  for (const auto& place : places) {
    CheckEq(place.pWindow->GetRect(), place.rc, std::string(place.pszName) + " place and size");
    Check(place.pWindow->GetParent() == place.pParent, std::string(place.pszName) + " parent");
    CheckEq(hints.HintOf(place.pWindow), std::string(place.pszHint), std::string(place.pszName) + " hint");
  }
  // lblDest starts at 152,165 and is at least 40x16, wider when D is longer.
  const wxRect rcDest = pForm->lblDest->GetRect();
  Check(rcDest.GetPosition() == wxPoint(152, 165) && rcDest.width >= 40 && rcDest.height >= 16, "lblDest place");
  // The text is measured with the label's own font, since its width depends on the fonts of the
  // machine and can't be a fixed number.
  int nDestWidth = 0;
  pForm->lblDest->GetTextExtent(pForm->lblDest->GetLabel(), &nDestWidth, nullptr);
  Check(nDestWidth > 40 && rcDest.width >= nDestWidth, "lblDest grew to hold D");
  CheckEq(hints.HintOf(pForm->lblDest), std::string("Cartella di destinazione della copia"), "lblDest hint");
  CheckEq(pForm->btnCopia->GetLabel().utf8_string(), std::string("&Copia"), "btnCopia caption");
  CheckEq(pForm->btnTermina->GetLabel().utf8_string(), std::string("&Termina"), "btnTermina caption");
  CheckEq(pForm->Label1->GetLabel().utf8_string(), std::string("Directory destinazione:"), "Label1 caption");
  int nLabelWidth = 0;
  pForm->Label1->GetTextExtent(pForm->Label1->GetLabel(), &nLabelWidth, nullptr);
  Check(nLabelWidth <= 133, "Label1's text fits its width");
  for (qc::ui::CMemo* pMemo : {pForm->Memo1, pForm->Memo2})
    Check(!pMemo->IsEditable() && !pMemo->AcceptsFocusFromKeyboard() && pMemo->IsMultiLine(),
          "memos are read-only multi-line and out of the tab order");
  CheckEq(pForm->Memo1->GetFont().GetFaceName().utf8_string(), std::string("Times New Roman"), "memo font");
  CheckEq(pForm->Memo1->GetForegroundColour(), *wxBLACK, "memo text colour");
  CheckEq(pForm->Gauge->ForeColor(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), "gauge bar colour");
}

// The glyphs: both images of each button with their transparent colour masked out.
void CheckGlyphs(TForm1* pForm) {
  const struct {
    const char* pszName;
    qc::ui::TzBitColBtn* pButton;
    wxColour colour;
  } buttons[] = {{"btnCopia", pForm->btnCopia, wxColour(128, 0, 0)}, {"btnTermina", pForm->btnTermina, wxColour(0, 128, 0)}};
  for (const auto& b : buttons) {
    CheckEq(b.pButton->TransparentColor(), b.colour, std::string(b.pszName) + " transparent colour");
    for (const wxBitmap* pBmp : {&b.pButton->Glyph(), &b.pButton->GlyphDisabled()}) {
      Check(pBmp->IsOk(), std::string(b.pszName) + " glyph exists");
      if (!pBmp->IsOk()) continue;
      const wxImage img = pBmp->ConvertToImage();
      int nClear = 0, nSeen = 0, nOpaqueInColour = 0;
      for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) {
          // The converted image can carry its transparency as an alpha channel or as a mask
          // colour; either way the pixel is sorted into clear or seen.
          const bool bClear = img.HasAlpha() ? img.GetAlpha(x, y) == 0 : img.IsTransparent(x, y);
          (bClear ? nClear : nSeen)++;
          if (!bClear && img.GetRed(x, y) == b.colour.Red() && img.GetGreen(x, y) == b.colour.Green() &&
              img.GetBlue(x, y) == b.colour.Blue())
            ++nOpaqueInColour;
        }
      // Both kinds of pixel have to occur, so a glyph that is wholly clear or wholly opaque fails,
      // and no visible pixel may still have the background colour.
      Check(nClear > 0 && nSeen > 0 && nOpaqueInColour == 0,
            std::string(b.pszName) + " glyph: its background colour is see-through, the drawing is not");
    }
    const wxImage imgNormal = b.pButton->Glyph().ConvertToImage();
    const wxImage imgDisabled = b.pButton->GlyphDisabled().ConvertToImage();
    // wxImage keeps three bytes per pixel, with alpha stored apart. The sizes are compared before
    // the bytes, so std::equal does not run past a smaller disabled image.
    const size_t nBytes = static_cast<size_t>(imgNormal.GetWidth() * imgNormal.GetHeight() * 3);
    Check(imgNormal.GetSize() == imgDisabled.GetSize() &&
              !std::equal(imgNormal.GetData(), imgNormal.GetData() + nBytes, imgDisabled.GetData()),
          std::string(b.pszName) + " has a distinct disabled image");
  }
}

// The screen pixels of the frame; the real screen, not a drawing of the window.
void Screenshot(TForm1* pForm) {
  // The picture is taken from the screen, so the window has to be on top and painted; the short
  // wait lets the drawing arrive there.
  pForm->Raise();
  pForm->Refresh();
  pForm->Update();
  Settle(300);
  const wxRect rc = pForm->GetScreenRect();
  wxBitmap bmp(rc.width, rc.height, 24);
  {
    // The block ends the memory DC, which frees the bitmap before it is converted.
    wxScreenDC screen;
    wxMemoryDC mem(bmp);
    mem.Blit(0, 0, rc.width, rc.height, &screen, rc.x, rc.y);
  }
  const wxImage img = bmp.ConvertToImage();
  std::set<uint32_t> colours;
  // Every third pixel in both directions is sampled, and no further row is begun once ten colours
  // are known. Five are enough to pass.
  for (int y = 0; y < img.GetHeight() && colours.size() < 10; y += 3)
    for (int x = 0; x < img.GetWidth(); x += 3)
      colours.insert((uint32_t(img.GetRed(x, y)) << 16) | (uint32_t(img.GetGreen(x, y)) << 8) | img.GetBlue(x, y));
  Check(colours.size() >= 5, "the screenshot shows the window (not one flat colour)");
  // Saved in the build folder and not in the temporary one, so it is still there after the
  // clean-up.
  const std::string strPng = std::string(QC_BINARY_DIR) + "/quorracopy.png";
  Check(img.SaveFile(strPng, wxBITMAP_TYPE_PNG), "screenshot saved as " + strPng);
  std::printf("screenshot: %s\n", strPng.c_str());
}

// The hint of a control appears where the mouse rests, in yellow, even on a
// disabled control, and goes when the mouse leaves.
void CheckHint(TForm1* pForm, wxWindow* pControl, const std::string& strHint, bool bClick = false) {
  // The pointer is really moved, so the control's centre must be visible on the screen and not
  // covered by another window.
  qc::ui::CHintManager& hints = qc::ui::TzShowApp::Instance()->Hints();
  wxUIActionSimulator sim;
  const wxRect rc = pControl->GetScreenRect();
  sim.MouseMove(rc.x + rc.width / 2, rc.y + rc.height / 2);
  const bool bShown = WaitUntil([&] { return hints.ShownFor() == pControl; }, 5000);
  Check(bShown, "hint appears over " + strHint);
  if (bShown) {
    const qc::ui::CHintWindow* pPopup = hints.Popup();
    Check(pPopup && pPopup->IsShown() && pPopup->Text() == strHint, "hint text " + strHint);
    Check(pPopup && pPopup->GetBackgroundColour() == wxColour(255, 255, 0), "hint colour is yellow");
  }
  if (bClick) {
    // A click hides the hint, and it stays away while the mouse stays.
    sim.MouseClick();
    Check(WaitUntil([&] { return hints.ShownFor() == nullptr; }, 5000), "a click hides the hint");
    // Longer than the delay before a hint appears: with the 900 ms set in OnInit this waits 1300
    // ms, so a hint that was going to return would have done so.
    Settle(hints.Pause() + 400);
    Check(hints.ShownFor() == nullptr, "the hint does not come back after a click");
  }
  const wxRect rcForm = pForm->GetScreenRect();
  // A point outside the frame, past its bottom right corner. It also leaves the pointer off the
  // controls for what follows.
  sim.MouseMove(rcForm.GetRight() + 50, rcForm.GetBottom() + 50);
  Check(WaitUntil([&] { return hints.ShownFor() == nullptr; }, 5000), "hint goes when the mouse leaves");
}

// ---------------------------------------------------------------- scenarios

void TestCopy(const fs::path& tmp) {
  const CMedia media = MakeMedia(tmp / "media");
  const fs::path rootC = tmp / "c1";
  fs::create_directories(rootC);
  // More than 32 bits can hold, and long enough to need three separators: 123.456.789.012.
  const int64_t nFree = 123456789012LL;
  CBoxes boxes;
  wxWeakRef<TForm1> pForm = StartForm(media, rootC, nFree, boxes);
  if (!WaitShown(pForm)) return;

  CheckLayout(pForm);
  CheckGlyphs(pForm);
  CheckEq(pForm->GetTitle().utf8_string(),
          std::string("Quorra Copy v2.0 - \xC2\xA9 2026 Brisendal. Tutti i diritti riservati"), "caption");
  CheckLines(pForm->Memo2->Lines(), kTestoLines, "Memo2 holds testo.txt");
  CheckLines(pForm->Memo1->Lines(), StartLines(media, nFree, "Pronto per la copia"), "Memo1 after the start");
  CheckEq(pForm->lblDest->GetLabel().utf8_string(), std::string("C:\\INSTALL\\"), "lblDest shows D");
  Check(pForm->btnCopia->IsEnabled() && pForm->btnTermina->IsEnabled(), "both buttons enabled when ready");
  // With seven copied files the maximum has to be 6. The message's count includes the program
  // file: 8 - 2 gives the same 6.
  Check(pForm->Gauge->MinValue() == 0 && pForm->Gauge->MaxValue() == static_cast<int64_t>(CopiedFiles().size()) - 1 &&
            pForm->Gauge->Progress() == 0,
        "gauge: 0 to files - 2, at 0");
  CheckHint(pForm, pForm->btnCopia, "Avvia la copia dei file");
  // The click lands on a read-only memo, so trying out the hint does not start anything.
  CheckHint(pForm, pForm->Memo2, "Testo di accompagnamento", true);

  ClickCopia(pForm);
  CheckTree(rootC / "INSTALL", "first copy");
  const std::vector<std::string> vLines = pForm->Memo1->Lines();
  Check(vLines.size() > 6 && vLines[5] == "Creata directory C:\\INSTALL\\", "D is created first");
  CheckCopyLines(vLines, 6, "first copy");
  Check(!pForm->btnCopia->IsEnabled() && pForm->btnTermina->IsEnabled(), "after the copy only Termina is enabled");
  CheckEq(pForm->Gauge->Progress(), pForm->Gauge->MaxValue(), "the gauge is full");
  CheckEq(pForm->Gauge->PercentDone(), 100, "the gauge shows 100%");
  Check(boxes.vTexts.empty(), "no message box during a good copy");
  Screenshot(pForm);

  // Termina closes the window.
  wxCommandEvent termina(wxEVT_BUTTON, pForm->btnTermina->GetId());
  termina.SetEventObject(pForm->btnTermina);
  pForm->btnTermina->GetEventHandler()->ProcessEvent(termina);
  Check(WaitUntil([&] { return !pForm; }, 10000), "Termina closes the window");

  // Again over the same C:, with a changed file there: it is overwritten.
  WriteAll(rootC / "INSTALL" / "docs" / "a.txt", "changed on C: since the first copy, and longer\n");
  pForm = StartForm(media, rootC, nFree, boxes);
  if (!WaitShown(pForm)) return;
  ClickCopia(pForm);
  const std::vector<std::string> vAgain = pForm->Memo1->Lines();
  Check(vAgain.size() > 6 && vAgain[5] == "Directory C:\\INSTALL\\ gi\xC3\xA0 esistente", "the second copy finds D");
  // Only the line for the destination itself changes on a second run. The folders below it are
  // expected to be logged as created again although they exist.
  CheckCopyLines(vAgain, 6, "second copy");
  // The file changed above is longer than its source, so the byte comparison would also notice an
  // overwrite that left the old tail behind.
  CheckTree(rootC / "INSTALL", "second copy");
  CloseAndWait(pForm);
}

// The free-space rule: the copy needs strictly more room than its total.
void TestRoom(const fs::path& tmp) {
  const CMedia media = MakeMedia(tmp / "media-room");
  // The limit is the total with the program file, not the smaller figure shown in the log. A free
  // space equal to that total is refused, one byte more is accepted.
  const struct {
    int64_t nFree;
    bool bReady;
  } cases[] = {{media.nTotal, false}, {media.nTotal - 1, false}, {media.nTotal + 1, true}, {0, false}};
  int nCase = 0;
  for (const auto& c : cases) {
    const std::string strCase = "room case " + std::to_string(nCase);
    // nCase is raised here, after the case's name was made, so further down the first case is the
    // one where nCase is 1.
    const fs::path rootC = tmp / ("c-room-" + std::to_string(nCase++));
    fs::create_directories(rootC);
    CBoxes boxes;
    wxWeakRef<TForm1> pForm = StartForm(media, rootC, c.nFree, boxes);
    if (!WaitShown(pForm)) return;
    CheckLines(pForm->Memo1->Lines(), StartLines(media, c.nFree, c.bReady ? "Pronto per la copia" : "Spazio insufficiente!"),
               strCase);
    // Without room Termina is grey as well, so the form is closed below through its window and not
    // through the button.
    Check(pForm->btnCopia->IsEnabled() == c.bReady && pForm->btnTermina->IsEnabled() == c.bReady, strCase + " buttons");
    if (!c.bReady) {
      if (nCase == 1) CheckHint(pForm, pForm->btnCopia, "Avvia la copia dei file");  // a disabled button has its hint
      ClickCopia(pForm);  // a grey button does nothing
      // Not even the destination folder may have been made.
      Check(fs::is_empty(rootC), strCase + ": nothing copied");
      Check(pForm->Memo1->Lines().back() == "Spazio insufficiente!", strCase + ": no copy started");
    }
    CloseAndWait(pForm);
  }
}

// A file that vanished after the start stops the copy with the error in the
// log and a message box; what was copied stays.
void TestFailedCopy(const fs::path& tmp) {
  const CMedia media = MakeMedia(tmp / "media-fail");
  const fs::path rootC = tmp / "c-fail";
  fs::create_directories(rootC);
  CBoxes boxes;
  wxWeakRef<TForm1> pForm = StartForm(media, rootC, 1LL << 40, boxes);
  if (!WaitShown(pForm)) return;
  // Removed only after the start has finished, so the form has already counted the file and meets
  // its absence during the copy.
  fs::remove(media.folder / "docs" / "sub" / "c.txt");
  ClickCopia(pForm);
  const std::vector<std::string> vLines = pForm->Memo1->Lines();
  Check(boxes.vTexts.size() == 1 && !boxes.vTexts[0].empty(), "one message box for the failed copy");
  Check(!boxes.vTexts.empty() && !vLines.empty() && vLines.back() == boxes.vTexts[0],
        "the error is the log's last line");
  Check(std::find(vLines.begin(), vLines.end(), "=== Copia completata ===") == vLines.end(), "the copy did not complete");
  Check(!pForm->btnCopia->IsEnabled() && !pForm->btnTermina->IsEnabled(), "both buttons disabled after the error");
  Check(!fs::exists(rootC / "INSTALL" / "docs" / "sub" / "c.txt"), "the failed file is not on C:");
  // How many files come before the missing one depends on the order in which the folders are read,
  // so no fixed number is expected. The log decides: a file is on C: exactly when its line is
  // there.
  int nCopied = 0;
  for (const auto& file : CopiedFiles()) {
    if (file.strRel == "docs/sub/c.txt") continue;
    const bool bLogged = std::find(vLines.begin(), vLines.end(), CopiedLine(file)) != vLines.end();
    const fs::path target = rootC / "INSTALL" / file.strRel;
    Check(bLogged == fs::exists(target), file.strRel + ": on C: exactly when logged as copied");
    if (bLogged) {
      Check(ReadAll(target) == file.strBytes, file.strRel + ": what was copied stays intact");
      ++nCopied;
    }
  }
  // Counts files under any name, so a partial file left under another name would be noticed too.
  size_t nFilesOnC = 0;
  for (const auto& entry : fs::recursive_directory_iterator(rootC))
    if (entry.is_regular_file()) ++nFilesOnC;
  CheckEq(nFilesOnC, static_cast<size_t>(nCopied), "no half-written file is left on C:");
  CloseAndWait(pForm);
}

// Records each close the form gets: busy or not, and its log at that moment.
struct CCloseWatch {
  std::vector<bool> vBusy;
  std::vector<std::vector<std::string>> vLog;
  void Attach(TForm1* pForm) {
    // The handler bound last runs first, so the state is recorded before the form reacts to the
    // close. Skip then passes the event on; without it the form would never see it. The watch is
    // used through this, so it has to outlive the form.
    pForm->Bind(wxEVT_CLOSE_WINDOW, [this, pForm](wxCloseEvent& event) {
      vBusy.push_back(pForm->IsBusy());
      vLog.push_back(pForm->Memo1->Lines());
      event.Skip();
    });
  }
};

// Closing while the start counts, or while the copy runs, stops the work
// and then closes the window; nothing copied is removed.
void TestCloseWhileBusy(const fs::path& tmp) {
  const CMedia media = MakeMedia(tmp / "media-close");
  {
    const fs::path rootC = tmp / "c-close-start";
    fs::create_directories(rootC);
    CBoxes boxes;
    int nFreeCalls = 0;
    qc::ui::CFormOptions options;
    options.strProgramPath = media.program.string();
    options.drives = qc::CDriveMap(rootC.string());
    // Counts the call and then answers 2 to the power of 40 bytes, far more than the media needs.
    options.fnFreeOnC = [&] { return ++nFreeCalls, int64_t{1} << 40; };
    options.fnMessageBox = boxes.Fn();
    wxWeakRef<TForm1> pForm = new TForm1(std::move(options));
    CCloseWatch watch;
    watch.Attach(pForm);
    pForm->Show();
    // The weak reference is copied into the call, so it does nothing if the form has gone by the
    // time it runs.
    pForm->CallAfter([pForm] { if (pForm) pForm->Close(); });  // arrives while FormShow processes messages
    Check(WaitUntil([&] { return !pForm; }, 20000), "a close during the start closes the window");
    // The test closes once but two closes are expected, {busy, not busy}: the form holds back the
    // first, stops its work and then closes by itself.
    Check(watch.vBusy.size() == 2 && watch.vBusy[0] && !watch.vBusy[1], "the first close is held while busy, the second ends");
    Check(!watch.vLog.empty() && watch.vLog[0].size() >= 2 && watch.vLog[0][0] == "Inizializzazione in corso",
          "the close came while the start ran");
    // The start asks for the free space after counting, so no call means that it was stopped
    // before that point.
    CheckEq(nFreeCalls, 0, "the start stopped before it asked for the free space");
    Check(boxes.vTexts.empty(), "no message box for a close");
  }
  {
    const fs::path rootC = tmp / "c-close-copy";
    fs::create_directories(rootC);
    CBoxes boxes;
    wxWeakRef<TForm1> pForm = StartForm(media, rootC, 1LL << 40, boxes);
    if (!WaitShown(pForm)) return;
    CCloseWatch watch;
    watch.Attach(pForm);
    // Queued before the press, so it is already waiting when the copy first lets messages through.
    pForm->CallAfter([pForm] { if (pForm) pForm->Close(); });
    ClickCopia(pForm);
    Check(WaitUntil([&] { return !pForm; }, 20000), "a close during the copy closes the window");
    Check(!watch.vBusy.empty() && watch.vBusy[0], "the close arrived while the copy ran");
    // Whether the copy reached this file before the close is left open: it may be missing, but if
    // it is there it must be complete.
    Check(!fs::exists(rootC / "INSTALL" / "grande.dat") || ReadAll(rootC / "INSTALL" / "grande.dat") == CopiedFiles()[2].strBytes,
          "a file copied before the close stays whole");
  }
  {
    // The close box pressed while the error's message box is open.
    const fs::path rootC = tmp / "c-close-box";
    fs::create_directories(rootC);
    // Media of its own, because a file is removed from it below.
    const CMedia mediaGone = MakeMedia(tmp / "media-close-box");
    // Declared before the options because the message-box function refers to it. It is set only
    // afterwards, which is early enough: the function is called when the copy fails.
    wxWeakRef<TForm1> pForm;
    int nBoxes = 0;
    qc::ui::CFormOptions options;
    options.strProgramPath = mediaGone.program.string();
    options.drives = qc::CDriveMap(rootC.string());
    options.fnFreeOnC = [] { return int64_t{1} << 40; };
    // Takes the place of the box and asks for the close from within it, while the copy's error
    // handling is still on the stack.
    options.fnMessageBox = [&](const std::string&) {
      ++nBoxes;
      if (pForm) pForm->Close();
    };
    pForm = new TForm1(std::move(options));
    pForm->Show();
    if (!WaitShown(pForm)) return;
    fs::remove(mediaGone.folder / "grande.dat");
    ClickCopia(pForm);
    Check(WaitUntil([&] { return !pForm; }, 20000), "a close while the error is shown closes the window afterwards");
    CheckEq(nBoxes, 1, "the error was shown once");
  }
}

// The folder overlaps: a program at the root of C: would copy C: into itself;
// a program already in its destination would copy onto its own files. Both
// are refused before the source is walked: nothing is counted or asked.
void TestOverlap(const fs::path& tmp) {
  const fs::path rootC = tmp / "c-overlap";
  const fs::path rootC2 = tmp / "c-root";
  fs::create_directories(rootC2);
  fs::copy_file(QC_PROGRAM, rootC2 / "quorracopy");
  WriteAll(rootC2 / "documenti" / "lettera.txt", "the rest of the drive\n");
  const struct {
    const char* pszCase;
    fs::path rootC;
    fs::path program;
    std::string strSource;
    std::string strDest;
  } cases[] = {
      {"program in its destination", rootC, rootC / "INSTALL" / "quorracopy", "C:\\INSTALL\\", "C:\\INSTALL\\"},
      // at a drive's root the destination is C:\quorracopy\, inside the source
      {"program at C:'s root", rootC2, rootC2 / "quorracopy", "C:\\", "C:\\quorracopy\\"},
  };
  // The media is laid out in the mapped C: itself, so its INSTALL folder is the very place the
  // copy would go to. Its path is then shown with C: and not with Z:, which is why the expected
  // source stands in the table.
  MakeMedia(rootC);
  for (const auto& c : cases) {
    CBoxes boxes;
    int nFreeCalls = 0;
    qc::ui::CFormOptions options;
    options.strProgramPath = c.program.string();
    options.drives = qc::CDriveMap(c.rootC.string());
    options.fnFreeOnC = [&] { return ++nFreeCalls, int64_t{1} << 40; };
    options.fnMessageBox = boxes.Fn();
    wxWeakRef<TForm1> pForm = new TForm1(std::move(options));
    pForm->Show();
    if (!WaitShown(pForm)) continue;
    CheckEq(pForm->Source(), c.strSource, std::string(c.pszCase) + ": S");
    CheckEq(pForm->lblDest->GetLabel().utf8_string(), c.strDest, std::string(c.pszCase) + ": D");
    // Three lines and no more: neither the required nor the free space is logged, which shows that
    // the start ended before counting.
    CheckLines(pForm->Memo1->Lines(),
               {"Inizializzazione in corso", "Copia da: " + c.strSource,
                "Destinazione sovrapposta all'origine: copia non possibile"},
               std::string(c.pszCase) + ": refused before anything is counted");
    CheckEq(nFreeCalls, 0, std::string(c.pszCase) + ": the free space is not asked");
    Check(!pForm->btnCopia->IsEnabled() && !pForm->btnTermina->IsEnabled(), std::string(c.pszCase) + ": buttons disabled");
    Check(boxes.vTexts.empty(), std::string(c.pszCase) + ": no message box");
    CloseAndWait(pForm);
  }
}

// The source folder gone between the start and Copia: it cannot be made the
// current folder, and the window says so in Italian.
void TestSourceGone(const fs::path& tmp) {
  const CMedia media = MakeMedia(tmp / "media-gone");
  const fs::path rootC = tmp / "c-gone";
  fs::create_directories(rootC);
  CBoxes boxes;
  wxWeakRef<TForm1> pForm = StartForm(media, rootC, 1LL << 40, boxes);
  if (!WaitShown(pForm)) return;
  // A rename is enough to make the path remembered since the start lead nowhere.
  fs::rename(media.folder, tmp / "media-gone" / "ALTROVE");
  ClickCopia(pForm);
  const std::string strExpected =
      "Errore di I/O: impossibile aprire la cartella " + media.strSource + " (file o cartella inesistente)";
  CheckLines(boxes.vTexts, {strExpected}, "source gone: the message box");
  const std::vector<std::string> vLines = pForm->Memo1->Lines();
  Check(!vLines.empty() && vLines.back() == strExpected, "source gone: the error is the log's last line");
  // The source has to be opened before the destination is made, so a failure here leaves no empty
  // INSTALL folder behind.
  Check(!fs::exists(rootC / "INSTALL"), "source gone: nothing is made on C:");
  Check(!pForm->btnCopia->IsEnabled() && !pForm->btnTermina->IsEnabled(), "source gone: both buttons disabled");
  CloseAndWait(pForm);
}

// A folder holding only the copier: nothing to copy, no testo.txt; and a
// program whose folder has no drive path form at all.
void TestBareStarts(const fs::path& tmp) {
  {
    const fs::path folder = tmp / "media-bare" / "INSTALL";
    fs::create_directories(folder);
    fs::copy_file(QC_PROGRAM, folder / "quorracopy");
    const fs::path rootC = tmp / "c-bare";
    fs::create_directories(rootC);
    CBoxes boxes;
    qc::ui::CFormOptions options;
    options.strProgramPath = (folder / "quorracopy").string();
    options.drives = qc::CDriveMap(rootC.string());
    options.fnFreeOnC = [] { return int64_t{5000}; };
    options.fnMessageBox = boxes.Fn();
    wxWeakRef<TForm1> pForm = new TForm1(std::move(options));
    pForm->Show();
    if (!WaitShown(pForm)) return;
    // tmp was made canonical in OnRun, so this matches the log without resolving the path again.
    const std::string strSource = DrivePath("Z:", folder) + "\\";
    CheckLines(pForm->Memo1->Lines(),
               {"Inizializzazione in corso", "Copia da: " + strSource, "Spazio richiesto: 0 byte (0 file)",
                "Spazio libero su C: 5.000 byte",
                // the program file alone is larger than 5,000 bytes and counts in the total
                "Spazio insufficiente!"},
               "only the copier, little room");
    Check(pForm->Memo2->Lines().empty(), "no testo.txt: Memo2 stays empty");
    // With no file to copy, the rule of files less one would give -1, below the minimum of 0; the
    // expected maximum is 1 instead.
    CheckEq(pForm->Gauge->MaxValue(), int64_t{1}, "the gauge keeps its maximum above its minimum");
    CloseAndWait(pForm);

    qc::ui::CFormOptions roomy;
    roomy.strProgramPath = (folder / "quorracopy").string();
    roomy.drives = qc::CDriveMap(rootC.string());
    roomy.fnFreeOnC = [] { return int64_t{1} << 40; };
    roomy.fnMessageBox = boxes.Fn();
    pForm = new TForm1(std::move(roomy));
    pForm->Show();
    if (!WaitShown(pForm)) return;
    ClickCopia(pForm);
    const std::vector<std::string> vLines = pForm->Memo1->Lines();
    // Skips the start's five lines, or fewer if the log is shorter, and compares what the copy
    // itself wrote.
    CheckLines(std::vector<std::string>(vLines.begin() + static_cast<long>(std::min<size_t>(5, vLines.size())), vLines.end()),
               {"Creata directory C:\\INSTALL\\", "=== Copia completata ==="}, "only the copier: the copy");
    Check(fs::is_directory(rootC / "INSTALL") && fs::is_empty(rootC / "INSTALL"), "only the copier: D is made, empty");
    Check(boxes.vTexts.empty(), "only the copier: no message box");
    CloseAndWait(pForm);
  }
  {
    // A backslash is an ordinary character in a Linux file name but the separator in a drive path,
    // so this folder, a single name, can't be written as one.
    const fs::path folder = tmp / "odd\\name" / "INSTALL";
    fs::create_directories(folder);
    fs::copy_file(QC_PROGRAM, folder / "quorracopy");
    CBoxes boxes;
    qc::ui::CFormOptions options;
    options.strProgramPath = (folder / "quorracopy").string();
    // Only a path for the map: the folder is not created, because the start ends before it would
    // be needed.
    options.drives = qc::CDriveMap((tmp / "c-odd").string());
    options.fnFreeOnC = [] { return int64_t{1} << 40; };
    options.fnMessageBox = boxes.Fn();
    wxWeakRef<TForm1> pForm = new TForm1(std::move(options));
    pForm->Show();
    if (!WaitShown(pForm)) return;
    const std::vector<std::string> vLines = pForm->Memo1->Lines();
    const std::string strExpected = "Errore di I/O: la cartella del programma non ha un percorso di unit\xC3\xA0 (" +
                                    (folder / "quorracopy").string() + ")";
    CheckLines(boxes.vTexts, {strExpected}, "a program folder without a drive path: the message box");
    CheckLines(vLines, {"Inizializzazione in corso", strExpected}, "a program folder without a drive path: the log");
    Check(!pForm->btnCopia->IsEnabled() && !pForm->btnTermina->IsEnabled(), "no drive path: both buttons disabled");
    CloseAndWait(pForm);
  }
}

// Why this process cannot mount a folder read-only; empty when it can. Set
// in main, before any thread starts: the mount namespace is per process.
std::string g_strNoMounts = "not tried";

// A pressed disc: every folder lacks write permission, and the medium is
// mounted read-only. There no folder counts as read-only: the whole tree is
// copied, the folder without write permission too (hidden folders are not).
void TestReadOnlyMedium(const fs::path& tmp) {
  const fs::path root = tmp / "media-disc";
  const CMedia media = MakeMedia(root);
  // The list starts with the source folder itself, which the recursive walk does not return.
  std::vector<fs::path> vFolders{media.folder};
  for (const auto& entry : fs::recursive_directory_iterator(media.folder))
    if (entry.is_directory()) vFolders.push_back(entry.path());
  for (const auto& folder : vFolders) ::chmod(folder.c_str(), 0555);
  // Two calls are needed: Linux ignores the read-only flag while making a bind mount and takes it
  // only on the remount. If either fails, the reason is kept and the scenario is skipped.
  if (g_strNoMounts.empty() &&
      (::mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
       ::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
    g_strNoMounts = std::string("read-only bind mount: ") + std::strerror(errno);
  // A skip is printed but not counted as a failure, since mounting depends on the rights the test
  // runs with.
  if (!g_strNoMounts.empty()) {
    std::printf("read-only medium: skipped, %s\n", g_strNoMounts.c_str());
    return;
  }
  const fs::path rootC = tmp / "c-disc";
  fs::create_directories(rootC);
  CBoxes boxes;
  wxWeakRef<TForm1> pForm = StartForm(media, rootC, 1LL << 40, boxes);
  // No early return here, unlike in other scenarios: the unmount after this block has to run even
  // when the form did not show, or the clean-up would meet a read-only mount.
  if (WaitShown(pForm)) {
    Check(pForm->Memo1->Lines().back() == "Pronto per la copia", "read-only medium: ready");
    ClickCopia(pForm);
    const std::vector<std::string> vLines = pForm->Memo1->Lines();
    Check(!vLines.empty() && vLines.back() == "=== Copia completata ===", "read-only medium: the copy completes");
    Check(boxes.vTexts.empty(), "read-only medium: no message box");
    std::vector<CMediaFile> vExpected = CopiedFiles();
    // The one addition to the usual list: the folder that a writable medium would have left out.
    vExpected.push_back({"sola/x.txt", "inside a read-only folder\n"});
    for (const auto& file : vExpected)
      Check(ReadAll(rootC / "INSTALL" / file.strRel) == file.strBytes, "read-only medium: " + file.strRel + " copied");
    for (const auto& strFolder : kCopiedFolders)
      Check(fs::is_directory(rootC / "INSTALL" / strFolder), "read-only medium: folder " + strFolder);
    Check(!fs::exists(rootC / "INSTALL" / ".nascosta"), "read-only medium: the hidden folder is skipped");
    CloseAndWait(pForm);
  }
  ::umount2(root.c_str(), MNT_DETACH);
}

// ---------------------------------------------------------------- single instance

pid_t Spawn(const fs::path& program, const fs::path& rootC) {
  // An inherited value of the variable is dropped before the new one is added, because with two
  // entries of one name the program might read the old one.
  std::vector<std::string> vEnv;
  for (char** p = environ; *p; ++p)
    if (std::string(*p).rfind("QUORRACOPY_DRIVE_C=", 0) != 0) vEnv.emplace_back(*p);
  vEnv.push_back("QUORRACOPY_DRIVE_C=" + rootC.string());
  // Pointers into the strings of vEnv, so they are taken only when that vector is complete; a
  // later push_back could move the strings and leave the pointers dangling.
  std::vector<char*> vEnvp;
  for (auto& s : vEnv) vEnvp.push_back(s.data());
  vEnvp.push_back(nullptr);
  std::string strArg0 = program.string();
  char* argv[] = {strArg0.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn reports failure through its result; callers see it as -1 and test for a pid above
  // zero.
  if (::posix_spawn(&pid, strArg0.c_str(), nullptr, nullptr, argv, vEnvp.data()) != 0) return -1;
  return pid;
}

// True when /proc/locks shows pid holding a lock on the file's inode.
bool HoldsLock(pid_t pid, const std::string& strLock) {
  struct stat st {};
  // Before the program has made its lock file this is simply false, so the function can be polled
  // from the moment of the start.
  if (::stat(strLock.c_str(), &st) != 0) return false;
  std::ifstream in("/proc/locks");
  std::string strLine;
  while (std::getline(in, strLine)) {
    // A line reads like "1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF". The fifth field is the
    // pid, and the part of the sixth after its last colon, here 5678, is the inode. A process
    // still waiting for a lock has "->" as its second field and so is not taken for a holder.
    std::istringstream is(strLine);
    std::string strId, strKind, strMode, strAccess, strPid, strDev;
    is >> strId >> strKind >> strMode >> strAccess >> strPid >> strDev;
    if (strKind != "FLOCK" || strPid != std::to_string(pid)) continue;
    const size_t nColon = strDev.rfind(':');
    if (nColon != std::string::npos && strDev.substr(nColon + 1) == std::to_string(st.st_ino)) return true;
  }
  return false;
}

// For waiting on other processes: it sleeps between tries and does not run the window system, so
// it can't be used for something the form has to do.
bool PollFor(const std::function<bool()>& fn, int nMs) {
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
  while (!fn()) {
    if (std::chrono::steady_clock::now() >= tEnd) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Waits (bounded) for pid to end by itself; its wait status, or -1.
int ReapWithin(pid_t pid, int nMs) {
  int nStatus = -1;
  // With WNOHANG waitpid gives 0 while the process runs and its pid once it has ended. A returned
  // status means the process has been reaped, so its pid must not be waited for or signalled
  // again.
  const bool bEnded = PollFor([&] { return ::waitpid(pid, &nStatus, WNOHANG) == pid; }, nMs);
  return bEnded ? nStatus : -1;
}

void Stop(pid_t pid) {
  // Zero and negative numbers would make kill address whole groups of processes instead of one.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Ten seconds to end after the polite signal, then a forced end, so no program outlives the
  // test.
  if (ReapWithin(pid, 10000) == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

void TestSingleInstance(const fs::path& tmp) {
  const fs::path rootC = tmp / "c-instance";
  fs::create_directories(rootC);
  const struct {
    fs::path program;
  } copies[] = {{tmp / "media-i1" / "INSTALL" / "quorracopy"}, {tmp / "media-i2" / "INSTALL" / "quorracopy"}};
  for (const auto& c : copies) {
    fs::create_directories(c.program.parent_path());
    fs::copy_file(QC_PROGRAM, c.program);
  }
  // The paths are made canonical first because the lock depends on the program file's path; the
  // test has to arrive at the same name as the running program.
  const std::string strLock1 = qc::ui::TzShowApp::LockFileFor(fs::canonical(copies[0].program).string());
  const std::string strLock2 = qc::ui::TzShowApp::LockFileFor(fs::canonical(copies[1].program).string());
  Check(strLock1 != strLock2, "each program file has its own lock");

  const pid_t pidFirst = Spawn(copies[0].program, rootC);
  Check(pidFirst > 0, "the first program starts");
  if (pidFirst <= 0) return;
  // The second start has to wait for this. Started earlier, it could take the lock first, and the
  // two would change roles.
  Check(PollFor([&] { return HoldsLock(pidFirst, strLock1); }, 20000), "the first program holds its lock");

  const pid_t pidSecond = Spawn(copies[0].program, rootC);
  const int nStatus = pidSecond > 0 ? ReapWithin(pidSecond, 20000) : -1;
  // -1 means that it was still running after 20 seconds, so it has to be stopped here.
  if (nStatus == -1 && pidSecond > 0) Stop(pidSecond);
  Check(nStatus != -1 && WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0,
        "a second start of the same program file ends by itself with status 0");

  // Another program file is another program: it runs beside the first.
  const pid_t pidOther = Spawn(copies[1].program, rootC);
  Check(pidOther > 0 && PollFor([&] { return HoldsLock(pidOther, strLock2); }, 20000),
        "a copy of the program at another path runs beside the first");
  // A result of 0 means running and not reaped, so Stop can still signal and reap it below.
  Check(::waitpid(pidFirst, nullptr, WNOHANG) == 0, "the first program still runs");
  Stop(pidOther);
  Stop(pidFirst);
}

// ---------------------------------------------------------------- the run

class CTestApp : public wxApp {
 public:
  bool OnInit() override {
    // wx would otherwise take the deletion of the last frame as the end of the application, and
    // here that happens after nearly every scenario.
    SetExitOnFrameDelete(false);
    // Needed for the PNG handler that Screenshot saves with.
    wxInitAllImageHandlers();
    // Made before the first form, since the layout and hint checks reach it through Instance().
    m_pShowApp = std::make_unique<qc::ui::TzShowApp>();
    m_pShowApp->SetTitle("Quorra Copy");
    m_pShowApp->Hints().SetColor(wxColour(255, 255, 0));
    m_pShowApp->Hints().SetPause(900);
    return true;
  }

  // Takes the place of the usual main loop: the scenarios run one after another in here, and
  // events are handled in their waits. The result becomes the exit status.
  int OnRun() override {
    // A writable array, because mkdtemp puts the chosen name into it.
    char szTemplate[] = "/tmp/qcui-XXXXXX";
    if (!::mkdtemp(szTemplate)) return 2;
    const fs::path tmp = fs::canonical(szTemplate);
    const fs::path cwd = fs::current_path();
    // An exception counts as one failure and skips the remaining scenarios, but the clean-up below
    // still runs.
    try {
      TestCopy(tmp);
      TestRoom(tmp);
      TestFailedCopy(tmp);
      TestCloseWhileBusy(tmp);
      TestOverlap(tmp);
      TestSourceGone(tmp);
      TestReadOnlyMedium(tmp);
      TestBareStarts(tmp);
      TestSingleInstance(tmp);
    } catch (const std::exception& e) {
      Check(false, std::string("exception: ") + e.what());
    }
    // A copy makes its source the current folder, so the process may be standing inside the tree
    // that is about to be deleted.
    fs::current_path(cwd);
    std::error_code ec;
    // Entries can't be deleted from a folder without write permission, and sola and the disc media
    // have such folders. The error code keeps a failed clean-up from throwing.
    for (const auto& entry : fs::recursive_directory_iterator(tmp, ec))
      if (entry.is_directory()) ::chmod(entry.path().c_str(), 0755);
    fs::remove_all(tmp, ec);
    std::printf("%s\n", g_nFailures == 0 ? "copier window: all checks passed" : "copier window: FAILED");
    return g_nFailures == 0 ? 0 : 1;
  }

  int OnExit() override {
    m_pShowApp->EndHints();
    return wxApp::OnExit();
  }

 private:
  std::unique_ptr<qc::ui::TzShowApp> m_pShowApp;
};

}  // namespace

// Without a main of its own, because the one below has work to do before wx starts.
wxIMPLEMENT_APP_NO_MAIN(CTestApp);

// The mounts are made private so that what TestReadOnlyMedium mounts does not spread to the rest
// of the system. Failing to get the namespace is not an error here: the reason is stored, and that
// scenario is skipped.
int main(int argc, char** argv) {
  // A mount namespace of this process's own, for the read-only medium; it
  // has to be made while the process has one thread.
  if (::unshare(CLONE_NEWNS) != 0)
    g_strNoMounts = std::string("no mount namespace: ") + std::strerror(errno);
  else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    g_strNoMounts = std::string("mounts not private: ") + std::strerror(errno);
  else
    g_strNoMounts.clear();
  // Detached, so a normal end does not wait for it. _Exit works even if the main thread hangs, but
  // it skips the clean-up, so the temporary folder stays; status 3 tells this end from a failed
  // check.
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::seconds(90));
    std::fprintf(stderr, "FAILED: watchdog, the window test did not end within 90 s\n");
    std::_Exit(3);
  }).detach();
  return wxEntry(argc, argv);
}
