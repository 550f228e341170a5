#include "messaging/common/Requests.h"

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

bool sendMessage(AppProcess& app, View& writeMessage) {
    // With no client the frame would be dropped: keep the text on screen instead.
    if (!hasClient(app)) return false;
    Nreh h(app);
    h.writeMessage = &writeMessage;
    return h.sendMessage();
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

bool sendFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                              const std::string& oldThash) {
    // Without a client the entry would leave the list with nothing sent.
    if (!hasClient(app)) return false;
    return Nreh::sendFailedMessageOnQueue(app, targetAddress, oldThash);
}

bool removeFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                                const std::string& oldThash) {
    if (!hasClient(app)) return false;
    Nreh::removeFailedMessageOnQueue(app, targetAddress, oldThash);
    return true;
}

}  // namespace qv::msgreq
