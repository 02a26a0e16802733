// TheAppState: see FTPAppState.h.
#include "app/ui/shared/FTPAppState.h"

CFTPAppState& TheAppState() {
  static CFTPAppState s_state;
  return s_state;
}
