#pragma once
// One sender's entry of the inbox count map (sender address -> MessageCount).
#include <cstdint>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

struct MessageCount {
    int64_t last_timestamp = 0;  // newest waiting message, microseconds since 1970 UTC
    int32_t count = 0;
};

inline void to_json(nlohmann::ordered_json& j, const MessageCount& m) {
    j = nlohmann::ordered_json::object();
    j["last_timestamp"] = m.last_timestamp;
    j["count"] = m.count;
}

inline void from_json(const nlohmann::ordered_json& j, MessageCount& m) {
    m.last_timestamp = wire::readInt64(j, "last_timestamp");
    m.count = wire::readInt32(j, "count");
}

}  // namespace qv
