// Window code may include wx.
#include <wx/frame.h>
