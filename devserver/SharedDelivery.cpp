/*
 * Turns a delivery into a small JSON object and back; writer and reader must agree on the three
 * keys and on the three target words, because the reader refuses a word it does not know.
 */
#include "devserver/SharedDelivery.h"

#include "platform/json/BoundedJson.h"

namespace qv::devserver {

using json = nlohmann::ordered_json;

std::optional<std::string> sharedDelivery(const Delivery& d) {
    if (d.to == Delivery::To::Caller) return std::nullopt;
    json j = json::object();
    j["to"] = d.to == Delivery::To::Address   ? "address"
              : d.to == Delivery::To::Channel ? "channel"
                                              : "waiting push";
    j["key"] = d.address;
    j["frame"] = d.frame;
    return j.dump();
}

std::optional<Delivery> readSharedDelivery(const std::string& text) {
    const auto j = tryParseJson<json>(text);
    // Checked first because get<std::string>() throws on a value of another type. "to" needs no
    // such check: a non-string equals none of the words and ends in nullopt.
    if (!j || !j->is_object() || !j->contains("to") || !j->contains("key") ||
        !j->contains("frame") || !(*j)["key"].is_string() || !(*j)["frame"].is_string())
        return std::nullopt;
    const json& to = (*j)["to"];
    Delivery d;
    if (to == "address")
        d.to = Delivery::To::Address;
    else if (to == "channel")
        d.to = Delivery::To::Channel;
    else if (to == "waiting push")
        d.to = Delivery::To::WaitingPush;
    else
        return std::nullopt;
    d.address = (*j)["key"].get<std::string>();
    d.frame = (*j)["frame"].get<std::string>();
    return d;
}

}  // namespace qv::devserver
