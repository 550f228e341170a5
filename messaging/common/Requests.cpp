#include "messaging/common/Requests.h"

#include <algorithm>
#include <cctype>

#include "identity/crypto/Libsodium.h"
#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"

#include "server_link/NetworkRequestEventHandler.h"
#include "server_link/ServerCommunication.h"

namespace qv::msgreq {

using Nreh = NetworkRequestEventHandler;

bool hasClient(AppProcess& app) {
    return ServerCommunication::shared(app).client != nullptr;
}

void fetchAllMessageCountList(AppProcess& app) {
    Nreh::fetchAllMessageCountList(app);
}

void fetchSpamUserList(AppProcess& app) {
    Nreh::fetchSpamUserList(app);
}

void requestMessageList(AppProcess& app, const std::string& oppAddress, View* loading) {
    Nreh::requestMessageList(app, oppAddress, loading);
}

bool confirmMessage(AppProcess& app) {
    if (!hasClient(app)) return false;
    return Nreh::confirmMessage(app);
}

bool isBoxKeyText(const std::string& boxKey) {
    return boxKey.size() == 64 && std::all_of(boxKey.begin(), boxKey.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

namespace {

// The checks every note passes before it is sealed: with no client the frame
// would be dropped, and a box key that is not a key can never seal one.
std::optional<SendResult> refusedBeforeSealing(AppProcess& app, const std::string& friendBoxKey) {
    if (!hasClient(app)) return SendResult{SendResult::NoLink, {}};
    if (!isBoxKeyText(friendBoxKey)) return SendResult{SendResult::FriendKeyInvalid, {}};
    return std::nullopt;
}

SendResult handedOver(const std::optional<std::string>& thash, bool ownKeyKnown) {
    if (thash) return {SendResult::HandedOver, *thash};
    // With our own key in memory, only the recipient's key can have failed
    // the box (a key of the right length can still be no point on the curve).
    return {ownKeyKnown ? SendResult::FriendKeyInvalid : SendResult::NotSealed, {}};
}

bool ownKeyKnown(AppProcess& app) {
    return Libsodium::isSeedHex(UnlockedIdentity::of(app).MyPrivateKeyMemory);
}

}  // namespace

SendResult sendMessage(AppProcess& app, View& writeMessage) {
    if (auto refused =
            refusedBeforeSealing(app, app.prefs().GetString(prefkeys::FriendBoxPublicKey)))
        return *refused;
    Nreh h(app);
    h.writeMessage = &writeMessage;
    return handedOver(h.sendMessage(), ownKeyKnown(app));
}

SendResult sendNote(AppProcess& app, const std::string& text, const std::string& friendAddress,
                    const std::string& friendBoxKey) {
    if (auto refused = refusedBeforeSealing(app, friendBoxKey)) return *refused;
    return handedOver(Nreh::sendNote(app, text, friendAddress, friendBoxKey), ownKeyKnown(app));
}

std::optional<std::string> sendSignedAgain(AppProcess& app, const QuorvelTransaction& failed) {
    if (!hasClient(app)) return std::nullopt;
    return Nreh::sendSignedAgain(app, failed);
}

bool sendRegisterSpamRequest(AppProcess& app, const std::string& target) {
    if (!hasClient(app)) return false;
    View shown;
    shown.text = target;
    Nreh h(app);
    h.oppAddress = &shown;
    return h.sendRegisterSpamRequest();
}

bool sendUnregisterSpamRequest(AppProcess& app, View& input) {
    if (!hasClient(app)) return false;
    Nreh h(app);
    h.oppAddressText = &input;
    return h.sendUnregisterSpamRequest();
}

std::optional<std::string> sendFailedMessageOnQueue(AppProcess& app,
                                                    const std::string& targetAddress,
                                                    const std::string& oldThash) {
    // Without a client the entry would leave the list with nothing sent.
    if (!hasClient(app)) return std::nullopt;
    return Nreh::sendFailedMessageOnQueue(app, targetAddress, oldThash);
}

bool removeFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                                const std::string& oldThash) {
    if (!hasClient(app)) return false;
    Nreh::removeFailedMessageOnQueue(app, targetAddress, oldThash);
    return true;
}

}  // namespace qv::msgreq
