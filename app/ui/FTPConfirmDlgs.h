// The yes/no questions asked before exiting and stopping by disconnecting.
//
// Stand-in until the real dialogs land in this file (see FTPSplashWnd.h).
#pragma once

class wxWindow;

// True only for Yes; No is the default button, Esc counts as No.
bool ConfirmExit(wxWindow* pParent);
bool ConfirmStopByDisconnect(wxWindow* pParent);
