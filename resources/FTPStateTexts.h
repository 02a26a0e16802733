// The string table of the session state texts (ids 200 to 270: the status
// text of action state n is string n + 199) and the status bar's own texts.
#pragma once
#include <cstdint>

namespace res {

// The text of string id nId, or null when the table has no such string
// (211 is one of those: state 12 shows a blank text).
const char* StateString(unsigned nId);

// Ids 1 and 2 (the status bar panes while slots are shown) and the idle bar.
inline constexpr const char* kReady = "Ready";
// Shown for a slot whose session reported no state text.
inline constexpr const char* kStandby = "standby";
// Shown in every slot after the Stop command.
inline constexpr const char* kCancelling = "Cancelling...";

inline constexpr unsigned kReceiveFileId = 259;  // "receive file %s"
inline constexpr unsigned kSendFileId = 265;     // "send file %s"

}  // namespace res
