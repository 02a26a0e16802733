// Basic types and Windows-style constants that the program's Parts speak in.
// The values are the classic ones so that message numbers, button ids and
// styles compare as the program expects.
#pragma once
#include <cstdint>

namespace plat {

using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = intptr_t;

constexpr UINT WM_USER = 0x400;

// Message box styles (the low bits choose the buttons).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Button ids returned by message boxes and modal dialogs.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Thread priorities, best effort (nice values per thread).
enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest };

}  // namespace plat
