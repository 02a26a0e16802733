#pragma once
#include "low/Low.h"
#include "detail/Part.h"
