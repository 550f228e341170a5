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

// A 32-bit integer; one that does not fit is refused, never wrapped (a count
// of 2^31 would otherwise show as a negative number).
inline int32_t readInt32(const nlohmann::ordered_json& j, const char* key) {
    const auto& v = j.at(key);
    if (!v.is_number_integer())
        throw nlohmann::ordered_json::type_error::create(
            302, std::string(key) + " must be an integer", &v);
    const bool fits = v.is_number_unsigned()
                          ? v.get<uint64_t>() <= INT32_MAX
                          : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
    if (!fits)
        throw nlohmann::ordered_json::out_of_range::create(
            406, std::string(key) + " does not fit in 32 bits", &v);
    return static_cast<int32_t>(v.get<int64_t>());
}

}  // namespace qv::wire
