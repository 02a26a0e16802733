// Times: 64-bit seconds since 1970 (CTime), broken down in local time.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

using CTime = int64_t;

struct CTimeParts {
  int nYear = 1970, nMonth = 1, nDay = 1, nHour = 0, nMinute = 0, nSecond = 0;
};

CTime GetCurrentTime();
// Local time <-> parts. MakeTime normalises out-of-range values like mktime.
CTime MakeTime(const CTimeParts& parts);
CTimeParts BreakTime(CTime t);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string FormatTime(CTime t);
// strftime("%c") with the user's locale.
std::string FormatTimeLocale(CTime t);

}  // namespace plat
