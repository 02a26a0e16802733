// A header of the panes' shared folder that must not be accepted: it
// includes a pane folder above it.
#pragma once
#include "explorer/ui/FTPPaneLeak.h"
