// The "Brisendal Settings" sheet.
//
// Stand-in until the real sheet lands in this file (see app/ui/FTPSplashWnd.h).
#pragma once

class CFTPSettings;

// The Settings command: the sheet, modal, with no parent. Returns wxID_OK
// or wxID_CANCEL.
int ShowSettingsSheet(CFTPSettings& settings);
