/*
 * Declares a message store that keeps its state behind one Database object. The message, failed,
 * spam, replay, push and channel methods belong to one class around that object, so statements
 * issued between begin() and commit() can be grouped whichever method issues them. Callers do not
 * reach the transaction hooks directly: they construct a Transaction, which calls them. The folder
 * of the database file must exist before construction, since SQLite creates files but not folders.
 */
#pragma once
// The message store in one SQLite file: the embedded default.
#include "devserver/Sqlite.h"
#include "devserver/Store.h"

namespace qv::devserver {

// publish(), publishedSocket() and the online calls keep their base versions, which send nothing
// and report no other instance.
class SqliteStore final : public Store {
  public:
    explicit SqliteStore(const std::string& dbPath);

    bool addMessage(const StoredMessage& m) override;
    std::vector<std::pair<std::string, MessageCount>> countsFor(
        const std::string& recipient) override;
    std::vector<MessageData> messagesFrom(const std::string& recipient,
                                          const std::string& sender) override;
    std::optional<MessageData> messageByThash(const std::string& recipient,
                                              const std::string& sender,
                                              const std::string& thash) override;
    bool deleteMessage(const std::string& recipient, const std::string& sender,
                       const std::string& thash) override;
    std::vector<StoredMessage> receivedBefore(int64_t ms) override;
    std::vector<StoredMessage> waiting(const std::string& sender,
                                       const std::string& recipient) override;

    bool moveToFailed(const StoredMessage& m) override;
    void addFailed(const std::string& sender, const FailedEntry& entry) override;
    std::vector<FailedEntry> failedOf(const std::string& sender) override;
    bool deleteFailed(const std::string& sender, const std::string& recipient,
                      const std::string& thash) override;

    bool addSpam(const std::string& reporter, const std::string& target) override;
    bool removeSpam(const std::string& reporter, const std::string& target) override;
    bool isSpam(const std::string& reporter, const std::string& target) override;
    std::vector<std::string> spamList(const std::string& reporter) override;

    bool markSeen(const std::string& thash, int64_t nowMs) override;
    void forgetSeenBefore(int64_t ms) override;

    void addPushToken(const std::string& address, const std::string& token, int64_t nowMs) override;
    bool removePushToken(const std::string& address, const std::string& token) override;
    std::vector<std::string> pushTokens(const std::string& address) override;
    void setSubscribed(const std::string& address, bool on) override;
    std::optional<bool> subscribed(const std::string& address) override;

    void addChannel(const std::string& token) override;
    std::optional<ChannelFlags> channel(const std::string& token) override;
    void setChannel(const std::string& token, ChannelFlags flags) override;

    bool markWelcomed(const std::string& address) override;

    void syncCommitted() override { db_.syncLog(); }

  protected:
    void begin() override { db_.begin(); }
    void commit() override { db_.commit(); }
    // The base version would fall back to begin(). Work committed this way may be told to others
    // only after syncCommitted() returns.
    void beginUnsynced() override { db_.beginUnsynced(); }
    // Runs from the Transaction destructor, possibly while an exception unwinds, so it must not
    // throw.
    void rollback() noexcept override { db_.rollback(); }

  private:
    Database db_;
};

}  // namespace qv::devserver
