#pragma once
// The WebSocket transport behind WsClient. Implementations run their I/O on a
// thread of their own; every listener call comes from that thread, one at a
// time, and never after abort() has returned.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv {

// Connection states; a transport reports CONNECTING, OPENED and CLOSED.
enum class CustomState : int32_t {
    NOT_INITIALIZED = 0,
    OPENED = 1,
    CLOSED = 2,
    CONNECTING = 3,
};

enum class MessageKind { Text, Binary };

class WebSocketListener {
  public:
    virtual ~WebSocketListener() = default;
    // Once per connect: true when the handshake succeeded.
    virtual void onConnected(bool ok) = 0;
    // One whole message, however many frames it came in. Return false to stop
    // reading; the connection stays as it is.
    virtual bool onMessage(MessageKind kind, std::string bytes) = 0;
    // Reading ended by itself: failed = an I/O error or a message over the
    // size limit (the connection is then closed); otherwise the peer closed.
    virtual void onReceiveEnded(bool failed) = 0;
    // Called just before onReceiveEnded(true) when the cause was a message
    // over the size limit.
    virtual void onMessageTooLarge() {}
    // A queued text could not be written; the connection is closed.
    virtual void onSendFailed() = 0;
};

class WebSocket {
  public:
    virtual ~WebSocket() = default;
    // Starts the handshake (with a time-out of its own) and then reads whole
    // messages of at most maxMessageBytes. Called once per transport.
    virtual void connect(std::shared_ptr<WebSocketListener> listener,
                         std::size_t maxMessageBytes) = 0;
    // Queues one whole text message; texts queued while connecting go out
    // after the handshake, in order. Never blocks.
    virtual void send(std::string text) = 0;
    // The transport's own state (CONNECTING, OPENED or CLOSED). Any thread.
    virtual CustomState state() const = 0;
    // Starts the close handshake; done(true) once it completed cleanly, done(false)
    // when it failed. done runs on the I/O thread.
    virtual void close(uint16_t code, std::string reason, std::function<void(bool ok)> done) = 0;
    // Drops the listener and every queued text, and cancels reading and writing.
    // A close handshake already started runs on (bounded by its time-out).
    virtual void abort() = 0;
};

// Makes transports for "ws://host[:port]/path" URLs. Throws std::invalid_argument
// for a URL it cannot parse.
class WebSocketFactory {
  public:
    virtual ~WebSocketFactory() = default;
    virtual std::shared_ptr<WebSocket> create(const std::string& url) = 0;
};

}  // namespace qv
