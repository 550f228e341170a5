#pragma once
// Every preference key the app uses, with its type. Code names keys only
// through here, so a typo cannot create a second key.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/storage/PreferenceStore.h"

namespace qv::prefkeys {

enum class Type { String, Int };

struct Key {
    std::string_view name;
    Type type;
    constexpr operator std::string_view() const { return name; }
    std::string str() const { return std::string(name); }
};

// The account (strings, written at sign-up and sign-in).
inline constexpr Key MyPrivateKey{"MyPrivateKey",
                                  Type::String};    // seed hex, EncryptString under the PIN
inline constexpr Key MyPIN{"MyPIN", Type::String};  // PIN encrypted under itself
inline constexpr Key MyPublicKey{"MyPublicKey", Type::String};
inline constexpr Key MyBoxPublicKey{"MyBoxPublicKey", Type::String};
inline constexpr Key MyAddress{"MyAddress", Type::String};

// The wallet list: slots 1.."WalletLength" without gaps.
inline constexpr Key WalletLength{"WalletLength", Type::Int};
inline constexpr std::string_view WalletKeyPrefix = "WalletKey";    // + slot, string
inline constexpr std::string_view WalletNamePrefix = "WalletName";  // + slot, string
inline std::string WalletKey(int slot) {
    return std::string(WalletKeyPrefix) + std::to_string(slot);
}
inline std::string WalletName(int slot) {
    return std::string(WalletNamePrefix) + std::to_string(slot);
}

// Switches (integers, see Switch).
inline constexpr Key PushNotification{"PushNotification", Type::Int};
inline constexpr Key Vibration{"Vibration", Type::Int};
// Set (1) once the notifications notice was dismissed with OK: it is not
// shown again on later connections or starts.
inline constexpr Key PushAlertDismissed{"PushAlertDismissed", Type::Int};

// Selections carried from one screen to the next (strings).
inline constexpr Key OppAddress{"OppAddress", Type::String};
inline constexpr Key OppNickName{"OppNickName", Type::String};
inline constexpr Key OppBoxPublicKey{"OppBoxPublicKey", Type::String};
inline constexpr Key OppMessageInfoList{"OppMessageInfoList", Type::String};
inline constexpr Key CurrentThash{"CurrentThash", Type::String};
inline constexpr Key FriendAddress{"FriendAddress", Type::String};
inline constexpr Key FriendBoxPublicKey{"FriendBoxPublicKey", Type::String};
inline constexpr Key FriendNickName{"FriendNickName", Type::String};
inline constexpr Key FriendTag{"FriendTag", Type::String};
inline constexpr Key NewFriendTag{"NewFriendTag", Type::String};

// Set (1) while a sign-out is under way; it goes with every other key in the
// delete-all that ends the sign-out, and a start that finds it completes it.
inline constexpr Key SignOutPending{"SignOutPending", Type::Int};

// Wrong PINs in a row on any pad, and until when (unix ms, as text) the pads
// wait before taking another: kept here so that quitting does not reset them.
inline constexpr Key PinFailures{"PinFailures", Type::Int};
inline constexpr Key PinLockedUntil{"PinLockedUntil", Type::String};

// Every fixed-name key (the wallet slot keys come on top).
inline constexpr Key all[] = {
    MyPrivateKey,       MyPIN,           MyPublicKey,
    MyBoxPublicKey,     MyAddress,       WalletLength,
    PushNotification,   Vibration,       OppAddress,
    OppNickName,        OppBoxPublicKey, OppMessageInfoList,
    CurrentThash,       FriendAddress,   FriendBoxPublicKey,
    FriendNickName,     FriendTag,       NewFriendTag,
    SignOutPending,     PinFailures,     PinLockedUntil,
    PushAlertDismissed,
};

// Integer switches: 0 never set, 1 off, 2 on.
enum Switch : int32_t { NeverSet = 0, Off = 1, On = 2 };

// The first use of a switch turns 0 into 2; 1 (off) is never replaced.
inline int32_t firstUseSwitch(PreferenceStore& prefs, std::string_view key) {
    int32_t v = prefs.GetInt(key);
    if (v == NeverSet) {
        prefs.SetInt(key, On);
        return On;
    }
    return v;
}

// An account exists exactly when both the PIN and the private key are stored
// non-empty, and no sign-out is under way.
inline bool hasAccount(const PreferenceStore& prefs) {
    return !prefs.GetString(MyPIN).empty() && !prefs.GetString(MyPrivateKey).empty() &&
           prefs.GetInt(SignOutPending) == 0;
}

}  // namespace qv::prefkeys
