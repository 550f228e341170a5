#include "platform/json/BoundedJson.h"

#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

namespace {

// Builds the value as nlohmann's own DOM parser does, with two differences: a
// container opened deeper than kMaxJsonDepth ends the parse, and the members
// of an insertion-ordered object are found through an index, so an object of
// n members costs n steps instead of n * n / 2 comparisons.
template <class J>
class BoundedDom {
  public:
    using string_t = typename J::string_t;
    explicit BoundedDom(J& root) : root_(root) {}

    bool null() { return put(J(nullptr)); }
    bool boolean(bool v) { return put(J(v)); }
    bool number_integer(typename J::number_integer_t v) { return put(J(v)); }
    bool number_unsigned(typename J::number_unsigned_t v) { return put(J(v)); }
    bool number_float(typename J::number_float_t v, const string_t&) { return put(J(v)); }
    bool string(string_t& v) { return put(J(std::move(v))); }
    bool binary(typename J::binary_t& v) { return put(J::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(J::object()); }
    bool start_array(std::size_t) { return open(J::array()); }
    bool key(string_t& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

  private:
    struct Open {
        J* value;
        std::unordered_map<string_t, std::size_t> index;  // member -> place (ordered objects)
    };

    J* place(J&& v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Open& top = stack_.back();
        if (top.value->is_array()) {
            auto& array = top.value->template get_ref<typename J::array_t&>();
            array.push_back(std::move(v));
            return &array.back();
        }
        auto& object = top.value->template get_ref<typename J::object_t&>();
        if constexpr (std::is_same_v<J, nlohmann::ordered_json>) {
            // A repeated member keeps its first place and takes the last value.
            auto [at, fresh] = top.index.try_emplace(key_, object.size());
            if (fresh) {
                // The vector's own emplace_back: ordered_map's would search again.
                using Members = std::vector<typename J::object_t::value_type>;
                static_cast<Members&>(object).emplace_back(key_, std::move(v));
                return &object.back().second;
            }
            J& slot = (object.begin() + static_cast<std::ptrdiff_t>(at->second))->second;
            slot = std::move(v);
            return &slot;
        } else {
            J& slot = object[key_];
            slot = std::move(v);
            return &slot;
        }
    }
    bool put(J&& v) {
        place(std::move(v));
        return true;
    }
    bool open(J&& container) {
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth)
            throw J::parse_error::create(
                101, 0, "syntax error: nested deeper than " + std::to_string(kMaxJsonDepth),
                nullptr);
        J* value = place(std::move(container));
        stack_.push_back({value, {}});
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    J& root_;
    std::vector<Open> stack_;
    string_t key_;
};

}  // namespace

template <class J>
J parseJson(std::string_view text) {
    J root;
    BoundedDom<J> dom(root);
    try {
        J::sax_parse(text.begin(), text.end(), &dom);
    } catch (const typename J::out_of_range& e) {
        // A number too large for a double ("1e999") is malformed input too,
        // not a different kind of failure a reader must know of.
        throw J::parse_error::create(101, 0, std::string("syntax error: ") + e.what(), nullptr);
    }
    return root;
}

template <class J>
std::optional<J> tryParseJson(std::string_view text) {
    try {
        return parseJson<J>(text);
    } catch (const typename J::exception&) {
        return std::nullopt;
    }
}

template nlohmann::json parseJson<nlohmann::json>(std::string_view);
template nlohmann::ordered_json parseJson<nlohmann::ordered_json>(std::string_view);
template std::optional<nlohmann::json> tryParseJson<nlohmann::json>(std::string_view);
template std::optional<nlohmann::ordered_json> tryParseJson<nlohmann::ordered_json>(
    std::string_view);

}  // namespace qv
