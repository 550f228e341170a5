#pragma once
// The signed body of a message ("SendMsg"). Member order is part of the hash.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

struct SendTransactionChunk {
    std::string type = "SendMsg";
    std::string version;
    std::string from;
    std::string to;
    std::string transactional_data;  // hex of the box ciphertext
    std::string nonce;               // hex of the 24-byte nonce
    int64_t timestamp = 0;           // microseconds since 1970 UTC
    std::string box_public_key;      // the sender's box key
};

inline void to_json(nlohmann::ordered_json& j, const SendTransactionChunk& c) {
    j = nlohmann::ordered_json::object();
    j["type"] = c.type;
    j["version"] = c.version;
    j["from"] = c.from;
    j["to"] = c.to;
    j["transactional_data"] = c.transactional_data;
    j["nonce"] = c.nonce;
    j["timestamp"] = c.timestamp;
    j["box_public_key"] = c.box_public_key;
}

inline void from_json(const nlohmann::ordered_json& j, SendTransactionChunk& c) {
    c.type = wire::readText(j, "type");
    c.version = wire::readText(j, "version");
    c.from = wire::readText(j, "from");
    c.to = wire::readText(j, "to");
    c.transactional_data = wire::readText(j, "transactional_data");
    c.nonce = wire::readText(j, "nonce");
    c.timestamp = wire::readInt64(j, "timestamp");
    c.box_public_key = wire::readText(j, "box_public_key");
}

}  // namespace qv
