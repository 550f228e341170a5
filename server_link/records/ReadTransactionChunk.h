#pragma once
// The signed read confirmation ("ReadMsg"); the server deletes the message it names.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

struct ReadTransactionChunk {
    std::string type = "ReadMsg";
    std::string version;
    std::string from;
    std::string target_address;  // the sender of the message being confirmed
    std::string msg_hash;        // that message's thash
    int64_t timestamp = 0;
};

inline void to_json(nlohmann::ordered_json& j, const ReadTransactionChunk& c) {
    j = nlohmann::ordered_json::object();
    j["type"] = c.type;
    j["version"] = c.version;
    j["from"] = c.from;
    j["target_address"] = c.target_address;
    j["msg_hash"] = c.msg_hash;
    j["timestamp"] = c.timestamp;
}

inline void from_json(const nlohmann::ordered_json& j, ReadTransactionChunk& c) {
    c.type = wire::readText(j, "type");
    c.version = wire::readText(j, "version");
    c.from = wire::readText(j, "from");
    c.target_address = wire::readText(j, "target_address");
    c.msg_hash = wire::readText(j, "msg_hash");
    c.timestamp = wire::readInt64(j, "timestamp");
}

}  // namespace qv
