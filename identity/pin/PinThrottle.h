#pragma once
// Escalating waits after wrong PINs, shared by the unlock pad and the wallet
// pad: four PINs may be wrong freely, then each wrong one makes the pads wait,
// 30 s after the fifth and twice as long after each further one (at most a
// day). Nothing is ever wiped. The count lives in the preference store, so a
// restart does not reset it; a right PIN does.
#include <cstdint>
#include <string>

#include "platform/storage/PreferenceStore.h"

namespace qv {

inline constexpr int kFreePinTries = 4;
inline constexpr int64_t kFirstPinWaitMs = 30000;
inline constexpr int64_t kLongestPinWaitMs = 24 * 3600 * 1000LL;

// The wait after that many wrong PINs in a row.
int64_t pinWaitAfter(int failures);

// Milliseconds the pads still wait at nowMs (unix); 0 when a PIN may be tried.
// A clock set back does not lengthen the wait past what the count allows.
int64_t pinWaitLeftMs(const PreferenceStore& prefs, int64_t nowMs);

// Counts a tried PIN: a right one clears the count, a wrong one starts the wait.
void recordPinTry(PreferenceStore& prefs, bool right, int64_t nowMs);

// "Too many wrong PINs. Try again in 1 min 30 s": whole seconds, rounded up.
std::string pinWaitText(int64_t leftMs);

}  // namespace qv
