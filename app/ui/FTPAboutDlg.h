// The About box: three pages (the product, the licence agreement, the
// release notes), our own small HTML documents compiled into the program,
// shown one at a time in an HTML window, with a button per page and Close.
#pragma once
#include <wx/dialog.h>

#include <cstdint>
#include <string>

class wxHtmlWindow;

class CFTPAboutDlg : public wxDialog {
 public:
  // Dialog 169 "About Brisendal". The caller may set m_nPage before
  // ShowModal to choose the page it opens on.
  explicit CFTPAboutDlg(wxWindow* pParent);

  static constexpr int IDC_TEXT = 1073;
  static constexpr int IDC_PAGE_PRODUCT = 1074;
  static constexpr int IDC_PAGE_LICENCE = 1076;
  static constexpr int IDC_PAGE_NOTES = 1077;
  static constexpr int IDC_CLOSE = 1078;

  static constexpr uint16_t PAGE_PRODUCT = 0;
  static constexpr uint16_t PAGE_LICENCE = 1;
  static constexpr uint16_t PAGE_NOTES = 2;
  static constexpr int kPageCount = 3;

  // The HTML of page nPage (0 .. 2); empty when the program holds none.
  static std::string PageText(int nPage);

  wxHtmlWindow* GetTextWindow() const { return m_pText; }

  uint16_t m_nPage = PAGE_PRODUCT;  // the page shown

 private:
  void OnInit(wxInitDialogEvent& event);
  void OnPageButton(uint16_t nPage);
  void LoadPage();

  wxHtmlWindow* m_pText = nullptr;
  std::string m_strPages[kPageCount];
};

// The About command: the box, modal, opened on nPage (1 = the licence, as
// after the first start with a new profile).
void ShowAboutBox(wxWindow* pParent, int nPage = 0);
