// The open requests with their operations, and the program's own state.
#include "app/shared/FTPBusyState.h"

#include <algorithm>

void CFTPBusyState::RequestOpened(uint32_t nID, uint16_t nOperation) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Dropping an earlier entry with this ID keeps IDs unique and makes the reopened request the
  // latest: opening 5, 6, then 5 again leaves 6, 5.
  std::erase_if(m_requests, [nID](const auto& entry) { return entry.first == nID; });
  m_requests.emplace_back(nID, nOperation);
}

void CFTPBusyState::RequestClosed(uint32_t nID) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An ID that is not open changes nothing; the others keep their order, so GetCurrent falls back
  // to the latest one left.
  std::erase_if(m_requests, [nID](const auto& entry) { return entry.first == nID; });
}

void CFTPBusyState::SetProgramState(uint16_t nState) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nProgramState = nState;
}

void CFTPBusyState::EndProgramState(uint16_t nState) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Compared and cleared under one lock, so a late end of start-up can't wipe out an OP_EDIT_LABEL
  // set since.
  if (m_nProgramState == nState) m_nProgramState = OP_IDLE;
}

void CFTPBusyState::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_requests.clear();
  m_nProgramState = OP_IDLE;
}

bool CFTPBusyState::IsAnyRequestOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_requests.empty();
}

uint16_t CFTPBusyState::GetOperation(uint32_t nID) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const auto& [nOpenID, nOperation] : m_requests)
    if (nOpenID == nID) return nOperation;
  return OP_IDLE;
}

bool CFTPBusyState::IsRunning(uint16_t nOperation) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Without the OP_IDLE test, asking for OP_IDLE would match an unset program state and count as
  // running.
  if (m_nProgramState == nOperation && nOperation != OP_IDLE) return true;
  return std::any_of(m_requests.begin(), m_requests.end(),
                     [nOperation](const auto& entry) { return entry.second == nOperation; });
}

uint16_t CFTPBusyState::GetCurrent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An open request hides the program state without clearing it: OP_COPY over OP_EDIT_LABEL gives
  // 4, then 9 once the copy closes.
  return m_requests.empty() ? m_nProgramState : m_requests.back().second;
}
