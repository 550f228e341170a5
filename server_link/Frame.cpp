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
    if (auto it = parsed->find("type"); it != parsed->end() && it->is_string())
        frame.type = it->get<std::string>();
    if (auto it = parsed->find("data"); it != parsed->end()) frame.data = std::move(*it);
    if (auto it = parsed->find("code"); it != parsed->end()) frame.code = std::move(*it);
    return frame;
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
