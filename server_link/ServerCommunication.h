#pragma once
// Keeps the app connected to the message server while the main scene is up,
// and is the only sender of frames. Every fixed step: network check, state
// copy, reconnect, time-out, then the pump that hands each received frame to
// the listeners of its topic.
//
// How other screens plug in (the component sits on "Main Camera", made before
// the pages are built, so page builders can reach it with current(app)):
//
//   auto* link = ServerCommunication::current(app);
//   link->handlers.fetchAllMessageCountList = [this](const Json& data, const Json& code) {...};
//   link->handlers.clearInbox = [this] { ReceivedMessageCount = 0; ClearMsgList(); };
//   link->LoadingMessageAnimation = &loadingView;   // hidden on a time-out
//
// The fourteen listeners registered at start call these handler slots when a
// frame of their topic arrives; an empty slot does nothing. A handler that
// throws skips the remaining listeners and ends the pump for that step.
// Components that set a slot must clear it in onDestroy only if they can die
// before the main scene does (all of today's live exactly as long).
//
// Sending: ServerCommunication::SendRequest(app, "topic") (only while OPENED,
// data {}) or SendRequest(app, "topic", body) (queued while connecting); the
// body is anything nlohmann can turn into JSON (records, strings, booleans).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "platform/engine/Wiring.h"
#include "server_link/Frame.h"
#include "server_link/Timer.h"
#include "server_link/WsClient.h"
#include "server_link/records/MessageData.h"

namespace qv {

class ServerCommunication;
class NetworkRequestEventHandler;

// A topic listener: the frame's "data" and "code" (null when missing).
using MessageListener = std::function<void(const Json& data, const Json& code)>;
// A listener that reads the whole frame from its text; false when the text is
// not a frame it can read (malformed, nested too deep), which drops it.
using FrameTextListener = std::function<bool(std::string_view frameText)>;
// Listeners are registered by reference so that Off can find the same one again.
using MessageListenerRef = std::shared_ptr<const MessageListener>;

// What outlives a screen: the link, its timer and back-off. app.state<...>(),
// but reach it through ServerCommunication::shared(app), which binds the clock.
struct ServerCommunicationState {
    std::string TargetIP;
    bool is_shared_cliked = false;  // a share sheet is opening: ignore the next pause
    std::shared_ptr<WsClient> client;
    std::optional<Timer> websocketTimeoutTimer;  // 16000 ms

    // Reconnect back-off: links in a row that failed or did not stay up for
    // kStableLinkMs. Hearing a frame is not enough to reset it: a server whose
    // every answer ends the link would otherwise be retried at once, forever.
    int failedAttempts = 0;
    int64_t nextAttemptAtMs = 0;  // monotonic
    int64_t openedAtMs = -1;      // when the current client opened; -1 while it has not
    // An answer was refused as too large: asking again would only repeat it,
    // so no new link is made until the user says so on TooLargePopup.
    bool heldAfterTooLarge = false;

    // Installed by the push set-up: start obtaining a token; clear the
    // notifications the system shows (on resume).
    std::function<void()> initializeFCM;
    std::function<void()> clearNotification;
    // Called once each time a client is discarded (closed, timed out, refused,
    // or never connected): every request handed to it that has no answer yet
    // will never get one.
    std::function<void()> linkEnded;
    // Installed by note delivery: a request handed to the open link has waited
    // past its deadline for an answer, so the link is taken as dead.
    std::function<bool()> answerOverdue;

    ServerCommunication* current = nullptr;  // the live component, if any
    bool bound = false;
};

// ServerCommunication.messageData: the notes downloaded for the reading
// screen, the first being the one on screen. Account state
// (app.account<DownloadedNotes>()): a sign-out forgets them.
struct DownloadedNotes {
    std::vector<MessageData> messageData;
};

class ServerCommunication : public Component {
  public:
    static constexpr int64_t kResponseTimeoutMs = 16000;
    static constexpr int64_t kStableLinkMs = 10000;  // a link up this long resets the back-off

    explicit ServerCommunication(AppProcess& app);
    ~ServerCommunication() override;

    // --- process-wide
    static ServerCommunicationState& shared(AppProcess& app);
    static ServerCommunication* current(AppProcess& app) { return shared(app).current; }

    static std::string getWebSocketFullUrl(AppProcess& app);
    static std::string getConnectionFullUrl(AppProcess& app);
    static std::string getConnectionFullUrlWithPostFix(AppProcess& app, const std::string& query);

