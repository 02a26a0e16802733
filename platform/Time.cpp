// Times: seconds since 1970 in 64 bits, local time through the C library.
#include "platform/Time.h"

#include <locale.h>

#include <ctime>

namespace plat {

CTime GetCurrentTime() { return static_cast<CTime>(::time(nullptr)); }

CTime MakeTime(const CTimeParts& parts) {
  struct tm tm {};
  tm.tm_year = parts.nYear - 1900;
  tm.tm_mon = parts.nMonth - 1;
  tm.tm_mday = parts.nDay;
  tm.tm_hour = parts.nHour;
  tm.tm_min = parts.nMinute;
  tm.tm_sec = parts.nSecond;
  tm.tm_isdst = -1;  // let the C library decide whether summer time applies
  return static_cast<CTime>(::mktime(&tm));
}

CTimeParts BreakTime(CTime t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  CTimeParts parts;
  if (!::localtime_r(&tt, &tm)) return parts;
  parts.nYear = tm.tm_year + 1900;
  parts.nMonth = tm.tm_mon + 1;
  parts.nDay = tm.tm_mday;
  parts.nHour = tm.tm_hour;
  parts.nMinute = tm.tm_min;
  parts.nSecond = tm.tm_sec;
  return parts;
}

namespace {

// The user's own time locale (from the environment), whatever the
// program's global locale is; null when the environment names none we have.
locale_t UserTimeLocale() {
  static const locale_t s_locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  return s_locale;
}

std::string Format(CTime t, const char* pFormat, bool bUserLocale) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  if (!::localtime_r(&tt, &tm)) return std::string();
  char buf[256];
  const locale_t loc = bUserLocale ? UserTimeLocale() : static_cast<locale_t>(0);
  const size_t n = loc ? ::strftime_l(buf, sizeof buf, pFormat, &tm, loc) : ::strftime(buf, sizeof buf, pFormat, &tm);
  return std::string(buf, n);
}

}  // namespace

std::string FormatTime(CTime t) { return Format(t, "%Y-%m-%d %H:%M:%S", false); }

std::string FormatTimeLocale(CTime t) { return Format(t, "%c", true); }

}  // namespace plat
