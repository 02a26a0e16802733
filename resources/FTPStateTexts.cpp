// Compile-time checks of the state table against the string table: every
// state has its status text (n + 199), and every text belongs to a state or
// is one of the texts that no state uses.
#include "resources/FTPStateTexts.h"

#include <cstddef>
#include <iterator>

namespace res {

namespace {

// The texts that the string table holds although no state shows them.
constexpr unsigned kUnusedTextIds[] = {232, 243, 255, 260, 268};

constexpr bool IsUnusedText(unsigned nId) {
  for (unsigned nUnused : kUnusedTextIds)
    if (nUnused == nId) return true;
  return false;
}

constexpr bool IsStateText(unsigned nId) {
  for (EState eState : kAllStates)
    if (TextIdOf(eState) == nId) return true;
  return false;
}

// Every state but the blank one (12, whose string 211 does not exist) and
// the finished one (100, an empty text) has its text.
constexpr bool EveryStateHasItsText() {
  for (EState eState : kAllStates) {
    if (eState == STATE_REST_RESET || eState == STATE_FINISHED) continue;
    if (StateString(TextIdOf(eState)) == nullptr) return false;
  }
  return StateString(TextIdOf(STATE_REST_RESET)) == nullptr;
}

constexpr bool EveryTextHasItsState() {
  for (const auto& [nId, pText] : kStateTexts) {
    if (pText == nullptr) return false;
    if (IsStateText(nId) == IsUnusedText(nId)) return false;
  }
  return true;
}

constexpr bool StatesAreInOrder() {
  for (std::size_t i = 1; i < std::size(kAllStates); ++i)
    if (kAllStates[i - 1] >= kAllStates[i]) return false;
  return true;
}

static_assert(EveryStateHasItsText(), "a state without its status text");
static_assert(EveryTextHasItsState(), "a status text without its state");
static_assert(StatesAreInOrder(), "kAllStates lists each state once, in order");
static_assert(std::size(kAllStates) + std::size(kUnusedTextIds) == std::size(kStateTexts) + 2,
              "the states and the unused texts account for the whole table (12 and 100 have none)");

}  // namespace

}  // namespace res
