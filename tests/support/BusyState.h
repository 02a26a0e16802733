// Puts the windows' busy state in that of one operation, as while it runs:
// an open request of that operation (under an id that no request of a run
// gets), or the program's own state (start-up, in-place editing); OP_IDLE
// leaves neither. Any thread, as the manager's.
#pragma once
#include <cstdint>

#include "app/ui/shared/FTPAppState.h"

inline void SetBusyOperation(uint16_t nOperation) {
  constexpr uint32_t kHeldRequest = 0xFFFFFFFFu;
  CFTPBusyState& busy = TheAppState().m_busy;
  busy.Reset();
  if (nOperation == CFTPConstants::OP_STARTUP || nOperation == CFTPConstants::OP_EDIT_LABEL)
    busy.SetProgramState(nOperation);
  else if (nOperation != CFTPConstants::OP_IDLE)
    busy.RequestOpened(kHeldRequest, nOperation);
}
