#pragma once
// Whether a typed PIN opens the stored account. Decrypting without an error
// is not proof enough: a wrong PIN passes the padding check about once in 256
// tries and yields garbage. The PIN is accepted only when the stored PIN
// decrypts to exactly the PIN typed, the stored key decrypts to a seed (64
// lower-case hex) and that seed's public key is the stored "MyPublicKey".
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/PreferenceStore.h"

namespace qv {

// The account's seed hex when pin opens it; nullopt otherwise (never throws
// for a wrong PIN or a damaged store).
std::optional<std::string> openAccountWithPin(const PreferenceStore& prefs, std::string_view pin);

}  // namespace qv
