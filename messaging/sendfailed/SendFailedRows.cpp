/*
 * Turns the server's answer about unsent messages into sorted display rows, and checks whether an
 * envelope is the user's own. readSendFailedAnswer builds a map from address to hash to envelope,
 * which the counting and refining functions then read. isOwnEnvelope works on a single envelope
 * and does not depend on the rows.
 */
#include "messaging/sendfailed/SendFailedRows.h"

#include <algorithm>

#include "identity/crypto/CryptoError.h"
#include "identity/crypto/Libsodium.h"
#include "messaging/inbox/CountMap.h"
#include "messaging/read/OpenNote.h"
#include "messaging/time/MessageTime.h"
#include "platform/json/BoundedJson.h"

namespace qv {

SendFailedMap readSendFailedAnswer(const FrameValue& data) {
    SendFailedMap map;
    auto object = objectOf(data);
    if (!object) return map;
    for (auto& [address, inner] : object->items()) {
        if (!inner.is_object()) continue;
        auto& target = map[address];
        for (auto& [thash, envelope] : inner.items()) {
            try {
                // The right side is evaluated before target[thash] inserts anything, so an
                // envelope that fails to convert adds no empty entry to the count. The others
                // under that address are kept.
                target[thash] = envelope.get<QuorvelTransaction>();
            } catch (const nlohmann::ordered_json::exception&) {
            }
        }
    }
    return map;
}

size_t getSendFailedMessageCount(const SendFailedMap& map) {
    size_t n = 0;
    // Counts envelopes and not addresses: one address with two and one with none give 2.
    for (auto& [address, target] : map) n += target.size();
    return n;
}

std::vector<RefinedSendFailedMessageChunk> refineSendFailedMessages(const SendFailedMap& map,
                                                                    const FriendMap& friends,
                                                                    const DeviceCulture& culture) {
    std::vector<RefinedSendFailedMessageChunk> rows;
    // Made once for all rows, as building a date format costs far more than using it.
    LocalTimeFormat timeText(kSendFailedTimePattern, culture);
    for (auto& [address, target] : map) {
        for (auto& [oldThash, envelope] : target) {
            RefinedSendFailedMessageChunk row;
            row.targetAddress = address;
            row.nickname = displayNameOf(address, friends);
            row.thash = envelope.thash;
            auto body = tryParseJson(envelope.transaction);
            try {
                if (body) {
                    row.time = body->get<SendTransactionChunk>().timestamp;
                    row.timeString = timeText(row.time);
                }
            } catch (const nlohmann::ordered_json::exception&) {
                // The row is kept even without a readable time. With 0 it sorts ahead of rows with
                // later times.
                row.time = 0;
            }
            rows.push_back(std::move(row));
        }
    }
    // Oldest first; rows with equal times keep the order of the map.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return rows;
}

bool isOwnEnvelope(const QuorvelTransaction& envelope, std::string_view targetAddress,
                   std::string_view myAddress, std::string_view myPublicKey) {
    if (myPublicKey.empty() || myAddress.empty()) return false;
    // The signature covers only thash, so this comparison is what ties the transaction text to it.
    // Without it, a changed body would pass beside an old valid signature.
    if (Libsodium::SHA256Hash(envelope.transaction) != envelope.thash) return false;
    try {
        if (!Libsodium::validate_signature(envelope.signature, envelope.thash, myPublicKey))
            return false;
    } catch (const CryptoError&) {
        return false;
    }
    auto body = tryParseJson(envelope.transaction);
    if (!body) return false;
    try {
        auto chunk = body->get<SendTransactionChunk>();
        // A valid signature does not say where the message was going, so the signed body must also
        // name this sender and this target.
        return chunk.type == "SendMsg" && chunk.from == myAddress && chunk.to == targetAddress;
    } catch (const nlohmann::ordered_json::exception&) {
        return false;
    }
}

}  // namespace qv
