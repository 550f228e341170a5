#pragma once
// The unlocked account of this process: the decrypted seed and the PIN last
// accepted. Empty while locked. Everything that signs, decrypts or opens a
// wallet key reads it here (account state, via UnlockedIdentity::of).
#include <string>

namespace qv {

class AppProcess;

struct UnlockedIdentity {
    std::string MyPrivateKeyMemory;  // seed hex, 64 lower-case characters; empty when locked
    std::string userPin;             // the PIN last accepted by a PIN pad

    UnlockedIdentity() = default;
    UnlockedIdentity(const UnlockedIdentity&) = delete;
    UnlockedIdentity& operator=(const UnlockedIdentity&) = delete;
    ~UnlockedIdentity();  // wipes both

    bool unlocked() const { return !MyPrivateKeyMemory.empty(); }

    // The process's unlocked identity. Also links the key store to it, so
    // that sign-up, sign-in and the wallet slots use the same seed and PIN.
    static UnlockedIdentity& of(AppProcess& app);
};

// Locks the app: the seed, the unlock PIN, a pasted key still waiting, the
// decrypted wallet tables and the PIN pad's digits are all dropped (wiped).
// Runs on pause, quit and sign-out, and whenever the start scene is entered.
void forgetUnlockedIdentity(AppProcess& app);

}  // namespace qv
