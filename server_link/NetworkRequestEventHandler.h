#pragma once
// Builds every request to the message server and sends it through
// ServerCommunication::SendRequest. None waits for its answer: answers come
// back as frames of the same topic.
//
// The unsigned requests and the operations that read only preferences and
// process-wide state are static (every instance sends the same frames):
//   NetworkRequestEventHandler::fetchAllMessageCountList(app);
//   NetworkRequestEventHandler::confirmMessage(app);
// The operations that read views of their screen are members of the
// component a screen attaches to its own view:
//   auto& h = view.add<NetworkRequestEventHandler>(app);
//   h.writeMessage = &compose;  h.sendMessage();
// Signed operations return false (and send nothing) when the transaction
// cannot be built, e.g. no unlocked key or a malformed friend key.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"
#include "server_link/SignedTransactions.h"
#include "server_link/records/SendFailedMessageMapChunk.h"

namespace qv {

// Account state: the send-failed map, replaced by each "fetchSendFailedMessageMap"
// answer (the send-failed list's handler does that) and shrunk by resend/dismiss.
struct NetworkRequestState {
    SendFailedMessageMap sendFailedMessageQueue;
};

class NetworkRequestEventHandler : public Component {
  public:
    explicit NetworkRequestEventHandler(AppProcess& app) : app_(app) {}

    static NetworkRequestState& shared(AppProcess& app) {
        return app.account<NetworkRequestState>();
    }

    // --- signed requests that read this screen's views
    // "MsgInput" inside writeMessage -> "messaging"; the envelope's thash, which
    // the server's answer names, or none when the note could not be sealed.
    std::optional<std::string> sendMessage();
    bool sendRegisterSpamRequest();    // text of oppAddress -> "registerSpam"
    bool sendUnregisterSpamRequest();  // text of oppAddressText -> "unregisterSpam"

    // --- signed requests from preferences and process-wide state
    static bool confirmMessage(AppProcess& app);  // "OppAddress" + "CurrentThash"
    // A note of `text` sealed for friendAddress / friendBoxKey (hex) and sent;
    // its thash, or none (nothing sent) when it cannot be sealed or signed.
    static std::optional<std::string> sendNote(AppProcess& app, const std::string& text,
                                               const std::string& friendAddress,
                                               const std::string& friendBoxKey);
    // A failed message envelope signed anew with a fresh time and sent; its new
    // thash, or none (nothing sent) when it cannot be signed again.
    static std::optional<std::string> sendSignedAgain(AppProcess& app,
                                                      const QuorvelTransaction& failed);
    // Resend: none when oldThash is missing under an existing target (nothing
    // is sent and the map is unchanged) or its transaction cannot be re-signed;
    // otherwise the new thash.
    static std::optional<std::string> sendFailedMessageOnQueue(AppProcess& app,
                                                               const std::string& targetAddress,
                                                               const std::string& oldThash);
    static void removeFailedMessageOnQueue(AppProcess& app, const std::string& targetAddress,
                                           const std::string& oldThash);
    static void confirmSendFailedMessage(AppProcess& app, const std::string& targetAddress,
                                         const std::string& oldThash);

    // --- unsigned requests
    static void subscribeNoti(AppProcess& app, bool isSubscribed);
    static void fetchSpamUserList(AppProcess& app);
    static void fetchAllMessageCountList(AppProcess& app);
    static void getMessageContentByThash(AppProcess& app, const std::string& sourceAddress,
                                         const std::string& targetThash);
    // Shows loading and hides its child "Text" before sending.
    static void requestMessageList(AppProcess& app, const std::string& oppAddress, View* loading);
    static void clearFcmToken(AppProcess& app, const std::string& token);
    static void registerFcmToken(AppProcess& app, const std::string& token);
    static void serverChecking(AppProcess& app);
    static void alivePing(AppProcess& app);
    static void fetchSendFailedMessageMap(AppProcess& app);
    static void sendTimeOffsetGap(AppProcess& app);
    static void checkUpdate(AppProcess& app);

    // The keys and offset every signed request uses right now.
    static SignerKeys signerKeys(AppProcess& app);
    static int64_t transactionOffset(AppProcess& app);

    // Views of the screen this instance belongs to.
    View* writeMessage = nullptr;    // the compose screen
    View* oppAddress = nullptr;      // text view: the address to report
    View* oppAddressText = nullptr;  // input: the address to un-report

  private:
    AppProcess& app_;
};

}  // namespace qv
