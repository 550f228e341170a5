#pragma once
// The one connection between the app and the message server. Moves whole
// text messages both ways and keeps the connection state that the server
// connection polls every fixed step. Knows nothing of frames or topics.
//
// Calling order: constructor, Connect, any number of Send / getState, then
// Close followed by destroy. Hold it in a shared_ptr: the transport and the
// state it writes stay alive until its close handshake and I/O have finished.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/net/TextQueue.h"
#include "platform/net/WebSocket.h"

namespace qv {

// The one failure Connect reports; the transport's own error is not passed on.
class WsConnectError : public std::runtime_error {
  public:
    WsConnectError() : std::runtime_error("Server crashed or Service Unavailable") {}
};

class WsClient {
  public:
    // Runs a continuation on the caller's thread (the app passes Scheduler::post).
    using Executor = std::function<void(std::function<void()>)>;
    using ConnectDone = std::function<void(std::exception_ptr error)>;

    static constexpr uint64_t MAXREADSIZE = 1048576;  // a longer message ends the connection
    // Received texts not yet taken by the main thread; past it the connection
    // ends as a failure.
    static constexpr std::size_t kMaxQueuedBytes = 16 * MAXREADSIZE;

    // Why this client stopped taking what the server sent, if it did.
    enum class InputRefusal { None, TooLarge, QueueFull };

    // Throws std::invalid_argument when serverURL is not a ws:// URL. Without
    // an executor the Connect continuation runs on the I/O thread.
    WsClient(std::shared_ptr<WebSocketFactory> factory, const std::string& serverURL,
             Executor mainThread = {});
    ~WsClient();
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // Sets CONNECTING at once, then OPENED or CLOSED. done(nullptr) once open,
    // done(WsConnectError) on failure; never called after destroy().
    void Connect(ConnectDone done);
    CustomState getState() const;
    bool IsConnecting() const;      // the transport's own state
    bool IsConnectionOpen() const;  // the transport's own state

    // Queues one text message; while connecting it goes out after the open.
    void Send(const std::string& message);
    // Starts the close handshake (code 1000, with the reason for the server)
    // and returns at once; the state becomes CLOSED when it completes cleanly
    // and is left as it was when it fails.
    void Close(const std::string& reason = {});
    // Stops reading and writing at once; queued texts are dropped. Touches
    // neither a close handshake already started nor the state.
    void destroy();

    // Whole received texts, oldest first. Filled by the I/O thread.
    TextQueue& receiveQueue();
    // Any thread; set once the connection ended for that reason.
    InputRefusal inputRefusal() const;
    const std::string& savedServerURL() const { return savedServerURL_; }

  private:
    struct Shared;
    std::shared_ptr<WebSocketFactory> factory_;  // outlives ws
    std::shared_ptr<WebSocket> ws;               // dropped by Close and destroy
    std::string savedServerURL_;
    std::shared_ptr<Shared> shared_;
    bool connectCalled_ = false;
};

}  // namespace qv
