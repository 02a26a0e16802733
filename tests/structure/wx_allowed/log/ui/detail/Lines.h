// Deeper folders under ui/ may include wx too.
#include <wx/vlbox.h>
