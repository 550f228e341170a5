#pragma once
// The push-messaging service: hands out this device's push token and delivers
// pushes. Token and message handlers run on whatever thread the service uses.
// While the app is in the background a push is shown as a notification by the
// service itself; in the foreground it goes to the message handlers instead.
#include <functional>
#include <string>

namespace qv {

// What a push carries: a title and a body to show, nothing of the note itself.
struct PushMessage {
    std::string title;
    std::string body;
};

class PushMessaging {
  public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;
    using CheckDone = std::function<void(const std::string& error)>;  // empty: usable

    virtual ~PushMessaging() = default;

    // Checks (and where it can, repairs) what the service needs on this device.
    virtual void checkDependencies(CheckDone done) = 0;
    // Adds one more pair; a token already known is handed to the new one at once.
    virtual void addHandlers(TokenHandler onToken, MessageHandler onMessage) = 0;
    // Automatic token registration: while on, the service keeps a token.
    virtual void setAutoInitEnabled(bool on) = 0;
    // Starts again: drops the service's link and obtains the token anew.
    virtual void restart() = 0;
    // The platform moved the app to the foreground or the background.
    virtual void setForeground(bool foreground) = 0;
    // The app removed its notifications, so the next push may show again.
    virtual void notificationsCleared() = 0;
};

}  // namespace qv
