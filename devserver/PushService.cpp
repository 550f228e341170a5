/*
 * Decides for each device token whether a push goes out now, waits or is dropped. The pending and
 * showing flags live in the store, while live_ counts the open channels of this instance in
 * memory. A hello on a channel ties it to a token and delivers a pending push; notify and resume
 * return a frame that the caller has to send, and settled clears both flags so that the next push
 * can go out.
 */
#include "devserver/PushService.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "identity/crypto/Libsodium.h"
#include "platform/json/BoundedJson.h"

namespace qv::devserver {

using json = nlohmann::ordered_json;

namespace {

constexpr size_t kTokenBytes = 32;

std::string randomToken() {
    std::vector<uint8_t> bytes(kTokenBytes);
    randombytes_buf(bytes.data(), bytes.size());
    return Libsodium::ByteToHex(bytes);
}

// Null data leaves the field out altogether, which is how a ping becomes {"type":"ping"}.
std::string frame(const char* type, const json& data) {
    json f = json::object();
    f["type"] = type;
    if (!data.is_null()) f["data"] = data;
    return f.dump();
}

}  // namespace

PushService::PushService(Store& store, std::function<std::string()> newToken)
    : store_(store), newToken_(newToken ? std::move(newToken) : randomToken) {}

std::string PushService::pushFrame() {
    return frame("push", json{{"title", "Quorvel"}, {"body", "New note"}});
}

std::string PushService::pingFrame() {
    return frame("ping", json());
}

// The caller keeps reply.token and passes it in with the channel's next text. Text that is
// malformed, of another type or out of turn leaves the token as it was and yields no frames.
PushService::Reply PushService::onChannelText(const std::string& token, const std::string& text) {
    Reply reply{token, {}};
    auto parsed = tryParseJson<json>(text);  // nested past the limit: nothing to answer
    if (!parsed || !parsed->is_object()) return reply;
    json& f = *parsed;
    if (!f.contains("type") || !f["type"].is_string()) return reply;
    const std::string type = f["type"].get<std::string>();
    if (type == "cleared") {
        if (!token.empty()) settled(token);
        return reply;
    }
    // A second hello would raise the count in live_ twice for a channel that closes once, and the
    // token would look connected forever.
    if (type != "hello" || !token.empty()) return reply;  // one hello per channel
    const json offered = f.contains("data") ? f["data"] : json();
    std::string granted;
    // Only a token the store knows is handed back; anything else offered, even a non-string, leads
    // to a new one.
    if (offered.is_string() && store_.channel(offered.get<std::string>()))
        granted = offered.get<std::string>();
    if (granted.empty()) {
        granted = newToken_();
        store_.addChannel(granted);
    }
    ++live_[granted];
    reply.token = granted;
    reply.frames.push_back(frame("token", granted));
    auto flags = store_.channel(granted).value_or(Store::ChannelFlags{});
    // A push kept while the device was away goes out right after the token frame, and its flag
    // moves from pending to showing so that it is not sent twice.
    if (flags.pending) {
        flags.pending = false;
        flags.showing = true;
        store_.setChannel(granted, flags);
        reply.frames.push_back(pushFrame());
    }
    return reply;
}

void PushService::onChannelClosed(const std::string& token) {
    auto it = live_.find(token);
    // With two channels on one token the first close leaves 1 and the second erases the entry. It
    // must go at zero because notify and resume only test whether the token is present.
    if (it != live_.end() && --it->second <= 0) live_.erase(it);
}

std::optional<std::string> PushService::notify(const std::string& token) {
    auto flags = store_.channel(token);
    if (!flags || flags->showing || flags->pending) return std::nullopt;
    // Without a channel here the push is stored as pending, and further calls return early until a
    // hello, resume or settled changes the flags.
    if (!live_.count(token)) {
        store_.setChannel(token, {true, false});
        return std::nullopt;
    }
    store_.setChannel(token, {false, true});
    return pushFrame();
}

bool PushService::waiting(const std::string& token) {
    auto flags = store_.channel(token);
    return flags && flags->pending;
}

std::optional<std::string> PushService::resume(const std::string& token) {
    if (!live_.count(token) || !waiting(token)) return std::nullopt;
    store_.setChannel(token, {false, true});
    return pushFrame();
}

// Drops a waiting push as well as a shown one, and writes to the store only when there is
// something to clear.
void PushService::settled(const std::string& token) {
    auto flags = store_.channel(token);
    if (flags && (flags->showing || flags->pending)) store_.setChannel(token, {});
}

}  // namespace qv::devserver
