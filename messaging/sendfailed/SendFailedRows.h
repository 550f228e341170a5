#pragma once
// The send-failed map (recipient -> old thash -> envelope) turned into rows,
// and the test of which envelopes this device may sign again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/store/FriendInfo.h"
#include "messaging/common/JsonText.h"
#include "messaging/time/DeviceCulture.h"
#include "server_link/records/QuorvelTransaction.h"
#include "server_link/records/SendFailedMessageMapChunk.h"

namespace qv {

using SendFailedMap = SendFailedMessageMap;

// One row, in this order.
struct RefinedSendFailedMessageChunk {
    std::string targetAddress;
    std::string nickname;
    int64_t time = 0;  // microseconds since 1970 UTC
    std::string timeString;
    std::string thash;
};

// Reads a "fetchSendFailedMessageMap" answer. Data that is not an object is an
// empty map; an address whose value is not an object, and an entry that is not
// an envelope, are left out (the server still has them).
SendFailedMap readSendFailedAnswer(const FrameValue& data);

size_t getSendFailedMessageCount(const SendFailedMap& map);

// Rows oldest first (full 64-bit times). An envelope whose body is not a
// message body sorts first with time 0 and an empty time text.
std::vector<RefinedSendFailedMessageChunk> refineSendFailedMessages(const SendFailedMap& map,
                                                                    const FriendMap& friends,
                                                                    const DeviceCulture& culture);

// True only for an envelope this account made for that recipient: its thash
// is the hash of its text, its signature verifies with our public key, its
// body is a message from our address to targetAddress. Anything else may be
// dismissed but is never signed again.
bool isOwnEnvelope(const QuorvelTransaction& envelope, std::string_view targetAddress,
                   std::string_view myAddress, std::string_view myPublicKey);

}  // namespace qv
