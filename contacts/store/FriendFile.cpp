#include "contacts/store/FriendFile.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/json/BoundedJson.h"

namespace qv {

using Json = nlohmann::ordered_json;

namespace {

// Appends `text` as a JSON string. Plain ASCII without quotes, backslashes or
// control characters (addresses, keys, tags, most names) is copied as it is;
// anything else goes through the JSON writer, where non-ASCII stays as
// written and invalid UTF-8 from a hand edit becomes U+FFFD rather than an
// exception halfway through a write.
void appendJsonString(std::string& out, const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

}  // namespace

std::string serializeFriendList(const FriendMap& friends) {
    // Written straight to text: a document of 10,000 friends is not built first.
    std::string out;
    out.reserve(2 + friends.size() * 256);
    out += '{';
    for (const auto& [address, info] : friends) {
        if (out.size() > 1) out += ',';
        appendJsonString(out, address);
        out += R"(:{"PublicKey":)";
        appendJsonString(out, info.PublicKey);
        out += R"(,"NickName":)";
        appendJsonString(out, info.NickName);
        out += R"(,"Tag":)";
        appendJsonString(out, info.Tag);
        out += R"(,"Address":)";
        appendJsonString(out, info.Address);
        out += '}';
    }
    out += '}';
    return out;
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
