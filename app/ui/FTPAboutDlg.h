// The About box (three pages: the product, the licence agreement, the
// release notes).
//
// Stand-in until the real About box lands in this file (see FTPSplashWnd.h).
#pragma once

class wxWindow;

// The About command: the box, modal, opened on nPage (1 = the licence, as
// after the first start with a new profile).
void ShowAboutBox(wxWindow* pParent, int nPage = 0);
