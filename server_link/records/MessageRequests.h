/*
 * Converts two request structs to JSON objects and back; nlohmann finds these free functions by
 * argument type, so they must stay in the same namespace as the structs.
 */
#pragma once
// Small unsigned request bodies of the message server.
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

// "fetchAllMessageContentList" body.
struct MessageInfoAddress {
    std::string from;
};

inline void to_json(nlohmann::ordered_json& j, const MessageInfoAddress& m) {
    j = nlohmann::ordered_json::object();
    j["from"] = m.from;
}
// An empty string is accepted; only an absent or non-string member throws.
inline void from_json(const nlohmann::ordered_json& j, MessageInfoAddress& m) {
    m.from = wire::readText(j, "from");
}

// "getMessageContentByThash" body.
struct MessageContentRequest {
    std::string thash;
    std::string sourceAddress;
};

// Starting from a fresh object drops whatever j held before.
inline void to_json(nlohmann::ordered_json& j, const MessageContentRequest& m) {
    j = nlohmann::ordered_json::object();
    j["thash"] = m.thash;
    j["sourceAddress"] = m.sourceAddress;
}
inline void from_json(const nlohmann::ordered_json& j, MessageContentRequest& m) {
    m.thash = wire::readText(j, "thash");
    m.sourceAddress = wire::readText(j, "sourceAddress");
}

}  // namespace qv
