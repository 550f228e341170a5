#pragma once
// The push-messaging service of a desktop or headless run: one channel of its
// own to the reference server ("ws://host/push"), apart from the message
// connection and open while the app is paused. The server hands out the token
// on it; the channel offers that token again when it reconnects, so it stays
// the same for the life of the process.
//
// In the background a push is shown through the notification area; in the
// foreground it goes to the message handlers. Handlers and the notification
// area are called on the transport's I/O thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/log/Log.h"
#include "platform/net/WebSocket.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/PushMessaging.h"

namespace qv {

class ChannelPushMessaging final : public PushMessaging {
  public:
    struct Options {
        int64_t reconnectMs = 2000;  // after a channel ended or failed to open
        int64_t silenceMs = 35000;   // no frame for this long: the channel is dead
        // Monotonic milliseconds; the service keeps real time whatever the app's clock.
        std::function<int64_t()> nowMs;
    };

    ChannelPushMessaging(std::shared_ptr<WebSocketFactory> sockets, std::string url,
                         std::shared_ptr<LocalNotifications> notifications, Log& log);
    ChannelPushMessaging(std::shared_ptr<WebSocketFactory> sockets, std::string url,
                         std::shared_ptr<LocalNotifications> notifications, Log& log,
                         Options options);
    ~ChannelPushMessaging() override;  // drops the channel; no handler runs afterwards
    ChannelPushMessaging(const ChannelPushMessaging&) = delete;
    ChannelPushMessaging& operator=(const ChannelPushMessaging&) = delete;

    void checkDependencies(CheckDone done) override;
    void addHandlers(TokenHandler onToken, MessageHandler onMessage) override;
    void setAutoInitEnabled(bool on) override;
    void restart() override;
    void setForeground(bool foreground) override;
    void notificationsCleared() override;

    // Main loop, every frame: reopens a channel that ended, once its pause is over.
    void poll();
    std::string token() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace qv
