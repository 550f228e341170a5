#include "server_link/ServerCommunication.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <stdexcept>

#include "identity/pin/UnlockedIdentity.h"
#include "identity/prefs/PrefKeys.h"
#include "platform/net/HttpClient.h"
#include "platform/text/PercentCodec.h"
#include "server_link/Functions.h"
#include "server_link/Global.h"
#include "server_link/NetworkRequestEventHandler.h"
#include "server_link/ReconnectBackoff.h"

namespace qv {
namespace {

constexpr int kStartScene = 0;  // where the PIN is asked again

// "sendTimeOffsetGap" data as a signed 64-bit integer: a JSON integer or a
// text of decimal digits; anything else is no value.
std::optional<int64_t> readOffset(const Json& data) {
    if (data.is_number_integer()) return data.get<int64_t>();
    if (!data.is_string()) return std::nullopt;
    const std::string& s = data.get_ref<const std::string&>();
    int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

}  // namespace

ServerCommunication::ServerCommunication(AppProcess& app) : app_(app) {
    shared(app_).current = this;
}

ServerCommunication::~ServerCommunication() {
    auto& s = shared(app_);
    if (s.current == this) s.current = nullptr;
}

ServerCommunicationState& ServerCommunication::shared(AppProcess& app) {
    auto& s = app.state<ServerCommunicationState>();
    if (!s.bound) {
        s.bound = true;
        s.TargetIP = app.config.messageServerHost;
        s.websocketTimeoutTimer.emplace(app.clock(), kResponseTimeoutMs);
    }
    return s;
}

// --- URLs

std::string ServerCommunication::getWebSocketFullUrl(AppProcess& app) {
    return "ws://" + shared(app).TargetIP + "/websocket/" +
           app.prefs().GetString(prefkeys::MyAddress);
}

std::string ServerCommunication::getConnectionFullUrl(AppProcess& app) {
    return "http://" + shared(app).TargetIP;
}

std::string ServerCommunication::getConnectionFullUrlWithPostFix(AppProcess& app,
                                                                 const std::string& query) {
    return "http://" + shared(app).TargetIP + query;
}

// --- sending

// Sending never restarts the time-out: on a half-open link a user who keeps
// acting would otherwise never be timed out, and everything sent meanwhile
// would be lost. Only what the server sends proves the link alive.
void ServerCommunication::SendRequest(AppProcess& app, const std::string& type) {
    auto& s = shared(app);
    if (!s.client || s.client->getState() != CustomState::OPENED) return;
    s.client->Send(buildFrame(type, Json::object()));
}

void ServerCommunication::SendRequest(AppProcess& app, const std::string& type, const Json& obj) {
    auto& s = shared(app);
    if (!s.client) return;
    s.client->Send(buildFrame(type, obj));
}

// --- connection control

void ServerCommunication::OpenSocket(AppProcess& app) {
    auto& s = shared(app);
    const std::string url = getWebSocketFullUrl(app);
    if (s.client) return;
    std::shared_ptr<WsClient> client;
    try {
        client = std::make_shared<WsClient>(
            app.webSockets, url,
            [&app](std::function<void()> task) { app.scheduler().post(std::move(task)); });
    } catch (const std::exception& e) {
        app.log().write(std::string("WebSocket client error: ") + e.what());
        onConnectFailed(app, nullptr);
        return;
    }
    s.client = client;
    s.openedAtMs = -1;
    s.websocketTimeoutTimer->reset();  // bounds the handshake too
    std::weak_ptr<WsClient> weak = client;
    client->Connect([&app, weak](std::exception_ptr error) {
        auto c = weak.lock();
        if (!c) return;
        if (error)
            onConnectFailed(app, c);
        else
            onConnected(app, c);
    });
}

void ServerCommunication::onConnectFailed(AppProcess& app,
                                          const std::shared_ptr<WsClient>& client) {
    auto& s = shared(app);
    if (client) {
        if (s.client != client) return;  // closed meanwhile
        app.log().write("WebSocket connect failed: Server crashed or Service Unavailable");
        client->destroy();
        s.client.reset();
    }
    ++s.failedAttempts;
    s.nextAttemptAtMs =
        Functions::CurrentMilliseconds(app.clock()) + reconnectDelayMs(s.failedAttempts);
    if (client && s.linkEnded) s.linkEnded();
}

void ServerCommunication::onConnected(AppProcess& app, const std::shared_ptr<WsClient>& client) {
    auto& s = shared(app);
    if (s.client != client) return;
    s.websocketTimeoutTimer->reset();
    s.openedAtMs = Functions::CurrentMilliseconds(app.clock());
    NetworkRequestEventHandler::serverChecking(app);
    NetworkRequestEventHandler::checkUpdate(app);
    NetworkRequestEventHandler::fetchAllMessageCountList(app);
    NetworkRequestEventHandler::fetchSendFailedMessageMap(app);
    NetworkRequestEventHandler::sendTimeOffsetGap(app);
    NetworkRequestEventHandler::subscribeNoti(
        app, app.prefs().GetInt(prefkeys::PushNotification) != prefkeys::Off);

    Global& global = app.state<Global>();
    if (global.currentFcmToken().empty() && s.initializeFCM) s.initializeFCM();
    if (const std::string token = global.currentFcmToken(); !token.empty())
        NetworkRequestEventHandler::registerFcmToken(app, token);

    if (s.current && app.prefs().GetInt(prefkeys::PushAlertDismissed) == 0)
        show(s.current->AndroidPushAlert, true);
    if (app.prefs().GetInt(prefkeys::PushNotification) == prefkeys::NeverSet)
        app.prefs().SetInt(prefkeys::PushNotification, prefkeys::On);
}

void ServerCommunication::CloseSocket(AppProcess& app, const std::string& reason) {
    auto& s = shared(app);
    if (!s.client) return;
    s.websocketTimeoutTimer->reset();
    const int64_t now = Functions::CurrentMilliseconds(app.clock());
    const auto refusal = s.client->inputRefusal();
    if (refusal == WsClient::InputRefusal::None && s.openedAtMs >= 0 &&
        now - s.openedAtMs >= kStableLinkMs) {
        s.failedAttempts = 0;  // a good link ended: the next one goes at once
        s.nextAttemptAtMs = 0;
    } else {
        ++s.failedAttempts;
        s.nextAttemptAtMs = now + reconnectDelayMs(s.failedAttempts);
    }
    s.openedAtMs = -1;
    if (refusal != WsClient::InputRefusal::None) refusedInput(app, refusal);
    std::shared_ptr<WsClient> client = std::move(s.client);
    s.client.reset();
    client->Close(reason);
    client->destroy();
    if (s.linkEnded) s.linkEnded();
}

void ServerCommunication::refusedInput(AppProcess& app, WsClient::InputRefusal refusal) {
    auto& s = shared(app);
    ServerCommunication* link = s.current;
    // What waited for an answer on this link will not get one.
    if (link) show(link->LoadingMessageAnimation, false);
    if (link) show(link->LoadingDeleteAnimation, false);
    if (refusal == WsClient::InputRefusal::QueueFull) {
        app.log().write("WebSocket: more than " + std::to_string(WsClient::kMaxQueuedBytes) +
                        " bytes received and not yet handled; reconnecting");
        return;
    }
    app.log().write("WebSocket: a frame over " + std::to_string(WsClient::MAXREADSIZE) +
                    " bytes was refused; not reconnecting until the user asks");
    s.heldAfterTooLarge = true;
    if (link) show(link->TooLargePopup, true);
}

void ServerCommunication::retryAfterTooLarge() {
    auto& s = shared(app_);
    s.heldAfterTooLarge = false;
    s.nextAttemptAtMs = 0;
    show(TooLargePopup, false);
}

void ServerCommunication::PostClearFcmToken(AppProcess& app, const std::string& address) {
    const std::string token = app.state<Global>().currentFcmToken();
    HttpRequest request;
    request.method = "POST";
    request.url = getConnectionFullUrlWithPostFix(
        app, "/clearFcmToken?address=" + percentEncode(address, PercentTable::QueryValue) +
                 "&token=" + percentEncode(token, PercentTable::QueryValue));
    if (!app.http) {
        app.log().write("clearFcmToken: no HTTP client");
        return;
    }
    // The answer is not examined: the server may keep the token.
    app.http->send(std::move(request), [&app](HttpResponse response) {
        app.log().write(response.completed ? "clearFcmToken done" : "clearFcmToken failed");
    });
}

void ServerCommunication::forgetPrivateKey(AppProcess& app) {
    forgetUnlockedIdentity(app);
}

// --- listeners

MessageListenerRef ServerCommunication::On(const std::string& type, MessageListenerRef listener) {
    listeners[type].push_back(listener);
    return listener;
}

MessageListenerRef ServerCommunication::On(const std::string& type, MessageListener listener) {
    return On(type, std::make_shared<const MessageListener>(std::move(listener)));
}

void ServerCommunication::Off(const std::string& topic, const MessageListenerRef& listener) {
    auto& list = listeners.at(topic);
    auto it = std::find(list.begin(), list.end(), listener);
    if (it != list.end()) list.erase(it);
}

void ServerCommunication::Off(const std::string& topic) {
    listeners.at(topic).clear();
}

std::size_t ServerCommunication::listenerCount(const std::string& topic) const {
    auto it = listeners.find(topic);
    return it == listeners.end() ? 0 : it->second.size();
}

void ServerCommunication::registerListeners() {
    auto slot = [this](MessageListener Handlers::*member) {
        return [this, member](const Json& data, const Json& code) {
            if (const auto& fn = handlers.*member) fn(data, code);
        };
    };
    AppProcess& app = app_;
    On("fetchAllMessageContentList", slot(&Handlers::fetchAllMessageContentList));
    On("fetchAllMessageCountList", slot(&Handlers::fetchAllMessageCountList));
    On("syncMessageList", [&app](const Json&, const Json&) {
        NetworkRequestEventHandler::fetchAllMessageCountList(app);
    });
    On("confirmMessage", slot(&Handlers::confirmMessage));
    On("syncSendFailedMessageList", [&app](const Json&, const Json&) {
        NetworkRequestEventHandler::fetchSendFailedMessageMap(app);
    });
    On("fetchSendFailedMessageMap", slot(&Handlers::fetchSendFailedMessageMap));
    On("sendTimeOffsetGap", [this](const Json& data, const Json&) { handleTimeOffset(data); });
    On("heartbeatPing", [&app](const Json&, const Json&) { SendRequest(app, "heartbeatPong"); });
    On("checkUpdate", [this](const Json& data, const Json&) {
        if (isTrueText(data)) show(UpdatePopup, true);
    });
    On("serverChecking",
       [this](const Json& data, const Json&) { show(unavailablePopup, isTrueText(data)); });
    On("broadcastUpdate", [this](const Json&, const Json&) { show(UpdatePopup, true); });
    On("registerSpam", slot(&Handlers::registerSpam));
    On("syncSpamUserList",
       [&app](const Json&, const Json&) { NetworkRequestEventHandler::fetchSpamUserList(app); });
    On("fetchSpamUserList", slot(&Handlers::fetchSpamUserList));
}

void ServerCommunication::handleTimeOffset(const Json& data) {
    if (auto offset = readOffset(data)) app_.state<Global>().serverClientLatency = *offset;
}

// --- pop-ups and controls

void ServerCommunication::showNetworkFailPopup() {
    show(SocketConnectionFailPopup, false);
    show(NetworkFailPopup, true);
}

void ServerCommunication::showSocketConnectionFailPopup() {
    show(SocketConnectionFailPopup, true);
}

void ServerCommunication::destroyNetworkFailPopup() {
    show(NetworkFailPopup, false);
}

void ServerCommunication::quitApplication() {
    CloseSocket(app_);
    forgetPrivateKey(app_);
    app_.exitRequested = true;
}

void ServerCommunication::clearInbox() {
    if (handlers.clearInbox) handlers.clearInbox();
}

// --- lifecycle

void ServerCommunication::start() {
    networkRequestEventHandler = view().get<NetworkRequestEventHandler>();
    if (!networkRequestEventHandler)
        networkRequestEventHandler = &view().add<NetworkRequestEventHandler>(app_);
    registerListeners();
}

void ServerCommunication::fixedUpdate(float /*dt*/) {
    heldUntilNextStep_ = false;
    if (leaving_) return;
    auto& s = shared(app_);
    // The scene is leaving (a pause, a sign-out): no new connection for it.
    if (app_.scenes().hasPending()) return;
    // Offline: drop the link and say so until the network is back.
    if (app_.network && !app_.network->reachable()) {
        CloseSocket(app_);
        clearInbox();
        if (!NetworkFailPopup || !NetworkFailPopup->activeSelf()) showNetworkFailPopup();
        return;
    }
    // Online again.
    if (NetworkFailPopup && NetworkFailPopup->activeSelf()) show(NetworkFailPopup, false);
    // The link's state as of this step.
    if (s.client) customState = s.client->getState();
    // No open link: show it, and open a new one once the back-off allows.
    if (!s.client || customState != CustomState::OPENED) {
        clearInbox();
        showSocketConnectionFailPopup();
        if (!s.client) {
            if (!s.heldAfterTooLarge &&
                Functions::CurrentMilliseconds(app_.clock()) >= s.nextAttemptAtMs)
                OpenSocket(app_);
        } else if (s.client->getState() == CustomState::CLOSED) {
            CloseSocket(app_);
        } else if (s.websocketTimeoutTimer->isTimeOut()) {
            // A handshake that is never answered: what was queued meanwhile
            // must come back to the user, not wait on a transport's own limit.
            app_.log().write("WebSocket connect time-out: no answer for 16000 ms");
            CloseSocket(app_);
        }
        return;
    }
    // Connected.
    show(SocketConnectionFailPopup, false);
    // Time-out, before the queued frames are looked at.
    isTimeOut = s.websocketTimeoutTimer->isTimeOut();
    if (isTimeOut) {
        app_.log().write("WebSocket time-out: no frame for 16000 ms");
        CloseSocket(app_);
        show(LoadingDeleteAnimation, false);
        show(LoadingMessageAnimation, false);
        return;
    }
    // Hand the queued frames to the listeners.
    pump(s.client);
    // Heard from, yet a note has had no answer: a server that keeps the link
    // alive but takes nothing would leave it "on its way" forever.
    if (s.client && s.answerOverdue && s.answerOverdue()) {
        app_.log().write("WebSocket: a note had no answer in its deadline; reconnecting");
        CloseSocket(app_);
        show(LoadingDeleteAnimation, false);
        show(LoadingMessageAnimation, false);
    }
}

// Frames are also taken every frame, so that an answer is handled when it
// arrives rather than at the next fixed step; the fixed step keeps the link's
// checks (network, state, time-out) and closes what they find.
void ServerCommunication::update(float /*dt*/) {
    if (leaving_ || app_.scenes().hasPending()) return;
    auto& s = shared(app_);
    if (!s.client || s.client->getState() != CustomState::OPENED) return;
    if (s.websocketTimeoutTimer->isTimeOut()) return;
    if (app_.network && !app_.network->reachable()) return;
    if (!heldUntilNextStep_) pump(s.client);
}

void ServerCommunication::pump(const std::shared_ptr<WsClient>& client) {
    auto& s = shared(app_);
    std::string text;
    // A listener may close the link (sign-out): stop as soon as it is gone.
    while (s.client == client && client->receiveQueue().tryPop(text)) {
        app_.loop().requestDraw();  // what it says may change the screen
        msg = std::move(text);
        if (handlers.fetchAllMessageCountListText &&
            leadingFrameType(msg) == "fetchAllMessageCountList") {
            bool read = false;
            try {
                read = handlers.fetchAllMessageCountListText(msg);
            } catch (const std::exception& e) {
                app_.log().write(std::string("listener of fetchAllMessageCountList failed: ") +
                                 e.what());
                return holdUntilNextStep();
            }
            if (!read) return holdUntilNextStep();  // not a JSON object: dropped, the rest waits
            s.websocketTimeoutTimer->reset();
            continue;
        }
        auto frame = parseFrame(msg);
        if (!frame) return holdUntilNextStep();  // not a JSON object: dropped, the rest waits
        s.websocketTimeoutTimer->reset();
        if (!frame->type) return holdUntilNextStep();  // no topic: dropped, the rest waits
        auto it = listeners.find(*frame->type);
        if (it == listeners.end()) continue;
        // A copy: a listener may register or remove listeners.
        const std::vector<MessageListenerRef> topicListeners = it->second;
        try {
            for (const auto& listener : topicListeners) (*listener)(frame->data, frame->code);
        } catch (const std::exception& e) {
            app_.log().write("listener of " + *frame->type + " failed: " + e.what());
            return holdUntilNextStep();
        }
    }
}

void ServerCommunication::onApplicationPause(bool paused) {
    auto& s = shared(app_);
    if (s.is_shared_cliked) {
        if (!paused) s.is_shared_cliked = false;
        return;
    }
    leaving_ = true;
    if (paused) {
        s.websocketTimeoutTimer->reset();
        forgetPrivateKey(app_);
        CloseSocket(app_);
        app_.scenes().loadScene(kStartScene);
    } else {
        if (s.clearNotification) s.clearNotification();
        s.websocketTimeoutTimer->reset();
        app_.scenes().loadScene(kStartScene);
    }
}

void ServerCommunication::onApplicationQuit() {
    leaving_ = true;
    auto& s = shared(app_);
    s.websocketTimeoutTimer->reset();
    forgetPrivateKey(app_);
    CloseSocket(app_);
    app_.scenes().loadScene(kStartScene);
}

}  // namespace qv
