// An engine header that must not be accepted: it includes wx.
#pragma once
#include <wx/string.h>
