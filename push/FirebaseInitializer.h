#pragma once
// The push set-up of the main scene: checks the push-messaging service, then
// registers the token and message handlers with it. The token lands in
// Global::currentFcmToken and reaches the message server with the next
// connection ("registerFcmToken" is part of every connection's start-up).
#include <string>

#include "platform/AppProcess.h"
#include "platform/engine/Component.h"

namespace qv {

struct Global;

class FirebaseInitializer : public Component {
  public:
    explicit FirebaseInitializer(AppProcess& app) : app_(app) {}

    // Installs the server connection's slots (token set-up, clearing on resume).
    void awake() override;
    // The service's dependency check; when it finishes without error, initializeFCM.
    void start() override;

    // Registers one more pair of handlers, then switches on the service's
    // automatic token registration. Without a service it only logs.
    static void initializeFCM(AppProcess& app);
    // On the service's thread: stores the token (under Global's lock).
    static void OnTokenReceived(Global& global, const std::string& token);
    // A push while the app runs: nothing to do, the connection brings the news.
    static void OnMessageReceived(const PushMessage& message);

    // The push switch: "subscribeNoti" with true / false (not sent without a connection).
    static void enableFCM(AppProcess& app);
    static void disableFCM(AppProcess& app);

  private:
    AppProcess& app_;
};

}  // namespace qv
