#pragma once
// Everything the reference server keeps, in one SQLite file: waiting messages,
// send-failed maps, spam reports, seen transaction hashes, push tokens.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devserver/Sqlite.h"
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

class Store {
  public:
    explicit Store(const std::string& dbPath);
    // For a transaction around several requests (the server's group commit).
    Database& db() { return db_; }

    // Waiting messages.
    bool addMessage(const StoredMessage& m);  // false when the thash is already there
    std::vector<std::pair<std::string, MessageCount>> countsFor(const std::string& recipient);
    std::vector<MessageData> messagesFrom(const std::string& recipient, const std::string& sender);
    std::optional<MessageData> messageByThash(const std::string& recipient,
                                              const std::string& sender, const std::string& thash);
    bool deleteMessage(const std::string& recipient, const std::string& sender,
                       const std::string& thash);
    std::vector<StoredMessage> receivedBefore(int64_t ms);
    std::vector<StoredMessage> waiting(const std::string& sender, const std::string& recipient);

    // Send-failed maps: a waiting message moves to its sender's map.
    void moveToFailed(const StoredMessage& m);
    void addFailed(const std::string& sender, const FailedEntry& entry);
    std::vector<FailedEntry> failedOf(const std::string& sender);
    bool deleteFailed(const std::string& sender, const std::string& recipient,
                      const std::string& thash);

    // Spam reports, in the order they were made.
    bool addSpam(const std::string& reporter, const std::string& target);
    bool removeSpam(const std::string& reporter, const std::string& target);
    bool isSpam(const std::string& reporter, const std::string& target);
    std::vector<std::string> spamList(const std::string& reporter);

    // Replay guard: false when the thash was seen before.
    bool markSeen(const std::string& thash, int64_t nowMs);
    void forgetSeenBefore(int64_t ms);

    // Push registrations per (address, token): a device registers its token for
    // the account it runs; an address keeps its newest kMaxPushTokens.
    static constexpr int kMaxPushTokens = 8;
    void addPushToken(const std::string& address, const std::string& token, int64_t nowMs);
    bool removePushToken(const std::string& address, const std::string& token);
    std::vector<std::string> pushTokens(const std::string& address);
    void setSubscribed(const std::string& address, bool on);
    std::optional<bool> subscribed(const std::string& address);

    // Push channels: tokens handed out, and per token whether a push waits for
    // its channel to come back and whether one is showing on the device.
    struct ChannelFlags {
        bool pending = false;
        bool showing = false;
    };
    void addChannel(const std::string& token);
    std::optional<ChannelFlags> channel(const std::string& token);
    void setChannel(const std::string& token, ChannelFlags flags);

    bool markWelcomed(const std::string& address);  // false when done before

  private:
    Database db_;
};

}  // namespace qv::devserver
