/*
 * Converts between wire text and values. buildFrame serialises a type and its data, while
 * parseFrame parses a whole text and sorts its members into a ReceivedFrame. leadingFrameType
 * instead runs a streaming parser whose callbacks abort as early as possible, so a large frame can
 * be routed cheaply. isTrueText compares through jsonText.
 */
#include "server_link/Frame.h"
#include "platform/json/BoundedJson.h"

namespace qv {

std::string buildFrame(const std::string& type, const Json& data) {
    Json frame = Json::object();
    frame["type"] = type;
    frame["data"] = data;
    // Invalid UTF-8 must not throw out of a send; it is replaced instead.
    return frame.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ReceivedFrame> parseFrame(const std::string& text) {
    auto parsed = tryParseJson<Json>(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    ReceivedFrame frame;
    // A "type" that is not a string leaves the field empty but keeps the frame, so the caller can
    // tell a missing topic from a text that is no JSON object.
    if (auto it = parsed->find("type"); it != parsed->end() && it->is_string())
        frame.type = it->get<std::string>();
    if (auto it = parsed->find("data"); it != parsed->end()) frame.data = std::move(*it);
    if (auto it = parsed->find("code"); it != parsed->end()) frame.code = std::move(*it);
    return frame;
}

namespace {

// Stops the parser at the first member: a string "type" is kept.
struct LeadingType {
    std::optional<std::string> type;
    int depth = 0;
    bool typeNext = false;

    bool null() { return false; }
    bool boolean(bool) { return false; }
    bool number_integer(Json::number_integer_t) { return false; }
    bool number_unsigned(Json::number_unsigned_t) { return false; }
    bool number_float(Json::number_float_t, const std::string&) { return false; }
    bool string(std::string& s) {
        // The value is kept only straight after a "type" key. The false that follows ends the
        // parse on success too.
        if (typeNext) type = std::move(s);
        return false;
    }
    bool binary(Json::binary_t&) { return false; }
    // Only the outermost object is entered: for {"type":{ the second call sees depth 1 and stops.
    bool start_object(std::size_t) { return depth++ == 0; }
    bool start_array(std::size_t) { return false; }
    bool end_object() { return false; }
    bool end_array() { return false; }
    bool key(std::string& k) {
        typeNext = k == "type";
        return typeNext;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }
};

}  // namespace

std::optional<std::string> leadingFrameType(std::string_view text) {
    LeadingType reader;
    // The result is ignored because the callbacks stop the parse even when a type was found.
    Json::sax_parse(text.begin(), text.end(), &reader);
    return std::move(reader.type);
}

std::string jsonText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return "";
    return value.dump();
}

bool isTrueText(const Json& value) {
    return jsonText(value) == "True";
}

}  // namespace qv
