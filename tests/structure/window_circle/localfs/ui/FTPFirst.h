// Two folders of one layer that include each other: refused.
#pragma once
#include "profile/ui/FTPSecond.h"
