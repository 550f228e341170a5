#pragma once
// Frame data as the handlers see it: the JSON value of "data", or none.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include "platform/json/BoundedJson.h"

namespace qv {

using FrameValue = std::optional<nlohmann::ordered_json>;

// The text form of a frame value: a JSON string gives its content, any other
// value its compact JSON text; none gives "".
inline std::string textOf(const FrameValue& value) {
    if (!value || value->is_null()) return {};
    if (value->is_string()) return value->get<std::string>();
    return value->dump();
}

// Parses the text form of a value as a JSON object; nullopt when it is not one.
inline std::optional<nlohmann::ordered_json> objectOf(const FrameValue& value) {
    if (value && value->is_object()) return *value;
    auto parsed = tryParseJson(textOf(value));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

}  // namespace qv
