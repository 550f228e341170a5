#include "messaging/inbox/CountMapFrame.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/json/BoundedJson.h"

namespace qv {
namespace {

using J = nlohmann::ordered_json;

// Follows the parser's events with a depth count. The map is the frame's
// "data" object (depth 2) or, for data sent as JSON text, the text's root
// (depth 1); its members' values are the entries, one level deeper.
class CountMapReader {
  public:
    explicit CountMapReader(bool frame) : frame_(frame), mapDepth_(frame ? 2 : 1) {}
    // A frame; with `read` (how far the parser has read in `text`) it also
    // notes where the map lies.
    CountMapReader(const char* text, const char* const* read) : CountMapReader(true) {
        text_ = text;
        read_ = read;
    }

    bool null() { return value(Value::Other); }
    bool boolean(bool) { return value(Value::Other); }
    bool number_integer(int64_t v) {
        return value(Value::Integer, v, v >= INT32_MIN && v <= INT32_MAX);
    }
    bool number_unsigned(uint64_t v) {
        return value(Value::Integer, static_cast<int64_t>(v), v <= INT32_MAX);
    }
    bool number_float(double, const std::string&) { return value(Value::Other); }
    bool string(std::string& s) {
        if (frame_ && depth_ == 1 && member_ == Member::Data) {
            restartData();
            dataText_ = std::move(s);
            dataIsText_ = true;
            return true;
        }
        return value(Value::Other);
    }
    bool binary(J::binary_t&) { return value(Value::Other); }
    bool start_object(std::size_t) { return open(Value::Object); }
    bool start_array(std::size_t) { return open(Value::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& k) {
        if (frame_ && depth_ == 1) {
            member_ = k == "data" ? Member::Data : Member::Other;
            ++layout_.rootMembers;
            if (member_ == Member::Data) ++layout_.dataMembers;
        } else if (mapOpen_ && depth_ == mapDepth_)
            address_ = std::move(k);
        else if (entryOpen_ && depth_ == mapDepth_ + 1)
            field_ = k == "last_timestamp" ? Field::Timestamp
                     : k == "count"        ? Field::Count
                                           : Field::Other;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    bool rootIsObject() const { return rootIsObject_; }
    CountMapFrameLayout& layout() { return layout_; }
    // Data sent as a JSON string: its text, read as a map of its own.
    const std::string* dataText() const { return dataIsText_ ? &dataText_ : nullptr; }

    CountMapAnswer answer() && {
        CountMapAnswer a;
        for (bool ok : valid_)
            if (!ok) {
                a.readable = false;
                return a;
            }
        a.entries = std::move(list_);
        a.total = totalCount(a.entries);
        return a;
    }

  private:
    enum class Value { Object, Array, Integer, Other };
    enum class Member { Data, Other };
    enum class Field { Timestamp, Count, Other };
    enum class Read { Missing, Ok, Bad };

    bool open(Value kind) {
        if (depth_ >= kMaxJsonDepth) return false;  // refused as parseJson refuses it
        value(kind);
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (entryOpen_ && depth_ == mapDepth_) {
            entryOpen_ = false;
            if (read_) layout_.senderEnds.push_back(offset());
            commit();
        } else if (mapOpen_ && depth_ == mapDepth_ - 1) {
            mapOpen_ = false;
        }
        return true;
    }

    // Every value, where it stands, before a container is entered.
    bool value(Value kind, int64_t number = 0, bool fits32 = false) {
        if (depth_ == 0) {
            rootIsObject_ = kind == Value::Object;
            if (!frame_ && rootIsObject_) mapOpen_ = true;
        } else if (frame_ && depth_ == 1) {
            if (member_ != Member::Data) return true;
            restartData();  // a repeated "data" takes the last value
            if (kind == Value::Object) {
                mapOpen_ = layout_.dataIsObject = true;
                if (read_) layout_.dataBegin = offset();
            }
        } else if (mapOpen_ && depth_ == mapDepth_) {
            entryOpen_ = kind == Value::Object;
            timestamp_ = count_ = Read::Missing;
            if (!entryOpen_) commit();  // not an object: not a MessageCount
        } else if (entryOpen_ && depth_ == mapDepth_ + 1) {
            if (field_ == Field::Timestamp) {
                timestamp_ = kind == Value::Integer ? Read::Ok : Read::Bad;
                timestampValue_ = number;
            } else if (field_ == Field::Count) {
                count_ = kind == Value::Integer && fits32 ? Read::Ok : Read::Bad;
                countValue_ = static_cast<int32_t>(number);
            }
        }
        return true;
    }

    void restartData() {
        list_.clear();
        valid_.clear();
        index_.clear();
        dataText_.clear();
        dataIsText_ = false;
        mapOpen_ = entryOpen_ = false;
        layout_.dataIsObject = false;
        layout_.senders = 0;
        layout_.senderEnds.clear();
    }
    size_t offset() const { return static_cast<size_t>(*read_ - text_); }

    // One sender's entry; a sender seen before keeps its place and takes this value.
    void commit() {
        ++layout_.senders;
        const bool ok = timestamp_ == Read::Ok && count_ == Read::Ok;
        list_.push_back({std::move(address_), {timestampValue_, countValue_}});
        valid_.push_back(ok);
        auto [at, fresh] = index_.insert(list_.size() - 1);
        if (!fresh) {
            list_[*at].count = list_.back().count;
            valid_[*at] = ok;
            list_.pop_back();
            valid_.pop_back();
        }
    }

    // Places in list_, hashed and compared by address (places stay valid as
    // the list grows; the strings may move).
    struct AddressHash {
        const CountList* list;
        std::size_t operator()(std::size_t i) const {
            return std::hash<std::string>{}((*list)[i].address);
        }
    };
    struct SameAddress {
        const CountList* list;
        bool operator()(std::size_t a, std::size_t b) const {
            return (*list)[a].address == (*list)[b].address;
        }
    };

    const bool frame_;
    const int mapDepth_;
    int depth_ = 0;
    bool rootIsObject_ = false;
    Member member_ = Member::Other;
    bool mapOpen_ = false, entryOpen_ = false;
    std::string address_;
    Field field_ = Field::Other;
    Read timestamp_ = Read::Missing, count_ = Read::Missing;
    int64_t timestampValue_ = 0;
    int32_t countValue_ = 0;
    std::string dataText_;
    bool dataIsText_ = false;
    CountList list_;
    std::vector<bool> valid_;
    CountMapFrameLayout layout_;
    const char* text_ = nullptr;
    const char* const* read_ = nullptr;
    std::unordered_set<std::size_t, AddressHash, SameAddress> index_{0, AddressHash{&list_},
                                                                     SameAddress{&list_}};
};

// The text's characters, each step noted in `read`: the reader learns where
// the parser stands when it reports a value.
class NotedChars {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    NotedChars(const char* at, const char** read) : at_(at), read_(read) {}
    reference operator*() const { return *at_; }
    NotedChars& operator++() {
        *read_ = ++at_;
        return *this;
    }
    NotedChars operator++(int) {
        NotedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const NotedChars& o) const { return at_ == o.at_; }

  private:
    const char* at_;
    const char** read_;
};

// The frame from its characters; `layout` (when given) takes where the map
// lies, with offsets from `text` when the characters are NotedChars.
template <class Chars>
std::optional<CountMapAnswer> readWith(Chars first, Chars last, CountMapFrameLayout* layout,
                                       const char* text = nullptr,
                                       const char* const* read = nullptr) {
    CountMapReader frame(text, read);
    const bool parsed = J::sax_parse(first, last, &frame) && frame.rootIsObject();
    if (layout) *layout = std::move(frame.layout());
    if (!parsed) return std::nullopt;
    if (!frame.dataText()) return std::move(frame).answer();
    // Data as JSON text: read like the frame's data, and anything but an
    // object within the bound is an empty map.
    const std::string& data = *frame.dataText();
    CountMapReader map(false);
    if (!J::sax_parse(data.begin(), data.end(), &map) || !map.rootIsObject())
        return CountMapAnswer{};
    return std::move(map).answer();
}

}  // namespace

std::optional<CountMapAnswer> readCountMapFrame(std::string_view frameText) {
    return readWith(frameText.begin(), frameText.end(), nullptr);
}

std::optional<CountMapAnswer> readCountMapFrame(std::string_view frameText,
                                                CountMapFrameLayout& layout) {
    const char* read = frameText.data();
    return readWith(NotedChars(frameText.data(), &read),
                    NotedChars(frameText.data() + frameText.size(), &read), &layout,
                    frameText.data(), &read);
}

std::optional<CountEntry> readCountMapMember(std::string_view memberText) {
    std::string frameText = "{\"data\":{";
    frameText.append(memberText);
    frameText += "}}";
    CountMapFrameLayout layout;
    auto answer = readWith(frameText.cbegin(), frameText.cend(), &layout);
    // One member of the frame and one of its map: the text ended where the
    // map's "}" was put after it, and held one sender.
    if (!answer || layout.rootMembers != 1 || !layout.dataIsObject || layout.senders != 1 ||
        !answer->readable)
        return std::nullopt;
    return std::move(answer->entries.front());
}

}  // namespace qv
