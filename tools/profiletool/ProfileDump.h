// The text form of a profile for "profiletool dump": header and version,
// every setting by its field name, the Go To history, the site tree
// indented, and the layout record field by field. Passwords appear only as
// their length in X.
#pragma once
#include <ostream>
#include <string>

class CFTPProfile;

void DumpProfile(const CFTPProfile& profile, std::ostream& out);

// A text in double quotes with \\, \", \n, \r, \t and other control bytes
// escaped, so that every value is one line.
std::string QuoteText(const std::string& str);
