#include "contacts/store/FriendFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contacts/store/FriendTable.h"
#include "platform/json/BoundedJson.h"

namespace qv {

using Json = nlohmann::ordered_json;

namespace {

// Bytes copied as bytes: a vector's insert from char iterators converts each.
template <class Out>
void append(Out& out, std::string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size());
    std::memcpy(out.data() + at, text.data(), text.size());
}

// Appends `text` as a JSON string. Plain ASCII without quotes, backslashes or
// control characters (addresses, keys, tags, most names) is copied as it is;
// anything else goes through the JSON writer, where non-ASCII stays as
// written and invalid UTF-8 from a hand edit becomes U+FFFD rather than an
// exception halfway through a write.
template <class Out>
void appendJsonString(Out& out, std::string_view before, const std::string& text) {
    append(out, before);
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        append(out, Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
        return;
    }
    out.push_back('"');
    append(out, text);
    out.push_back('"');
}

// Written straight to text: a document of 10,000 friends is not built first.
template <class Out, class Table>
void writeTable(Out& out, const Table& friends) {
    out.reserve(2 + friends.size() * 256);
    out.push_back('{');
    bool first = true;
    for (const auto& [address, info] : friends) {
        appendJsonString(out, first ? "" : ",", address);
        first = false;
        appendJsonString(out, R"(:{"PublicKey":)", info.PublicKey);
        appendJsonString(out, R"(,"NickName":)", info.NickName);
        appendJsonString(out, R"(,"Tag":)", info.Tag);
        appendJsonString(out, R"(,"Address":)", info.Address);
        out.push_back('}');
    }
    out.push_back('}');
}

}  // namespace

std::string serializeFriendList(const FriendMap& friends) {
    std::string out;
    writeTable(out, friends);
    return out;
}

std::string serializeFriendList(const FriendTable& friends) {
    std::string out;
    writeTable(out, friends);
    return out;
}

std::vector<uint8_t> friendFileBytes(const FriendTable& friends) {
    std::vector<uint8_t> out;
    writeTable(out, friends);
    return out;
}

// Reads the text straight into records: no document of every friend is built
// first, which was half the time of opening a large file. Everything else is
// as a document would read it: members in any order, unknown members skipped
// (nested at most kMaxJsonDepth deep), a repeated member or friend keeps its
// first place and takes the last value.
class FriendTableReader {
  public:
    using string_t = Json::string_t;
    explicit FriendTableReader(bool strict) : strict_(strict) {}

    std::vector<std::pair<std::string, FriendInfo>> entries;
    std::vector<uint8_t> notText;  // per entry: its members whose value is not a text

    static const char* memberName(unsigned mask) {
        int i = 0;
        while (!(mask & (1u << i))) ++i;
        return kMembers[i];
    }

    bool null() {
        string_t empty;
        return value(strict_ ? nullptr : &empty);
    }
    bool boolean(bool) { return value(nullptr); }
    bool number_integer(Json::number_integer_t) { return value(nullptr); }
    bool number_unsigned(Json::number_unsigned_t) { return value(nullptr); }
    bool number_float(Json::number_float_t, const string_t&) { return value(nullptr); }
    bool string(string_t& v) { return value(&v); }
    bool binary(Json::binary_t&) { return value(nullptr); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(string_t& k) {
        if (depth_ <= 2) key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw FriendFileError(std::string("not JSON: ") + ex.what());
    }

  private:
    static constexpr const char* kMembers[] = {"PublicKey", "NickName", "Tag", "Address"};

    // Which of the four members `key_` names, or -1.
    int member() const {
        for (int i = 0; i < 4; ++i)
            if (key_ == kMembers[i]) return i;
        return -1;
    }
    std::string& field(FriendInfo& info, int i) {
        std::string* fields[] = {&info.PublicKey, &info.NickName, &info.Tag, &info.Address};
        return *fields[i];
    }
    // A value that is not a container: a text (`v`), or anything else (nullptr).
    bool value(string_t* v) {
        if (depth_ == 0) throw FriendFileError("not a JSON object");
        if (depth_ == 1) throw FriendFileError("friend " + key_ + " is not a record");
        if (depth_ > 2) return true;
        const int i = member();
        if (i < 0) return true;
        if (v) {
            field(entries.back().second, i) = std::move(*v);
            notText_ &= ~(1u << i);
        } else {
            notText_ |= 1u << i;  // the last value of a member counts
        }
        return true;
    }
    bool open(bool object) {
        if (depth_ == 0 && !object) throw FriendFileError("not a JSON object");
        if (depth_ == 1 && !object) throw FriendFileError("friend " + key_ + " is not a record");
        if (depth_ == 2) value(nullptr);
        if (depth_ >= kMaxJsonDepth)
            throw FriendFileError("not JSON: nested deeper than " + std::to_string(kMaxJsonDepth));
        if (++depth_ == 2) {
            entries.emplace_back(std::move(key_), FriendInfo{});
            notText_ = 0;
        }
        return true;
    }
    bool close() {
        // Judged at the end: a friend given again later replaces this record.
        if (depth_-- == 2) notText.push_back(static_cast<uint8_t>(notText_));
        return true;
    }

    const bool strict_;
    int depth_ = 0;         // containers open: 1 in the table, 2 in a record
    unsigned notText_ = 0;  // members of the record whose value is not a text
    std::string key_;
};

static FriendMap parse(std::string_view text, bool strict) {
    FriendTableReader reader(strict);
    try {
        Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const Json::exception& e) {
        throw FriendFileError(std::string("not JSON: ") + e.what());
    }
    FriendMap out;
    auto& members = static_cast<FriendMap::Container&>(out);
    members.reserve(FriendTable::capacityFor(reader.entries.size()));
    // A friend met twice is found through an index of the keys read, which
    // stay where they are from here on.
    std::unordered_map<std::string_view, size_t> place;
    place.reserve(reader.entries.size());
    std::vector<uint8_t> notText;
    notText.reserve(reader.entries.size());
    for (size_t i = 0; i < reader.entries.size(); ++i) {
        auto& [address, info] = reader.entries[i];
        auto [at, fresh] = place.try_emplace(address, members.size());
        if (fresh) {
            members.emplace_back(address, std::move(info));
            notText.push_back(reader.notText[i]);
        } else {
            (members.begin() + static_cast<std::ptrdiff_t>(at->second))->second = std::move(info);
            notText[at->second] = reader.notText[i];
        }
    }
    for (size_t i = 0; i < notText.size(); ++i)
        if (notText[i] != 0)
            throw FriendFileError(
                "friend " + (members.begin() + static_cast<std::ptrdiff_t>(i))->first +
                ": member " + FriendTableReader::memberName(notText[i]) + " is not a text");
    return out;
}

FriendMap parseFriendList(std::string_view text) {
    return parse(text, false);
}

static bool isHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

FriendMap parseImportedFriendList(std::string_view text) {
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
