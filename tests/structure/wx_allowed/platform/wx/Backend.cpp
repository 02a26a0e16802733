// The wx backend may include wx.
#include "wx/app.h"
