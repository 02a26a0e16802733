// What the program is busy with, as the windows see it: the requests that
// are open, each with its operation (OP_CONNECT ... OP_VIEW_TEXT_FULLPATH),
// and the program's own states that are not requests (start-up, a name
// edited in place). The manager opens a request's entry before the request
// can run and closes it when the request ends; the windows ask. Any thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "app/shared/FTPConstants.h"

class CFTPBusyState : public CFTPConstants {
 public:
  // The manager's side (window thread for the opening, any thread for the
  // closing).
  void RequestOpened(uint32_t nID, uint16_t nOperation);
  void RequestClosed(uint32_t nID);

  // Start-up (OP_STARTUP) and in-place editing (OP_EDIT_LABEL), or neither
  // (OP_IDLE). EndProgramState ends the given state only if it is the one
  // in force.
  void SetProgramState(uint16_t nState);
  void EndProgramState(uint16_t nState);
  // No request open, no program state: a new run, or a test's clean start.
  void Reset();

  bool IsAnyRequestOpen() const;
  // The operation of an open request; OP_IDLE when it is not open.
  uint16_t GetOperation(uint32_t nID) const;
  // An open request of this operation, or this program state in force.
  bool IsRunning(uint16_t nOperation) const;
  // The operation the windows go by: the latest open request's, else the
  // program state (OP_IDLE when there is neither).
  uint16_t GetCurrent() const;
  bool IsIdle() const { return GetCurrent() == OP_IDLE; }
  // The panes refuse new requests and disable their commands: a request
  // runs, or start-up has not ended (editing a name in place is not busy).
  bool IsBusy() const {
    const uint16_t nOp = GetCurrent();
    return nOp != OP_IDLE && nOp != OP_EDIT_LABEL;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::pair<uint32_t, uint16_t>> m_requests;  // in the order they opened
  uint16_t m_nProgramState = OP_IDLE;
};
