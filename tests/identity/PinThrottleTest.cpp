// The waits after wrong PINs: how long, what a clock set back does, and the
// countdown's words.
#include <gtest/gtest.h>

#include "identity/pin/PinThrottle.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/storage/MemoryPreferenceStore.h"

namespace qv {
namespace {

TEST(PinThrottle, FourFreeTriesThenThirtySecondsDoublingUpToADay) {
    const std::pair<int, int64_t> cases[] = {
        {0, 0},
        {1, 0},
        {4, 0},
        {5, 30000},
        {6, 60000},
        {7, 120000},
        {12, 3840000},
        {17, 24 * 3600 * 1000LL},
        {40, 24 * 3600 * 1000LL},
        {1000, 24 * 3600 * 1000LL},
    };
    for (const auto& [failures, wait] : cases) EXPECT_EQ(pinWaitAfter(failures), wait) << failures;
}

TEST(PinThrottle, WrongTriesCountAcrossReadsAndARightOneClearsThem) {
    MemoryPreferenceStore prefs;
    const int64_t t = 1767225600000;
    for (int i = 0; i < 4; ++i) recordPinTry(prefs, false, t);
    EXPECT_EQ(pinWaitLeftMs(prefs, t), 0);
    recordPinTry(prefs, false, t);
    EXPECT_EQ(pinWaitLeftMs(prefs, t), 30000);
    EXPECT_EQ(pinWaitLeftMs(prefs, t + 29000), 1000);
    EXPECT_EQ(pinWaitLeftMs(prefs, t + 31000), 0);
    // A clock set back a year does not make the wait a year long.
    EXPECT_EQ(pinWaitLeftMs(prefs, t - 365LL * 24 * 3600 * 1000), 30000);
    // A damaged value waits for nothing rather than for ever.
    prefs.SetString(prefkeys::PinLockedUntil, "soon");
    EXPECT_EQ(pinWaitLeftMs(prefs, t), 0);
    recordPinTry(prefs, true, t);
    EXPECT_EQ(prefs.GetInt(prefkeys::PinFailures), 0);
    EXPECT_FALSE(prefs.HasKey(prefkeys::PinLockedUntil));
}

TEST(PinThrottle, TheCountdownRoundsUpToWholeSeconds) {
    EXPECT_EQ(pinWaitText(30000), "Too many wrong PINs. Try again in 30 s");
    EXPECT_EQ(pinWaitText(1), "Too many wrong PINs. Try again in 1 s");
    EXPECT_EQ(pinWaitText(89001), "Too many wrong PINs. Try again in 1 min 30 s");
    EXPECT_EQ(pinWaitText(3840000), "Too many wrong PINs. Try again in 1 h 4 min 0 s");
}

}  // namespace
}  // namespace qv
