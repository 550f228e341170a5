/*
 * Maps one JSON object to a plain struct and back; reading goes through the strict wire readers,
 * so an object with a missing or mistyped member throws and gives no usable message.
 */
#pragma once
// One downloaded message, as the server lists it for "fetchAllMessageContentList".
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

struct MessageData {
    std::string nonce;
    std::string box_public_key;
    std::string transactional_data;
    std::string thash;
    int64_t timestamp = 0;  // microseconds since 1970 UTC
};

inline void to_json(nlohmann::ordered_json& j, const MessageData& m) {
    j = nlohmann::ordered_json::object();
    j["nonce"] = m.nonce;
    j["box_public_key"] = m.box_public_key;
    j["transactional_data"] = m.transactional_data;
    j["thash"] = m.thash;
    j["timestamp"] = m.timestamp;
}

// Fills the members one by one, so a throw on a later member leaves the earlier ones already
// overwritten in m. Extra members in j are ignored.
inline void from_json(const nlohmann::ordered_json& j, MessageData& m) {
    m.nonce = wire::readText(j, "nonce");
    m.box_public_key = wire::readText(j, "box_public_key");
    m.transactional_data = wire::readText(j, "transactional_data");
    m.thash = wire::readText(j, "thash");
    m.timestamp = wire::readInt64(j, "timestamp");
}

}  // namespace qv
