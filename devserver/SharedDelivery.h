#pragma once
// A delivery to an address's connections or a token's push channel, as text
// for the instances that share a store (Store::publish): any of them may hold
// those connections.
#include <optional>
#include <string>

#include "devserver/MessageServer.h"

namespace qv::devserver {

// Nothing for a delivery to the caller: only the instance that holds it can.
std::optional<std::string> sharedDelivery(const Delivery& d);
// Nothing when the text is not one of ours.
std::optional<Delivery> readSharedDelivery(const std::string& text);

}  // namespace qv::devserver
