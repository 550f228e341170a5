#pragma once
// The message server's protocol: one text frame in, frames out. No sockets:
// the network layer hands texts in and delivers what comes back, so every
// rule here is testable without a connection. Not thread-safe: one caller.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/DevServerOptions.h"
#include "devserver/EnvelopeCheck.h"
#include "devserver/ServiceAccount.h"
#include "devserver/Store.h"

namespace qv::devserver {

struct Delivery {
    enum class To { Caller, Address, Channel, WaitingPush } to = To::Caller;
    // To::Address: every connection of that address; To::Channel: every push
    // channel holding this token; To::WaitingPush: a push waits for this
    // token's channel, which no channel here holds; an instance sharing the
    // store that holds one sends it (PushService::resume). No frame.
    std::string address;
    std::string frame;
};

class PushService;

class MessageServer {
  public:
    using Logger = std::function<void(const std::string&)>;
    MessageServer(Store& store, DevServerOptions options, std::optional<ServiceAccount> service,
                  Logger log = {});

    // Pushes for notes that wait while an account is not connected go through it.
    void attachPush(PushService* push) { push_ = push; }

    // A new connection for this address (already checked with isAddress).
    std::vector<Delivery> onOpen(const std::string& address);
    // One connection of that address ended.
    void onClose(const std::string& address);
    // A text received by a connection of that address, parsed, and the
    // envelope of a signed topic checked but for the clock (and a note put in
    // the form it is stored in): the costly part of a request, which needs no
    // state and so runs on any thread before the request is handled.
    struct ParsedText {
        nlohmann::ordered_json frame;  // null: not JSON, nothing to answer
        std::string address;
        std::optional<CheckedEnvelope> envelope;
        std::optional<StoredMessage> note;  // of a "messaging" envelope that holds
    };
    static ParsedText parse(const std::string& text, const std::string& address);
    // One received text of that connection. What it leaves in the parsed
    // text goes with it, after the handling.
    std::vector<Delivery> onText(const std::string& address, const std::string& text);
    std::vector<Delivery> onText(const std::string& address, ParsedText& text);
    // Periodic work: unread messages past their time become send failures.
    std::vector<Delivery> sweep();
    // HTTP "/clearFcmToken": forgets that registration of the address, if it is one.
    bool clearFcmToken(const std::string& address, const std::string& token);

    static std::string frame(const std::string& type, const nlohmann::ordered_json& data,
                             int64_t code);
    int64_t now() const;
    const std::optional<ServiceAccount>& service() const { return service_; }

  private:
    using Out = std::vector<Delivery>;
    void reply(Out& out, const std::string& type, const nlohmann::ordered_json& data, int64_t code);
    void push(Out& out, const std::string& address, const char* type);

    void messaging(Out& out, const std::string& me, const nlohmann::ordered_json& data);
    void confirmMessage(Out& out, const std::string& me, const nlohmann::ordered_json& data);
    void spam(Out& out, const std::string& me, const std::string& topic,
              const nlohmann::ordered_json& data);
    void countList(Out& out, const std::string& me);
    void contentList(Out& out, const std::string& me, const nlohmann::ordered_json& data);
    void contentByThash(Out& out, const std::string& me, const nlohmann::ordered_json& data);
    void spamList(Out& out, const std::string& me);
    void failedMap(Out& out, const std::string& me);
    void confirmFailed(Out& out, const std::string& me, const nlohmann::ordered_json& data);
    void timeOffset(Out& out, const nlohmann::ordered_json& data);

    // Accepts a verified message for delivery (or straight to the failed map).
    void accept(Out& out, const StoredMessage& m);
    // A note was stored for an address: a push to its devices unless it is
    // connected or turned pushes off.
    void wake(Out& out, const std::string& address);
    void serviceAnswers(Out& out, const StoredMessage& received);
    // The request's envelope for this topic's chunk type, checked.
    CheckedEnvelope& checked(const nlohmann::ordered_json& data, const char* type,
                             const std::string& me);
    bool firstSight(const CheckedEnvelope& checked);

    Store& store_;
    DevServerOptions options_;
    std::optional<ServiceAccount> service_;
    Logger log_;
    PushService* push_ = nullptr;
    std::unordered_map<std::string, int> connections_;            // by address
    ParsedText* current_ = nullptr;                               // the request being handled
    std::map<std::string, std::string, std::less<>> pushFrames_;  // by type: always the same
};

}  // namespace qv::devserver
