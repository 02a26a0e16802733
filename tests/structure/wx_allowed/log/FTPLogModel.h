// An engine file that only names wx in a comment: <wx/string.h>
#include <string>
