#pragma once
// The send-failed map as the server returns it for "fetchSendFailedMessageMap":
// recipient address -> old thash -> the signed envelope that was not delivered.
#include <cstddef>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/QuorvelTransaction.h"

namespace qv {

using SendFailedMessageMap = std::map<std::string, std::map<std::string, QuorvelTransaction>>;

struct SendFailedMessageMapChunk {
    SendFailedMessageMap messagesMap;

    std::size_t getSendFailedMessageCount() const {
        std::size_t n = 0;
        for (const auto& [target, byHash] : messagesMap) n += byHash.size();
        return n;
    }
};

// Reads the two-level object; a member of the wrong shape throws nlohmann's typed error.
inline void from_json(const nlohmann::ordered_json& j, SendFailedMessageMapChunk& c) {
    c.messagesMap.clear();
    if (j.is_null()) return;
    if (!j.is_object())
        throw nlohmann::ordered_json::type_error::create(302, "send-failed map must be an object",
                                                         &j);
    for (const auto& [target, byHash] : j.items()) {
        if (!byHash.is_object())
            throw nlohmann::ordered_json::type_error::create(
                302, "send-failed entries must be an object", &byHash);
        auto& inner = c.messagesMap[target];
        for (const auto& [thash, envelope] : byHash.items())
            inner[thash] = envelope.get<QuorvelTransaction>();
    }
}

inline void to_json(nlohmann::ordered_json& j, const SendFailedMessageMapChunk& c) {
    j = nlohmann::ordered_json::object();
    for (const auto& [target, byHash] : c.messagesMap) {
        auto& inner = j[target] = nlohmann::ordered_json::object();
        for (const auto& [thash, envelope] : byHash) inner[thash] = envelope;
    }
}

}  // namespace qv
