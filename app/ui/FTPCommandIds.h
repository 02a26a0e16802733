// Command ids of menus, accelerators and the toolbar as wx takes them. The
// program's command ids are the classic ones (32768 and up, e.g. Clear Log
// 32807, About 57664), but wx accepts window and menu ids only below 32767.
// A command id of 32768 or more is moved down to just above wx's stock ids
// (32768 -> 6000); ids below 32768 stay as they are.
#pragma once

constexpr int kWxCommandIdBase = 6000;  // wxID_HIGHEST + 1

constexpr int WxCommandId(int nCommandId) {
  return nCommandId >= 0x8000 ? nCommandId - 0x8000 + kWxCommandIdBase : nCommandId;
}

constexpr int ProgramCommandId(int nWxId) {
  return nWxId >= kWxCommandIdBase && nWxId < kWxCommandIdBase + 0x8000 ? nWxId - kWxCommandIdBase + 0x8000 : nWxId;
}

static_assert(WxCommandId(32807) == 6039 && ProgramCommandId(6039) == 32807);
static_assert(WxCommandId(59419) < 32767, "the dock bars' ids fit too");
