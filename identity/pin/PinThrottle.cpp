/*
 * Keeps a count of wrong PINs in a row and the time the pads wait until, both as preferences, and
 * derives the wait from the count.
 */
#include "identity/pin/PinThrottle.h"

#include <algorithm>
#include <charconv>

#include "identity/prefs/PrefKeys.h"

namespace qv {

int64_t pinWaitAfter(int failures) {
    if (failures <= kFreePinTries) return 0;
    const int doublings = std::min(failures - kFreePinTries - 1, 20);
    // The fifth wrong PIN has 0 doublings and gives 30 s, the sixth 60 s; the 17th would give
    // 122,880 s and is held to 86,400. At most 20 doublings keep the shift inside 64 bits.
    return std::min(kLongestPinWaitMs, kFirstPinWaitMs << doublings);
}

int64_t pinWaitLeftMs(const PreferenceStore& prefs, int64_t nowMs) {
    const std::string text = prefs.GetString(prefkeys::PinLockedUntil);
    int64_t until = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), until);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    const int64_t longest = pinWaitAfter(prefs.GetInt(prefkeys::PinFailures));
    // If the clock is set back an hour right after the fifth wrong PIN, the difference of about
    // 3,630 s is cut to 30 s.
    return std::clamp<int64_t>(until - nowMs, 0, longest);
}

void recordPinTry(PreferenceStore& prefs, bool right, int64_t nowMs) {
    if (right) {
        if (prefs.GetInt(prefkeys::PinFailures) != 0 || prefs.HasKey(prefkeys::PinLockedUntil))
            prefs.apply(PrefBatch()
                            .remove(prefkeys::PinFailures.str())
                            .remove(prefkeys::PinLockedUntil.str()));
        return;
    }
    const int failures = std::min(prefs.GetInt(prefkeys::PinFailures), 1000) + 1;
    prefs.apply(PrefBatch()
                    .setInt(prefkeys::PinFailures.str(), failures)
                    .setString(prefkeys::PinLockedUntil.str(),
                               std::to_string(nowMs + pinWaitAfter(failures))));
}

std::string pinWaitText(int64_t leftMs) {
    // Rounding up keeps the text from reading 0 s while time is left: 1 ms gives 1 s, and
    // 3,600,001 ms gives 1 h 0 min 1 s.
    const int64_t seconds = (leftMs + 999) / 1000;
    std::string when;
    if (seconds >= 3600) when += std::to_string(seconds / 3600) + " h ";
    if (seconds >= 60) when += std::to_string(seconds % 3600 / 60) + " min ";
    when += std::to_string(seconds % 60) + " s";
    return "Too many wrong PINs. Try again in " + when;
}

}  // namespace qv