    // No body: sent only while the client is OPENED. With a body: sent whenever
    // a client exists (queued while connecting). With no client nothing
    // happens. Neither restarts the time-out: only received frames do.
    static void SendRequest(AppProcess& app, const std::string& type);
    static void SendRequest(AppProcess& app, const std::string& type, const Json& obj);

    static void OpenSocket(AppProcess& app);
    static void CloseSocket(AppProcess& app, const std::string& reason = {});
    // Sign-out: asks the message server over HTTP to forget this device's push token.
    static void PostClearFcmToken(AppProcess& app, const std::string& address);
    // Forgets the seed held in memory since sign-in (and the rest of the
    // unlocked identity: the PIN is asked again).
    static void forgetPrivateKey(AppProcess& app);

    // --- listener registry (per instance: a new main scene starts empty)
    MessageListenerRef On(const std::string& type, MessageListenerRef listener);
    MessageListenerRef On(const std::string& type, MessageListener listener);
    // Both throw std::out_of_range for a topic that was never registered.
    void Off(const std::string& topic, const MessageListenerRef& listener);
    void Off(const std::string& topic);
    std::size_t listenerCount(const std::string& topic) const;

    // --- controls and pop-ups
    void quitApplication();
    void showNetworkFailPopup();
    void showSocketConnectionFailPopup();
    void destroyNetworkFailPopup();
    // TooLargePopup's button: hides it and lets the link reconnect.
    void retryAfterTooLarge();

    // --- lifecycle
    void start() override;
    void fixedUpdate(float dt) override;
    void update(float dt) override;
    void onApplicationPause(bool paused) override;
    void onApplicationQuit() override;

    // Views this component shows and hides (set by the scene builders).
    View* SocketConnectionFailPopup = nullptr;
    View* NetworkFailPopup = nullptr;
    View* UpdatePopup = nullptr;
    View* unavailablePopup = nullptr;
    View* AndroidPushAlert = nullptr;
    View* TooLargePopup = nullptr;  // an answer over the frame limit ended the link
    View* LoadingMessageAnimation = nullptr;
    View* LoadingDeleteAnimation = nullptr;

    // Handlers of the screens that own the answers (see the top of this file).
    struct Handlers {
        MessageListener fetchAllMessageContentList;  // reading: download handler
        MessageListener fetchAllMessageCountList;    // inbox: count map
        MessageListener confirmMessage;              // reading: after the read confirmation
        MessageListener fetchSendFailedMessageMap;   // send-failed list
        MessageListener registerSpam;                // spam report result
        MessageListener fetchSpamUserList;           // blocked accounts
        std::function<void()> clearInbox;            // inbox total 0 and an empty list
        // The count map read straight from the frame's text, without a JSON
        // document of every sender. When set, it takes the frames of
        // "fetchAllMessageCountList" whose first member is "type" (all the
        // server's), and the topic's listeners get only the others.
        FrameTextListener fetchAllMessageCountListText;
    } handlers;

    NetworkRequestEventHandler* networkRequestEventHandler = nullptr;

    // Working values.
    std::string msg;  // the text last taken from the receive queue
    CustomState customState = CustomState::NOT_INITIALIZED;
    bool isTimeOut = false;

  private:
    void registerListeners();
    void clearInbox();
    void pump(const std::shared_ptr<WsClient>& client);
    // A dropped or failed frame ends the pump; the rest waits for the next step.
    void holdUntilNextStep() { heldUntilNextStep_ = true; }
    bool heldUntilNextStep_ = false;
    static void onConnected(AppProcess& app, const std::shared_ptr<WsClient>& client);
    static void onConnectFailed(AppProcess& app, const std::shared_ptr<WsClient>& client);
    static void refusedInput(AppProcess& app, WsClient::InputRefusal refusal);
    void handleTimeOffset(const Json& data);
    static void show(View* v, bool on) {
        if (v) v->setActive(on);
    }

    AppProcess& app_;
    std::map<std::string, std::vector<MessageListenerRef>> listeners;
    // A pause, resume or quit sent the app to the start scene: no more steps
    // here, or one run before the scene change would open a link nobody watches
    // (and the server would take the paused phone for present).
    bool leaving_ = false;

  public:
    void requireViews(RequiredViews& need) const override {
        need(SocketConnectionFailPopup, "SocketConnectionFailPopup");
        need(NetworkFailPopup, "NetworkFailPopup");
        need(UpdatePopup, "UpdatePopup");
        need(unavailablePopup, "unavailablePopup");
        need(AndroidPushAlert, "AndroidPushAlert");
        need(LoadingMessageAnimation, "LoadingMessageAnimation");
        need(LoadingDeleteAnimation, "LoadingDeleteAnimation");
    }
};

}  // namespace qv
