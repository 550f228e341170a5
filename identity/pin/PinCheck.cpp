/*
 * Tests a typed PIN in two steps, the stored PIN first and then the key pair made from the
 * decrypted seed, and hands the seed out only when both fit.
 */
#include "identity/pin/PinCheck.h"

#include <exception>

#include "identity/crypto/Libsodium.h"
#include "identity/crypto/Wipe.h"
#include "identity/prefs/PrefKeys.h"

namespace qv {

std::optional<std::string> openAccountWithPin(const PreferenceStore& prefs, std::string_view pin) {
    if (!Libsodium::tryDecryptPin(prefs.GetString(prefkeys::MyPIN), pin)) return std::nullopt;
    const std::string publicKey = prefs.GetString(prefkeys::MyPublicKey);
    std::string seed;
    try {
        seed = Libsodium::DecryptSeed(prefs.GetString(prefkeys::MyPrivateKey), pin);
        Libsodium::Bytes raw = Libsodium::HexToBinary(seed);
        const bool same = Libsodium::make_key_pair(raw) == publicKey;
        wipe(raw);
        if (same) return seed;
    } catch (const std::exception&) {
    }
    // Reached on a key mismatch or an exception, so a seed that failed the test is wiped.
    wipe(seed);
    return std::nullopt;
}

}  // namespace qv
