#pragma once
// Strict member readers for wire records: a missing member or a member of the
// wrong JSON type throws nlohmann's typed error instead of reading a default.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace qv::wire {

inline std::string readText(const nlohmann::ordered_json& j, const char* key) {
    const auto& v = j.at(key);
    if (!v.is_string())
        throw nlohmann::ordered_json::type_error::create(
            302, std::string(key) + " must be a string", &v);
    return v.get<std::string>();
}

// Integers only: 1.5 or "15" is refused rather than truncated or parsed.
inline int64_t readInt64(const nlohmann::ordered_json& j, const char* key) {
    const auto& v = j.at(key);
    if (!v.is_number_integer())
        throw nlohmann::ordered_json::type_error::create(
            302, std::string(key) + " must be an integer", &v);
    return v.get<int64_t>();
}

}  // namespace qv::wire
