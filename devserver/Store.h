#pragma once
// Everything the message server keeps: waiting messages, send-failed maps,
// spam reports, seen transaction hashes, push tokens and channels. Two
// implementations: SqliteStore (one file, one instance) and PgStore (one
// PostgreSQL database that several instances share). Open one with openStore
// (devserver/StoreLocation.h).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/StoreError.h"
#include "devserver/Transactional.h"
#include "server_link/records/MessageCount.h"
#include "server_link/records/MessageData.h"

namespace qv::devserver {

struct StoredMessage {
    std::string sender;
    std::string recipient;
    std::string envelope;  // the QuorvelTransaction as JSON text
    MessageData data;      // data.thash is the key
    int64_t receivedMs = 0;
};

struct FailedEntry {
    std::string recipient;
    std::string thash;
    std::string envelope;
};

// Lists come in the order their entries were stored unless said otherwise.
class Store : public Transactional {
  public:
    // Waiting messages.
    virtual bool addMessage(const StoredMessage& m) = 0;  // false when the thash is already there
    // Per sender: the count and the newest timestamp, newest sender first.
    virtual std::vector<std::pair<std::string, MessageCount>> countsFor(
        const std::string& recipient) = 0;
    // By timestamp, then as stored.
    virtual std::vector<MessageData> messagesFrom(const std::string& recipient,
                                                  const std::string& sender) = 0;
    virtual std::optional<MessageData> messageByThash(const std::string& recipient,
                                                      const std::string& sender,
                                                      const std::string& thash) = 0;
    virtual bool deleteMessage(const std::string& recipient, const std::string& sender,
                               const std::string& thash) = 0;
    virtual std::vector<StoredMessage> receivedBefore(int64_t ms) = 0;
    virtual std::vector<StoredMessage> waiting(const std::string& sender,
                                               const std::string& recipient) = 0;

    // Send-failed maps. A waiting message moves to its sender's map; false when
    // it was no longer waiting (read, or moved by another instance meanwhile).
    virtual bool moveToFailed(const StoredMessage& m) = 0;
    virtual void addFailed(const std::string& sender, const FailedEntry& entry) = 0;
    virtual std::vector<FailedEntry> failedOf(const std::string& sender) = 0;
    virtual bool deleteFailed(const std::string& sender, const std::string& recipient,
                              const std::string& thash) = 0;

    // Spam reports.
    virtual bool addSpam(const std::string& reporter, const std::string& target) = 0;
    virtual bool removeSpam(const std::string& reporter, const std::string& target) = 0;
    virtual bool isSpam(const std::string& reporter, const std::string& target) = 0;
    virtual std::vector<std::string> spamList(const std::string& reporter) = 0;

    // Replay guard: false when the thash was seen before.
    virtual bool markSeen(const std::string& thash, int64_t nowMs) = 0;
    virtual void forgetSeenBefore(int64_t ms) = 0;

    // Push registrations per (address, token): a device registers its token for
    // the account it runs; an address keeps its newest kMaxPushTokens, listed
    // oldest first.
    static constexpr int kMaxPushTokens = 8;
    virtual void addPushToken(const std::string& address, const std::string& token,
                              int64_t nowMs) = 0;
    virtual bool removePushToken(const std::string& address, const std::string& token) = 0;
    virtual std::vector<std::string> pushTokens(const std::string& address) = 0;
    virtual void setSubscribed(const std::string& address, bool on) = 0;
    virtual std::optional<bool> subscribed(const std::string& address) = 0;

    // Push channels: tokens handed out, and per token whether a push waits for
    // its channel to come back and whether one is showing on the device.
    struct ChannelFlags {
        bool pending = false;
        bool showing = false;
    };
    virtual void addChannel(const std::string& token) = 0;
    virtual std::optional<ChannelFlags> channel(const std::string& token) = 0;
    virtual void setChannel(const std::string& token, ChannelFlags flags) = 0;

    virtual bool markWelcomed(const std::string& address) = 0;  // false when done before

    // Several instances on one store: frames for connections another instance
    // may hold. Published inside a transaction they go out when it commits,
    // and not at all when it rolls back. A store of one instance has none.
    virtual void publish(const std::string& payload) { (void)payload; }
    // Readable when another instance published something; -1: never.
    virtual int publishedSocket() { return -1; }
    // What other instances published, without waiting. Throws StoreError when
    // the link to them is lost.
    virtual std::vector<std::string> takePublished() { return {}; }
    // Which addresses have a connection on some instance: this one says when
    // an address's first connection here opens and its last one closes, and
    // that it is still there (now and then; an instance silent for leaseMs
    // counts as gone, with its connections).
    virtual void setOnlineHere(const std::string& address, bool online) {
        (void)address, (void)online;
    }
    virtual void stillHere() {}
    virtual bool onlineElsewhere(const std::string& address, int64_t leaseMs) {
        (void)address, (void)leaseMs;
        return false;
    }
};

}  // namespace qv::devserver
