#include "contacts/store/FriendFile.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/json/BoundedJson.h"

namespace qv {

using Json = nlohmann::ordered_json;

std::string serializeFriendList(const FriendMap& friends) {
    // The keys of a map are distinct: the object is built as a list, with no
    // lookup per friend.
    std::vector<std::pair<const std::string, Json>> members;
    members.reserve(friends.size());
    for (const auto& [address, info] : friends) {
        Json rec = Json::object();
        rec["PublicKey"] = info.PublicKey;
        rec["NickName"] = info.NickName;
        rec["Tag"] = info.Tag;
        rec["Address"] = info.Address;
        members.emplace_back(address, std::move(rec));
    }
    Json root = Json::object_t(std::make_move_iterator(members.begin()),
                               std::make_move_iterator(members.end()));
    // Non-ASCII stays as written; invalid UTF-8 from a hand edit becomes U+FFFD
    // rather than an exception halfway through a write.
    return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

static std::string member(const Json& rec, const char* name, const std::string& address,
                          bool strict) {
    auto it = rec.find(name);
    if (it == rec.end() || (it->is_null() && !strict)) return {};
    if (!it->is_string())
        throw FriendFileError("friend " + address + ": member " + name + " is not a text");
    return it->get<std::string>();
}

static FriendMap parse(const std::string& text, bool strict) {
    Json root;
    try {
        root = parseJson<Json>(text);
    } catch (const Json::parse_error& e) {
        throw FriendFileError(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) throw FriendFileError("not a JSON object");
    std::vector<std::pair<std::string, FriendInfo>> out;
    out.reserve(root.size());
    for (const auto& [address, rec] : root.items()) {
        if (!rec.is_object()) throw FriendFileError("friend " + address + " is not a record");
        FriendInfo info;
        info.PublicKey = member(rec, "PublicKey", address, strict);
        info.NickName = member(rec, "NickName", address, strict);
        info.Tag = member(rec, "Tag", address, strict);
        info.Address = member(rec, "Address", address, strict);
        out.emplace_back(address, std::move(info));
    }
    return FriendMap(out.begin(), out.end());  // an object's members are distinct
}

FriendMap parseFriendList(const std::string& text) {
    return parse(text, false);
}

static bool isHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

FriendMap parseImportedFriendList(const std::string& text) {
    FriendMap list = parse(text, true);
    for (const auto& [address, info] : list) {
        if (address.size() != kAddressLength)
            throw FriendFileError("an entry's key is not an address");
        if (info.Address != address)
            throw FriendFileError("an entry's key differs from its Address");
        if (info.PublicKey.size() != kBoxKeyHexLength || !isHex(info.PublicKey))
            throw FriendFileError("an entry's PublicKey is not 64 hex characters");
    }
    return list;
}

}  // namespace qv
