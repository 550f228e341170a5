#pragma once
// One friend of the address book, and the friend table (address -> record) in
// the order the lists show it. The member order is the JSON member order of
// "/FriendJson.json" and of the exported list.
#include <string>

#include <nlohmann/json.hpp>

namespace qv {

struct FriendInfo {
    std::string PublicKey;  // box public key (X25519), 64 hex as received in the friend code
    std::string NickName;
    std::string Tag;  // "TagBtn0".."TagBtn4", or "QuorvelTag" for the built-in contact
    std::string Address;
    bool operator==(const FriendInfo&) const = default;
};

// Keeps insertion order; the order after a rebuild is nickname order.
using FriendMap = nlohmann::ordered_map<std::string, FriendInfo>;

inline constexpr size_t kAddressLength = 48;
inline constexpr size_t kBoxKeyHexLength = 64;
inline constexpr const char* kBuiltinNickName = "quorvel";
inline constexpr const char* kBuiltinTag = "QuorvelTag";

}  // namespace qv
