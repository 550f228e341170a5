#include "contacts/transfer/FriendListTransfer.h"

#include <algorithm>

#include <sodium.h>

#include "contacts/store/FriendFile.h"
#include "identity/crypto/Libsodium.h"

namespace qv {

uint32_t drawExportNumber() {
    if (sodium_init() < 0) throw CryptoError("libsodium unavailable");
    return 1000 + randombytes_uniform(8999);  // 1000..9998
}

ExportText makeExportText(const FriendMap& friends, const std::string& password, size_t limit) {
    FriendMap staged;
    staged.reserve(std::min(limit, friends.size()));
    for (const auto& [address, info] : friends) {
        if (staged.size() == limit) break;
        // The addresses are a map's keys, so each is new: appended without
        // the ordered map's linear search for an existing key.
        staged.FriendMap::Container::emplace_back(address, info);
    }
    ExportText out;
    out.included = staged.size();
    out.leftOut = friends.size() - staged.size();
    out.text = Libsodium::EncryptString(serializeFriendList(staged), password);
    return out;
}

FriendMap readExportText(const std::string& text, const std::string& password) {
    if (text.empty()) throw CryptoFormatError("nothing pasted");
    return parseImportedFriendList(Libsodium::DecryptString(text, password));
}

}  // namespace qv
