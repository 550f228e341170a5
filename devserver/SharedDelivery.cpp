#include "devserver/SharedDelivery.h"

#include "platform/json/BoundedJson.h"

namespace qv::devserver {

using json = nlohmann::ordered_json;

std::optional<std::string> sharedDelivery(const Delivery& d) {
    if (d.to == Delivery::To::Caller) return std::nullopt;
    json j = json::object();
    j["to"] = d.to == Delivery::To::Address ? "address" : "channel";
    j["key"] = d.address;
    j["frame"] = d.frame;
    return j.dump();
}

std::optional<Delivery> readSharedDelivery(const std::string& text) {
    const auto j = tryParseJson<json>(text);
    if (!j || !j->is_object() || !j->contains("to") || !j->contains("key") ||
        !j->contains("frame") || !(*j)["key"].is_string() || !(*j)["frame"].is_string())
        return std::nullopt;
    const json& to = (*j)["to"];
    if (to != "address" && to != "channel") return std::nullopt;
    return Delivery{to == "address" ? Delivery::To::Address : Delivery::To::Channel,
                    (*j)["key"].get<std::string>(), (*j)["frame"].get<std::string>()};
}

}  // namespace qv::devserver
