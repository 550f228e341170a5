#pragma once
// Unsigned request bodies of the send-failed queue and the clock offset.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"

namespace qv {

// "confirmSendFailedMessage" body: drop one failed transaction from the server's map.
struct ConfirmSendFailedMessageRequest {
    std::string targetAddress;
    std::string oldThash;
};

inline void to_json(nlohmann::ordered_json& j, const ConfirmSendFailedMessageRequest& r) {
    j = nlohmann::ordered_json::object();
    j["targetAddress"] = r.targetAddress;
    j["oldThash"] = r.oldThash;
}
inline void from_json(const nlohmann::ordered_json& j, ConfirmSendFailedMessageRequest& r) {
    r.targetAddress = wire::readText(j, "targetAddress");
    r.oldThash = wire::readText(j, "oldThash");
}

// "sendTimeOffsetGap" body: the device's Unix time in ms, as a JSON integer.
struct TimeOffsetRequest {
    int64_t sendTimestamp = 0;
};

inline void to_json(nlohmann::ordered_json& j, const TimeOffsetRequest& r) {
    j = nlohmann::ordered_json::object();
    j["sendTimestamp"] = r.sendTimestamp;
}
inline void from_json(const nlohmann::ordered_json& j, TimeOffsetRequest& r) {
    r.sendTimestamp = wire::readInt64(j, "sendTimestamp");
}

}  // namespace qv
