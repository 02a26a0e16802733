// A pane header that must not be accepted: it includes the shell above it.
#pragma once
#include "app/ui/FTPShell.h"
