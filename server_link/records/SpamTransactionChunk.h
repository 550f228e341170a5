/*
 * Holds the fields of a spam report or withdrawal and maps them to and from JSON, in the member
 * order that the signed text takes over.
 */
#pragma once
// The signed spam report ("RegisterSpam") and its withdrawal ("UnregisterSpam").
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

struct SpamTransactionChunk {
    // Has no default, so the creator must set it; from_json takes any string here.
    std::string type;  // "RegisterSpam" or "UnregisterSpam"
    std::string version;
    std::string from;
    std::string target_address;
    int64_t timestamp = 0;
};

// Reordering these assignments changes the text that chunkText yields, and with it the hash.
inline void to_json(nlohmann::ordered_json& j, const SpamTransactionChunk& c) {
    j = nlohmann::ordered_json::object();
    j["type"] = c.type;
    j["version"] = c.version;
    j["from"] = c.from;
    j["target_address"] = c.target_address;
    j["timestamp"] = c.timestamp;
}

inline void from_json(const nlohmann::ordered_json& j, SpamTransactionChunk& c) {
    c.type = wire::readText(j, "type");
    c.version = wire::readText(j, "version");
    c.from = wire::readText(j, "from");
    c.target_address = wire::readText(j, "target_address");
    c.timestamp = wire::readInt64(j, "timestamp");
}

}  // namespace qv
