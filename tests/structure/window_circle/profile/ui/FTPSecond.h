// Two folders of one layer that include each other: refused.
#pragma once
#include "localfs/ui/FTPFirst.h"
