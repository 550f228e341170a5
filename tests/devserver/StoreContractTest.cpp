// What the message server and the wallet server rely on from their stores:
// one table of cases, each run against SQLite and against PostgreSQL.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "devserver/PgStore.h"
#include "devserver/PgWalletStore.h"
#include "devserver/SqliteStore.h"
#include "devserver/SqliteWalletStore.h"
#include "tests/devserver/PgTestDatabase.h"
#include "tests/support/TempDir.h"

namespace qv::devserver {
namespace {

using Strings = std::vector<std::string>;

// Holds references only, so the fixture's stores must outlive it. A case sees just the two base
// interfaces, which is what lets one body run against either backend.
struct Stores {
    Store& messages;
    WalletStore& wallet;
};

// The name becomes part of the generated test name, so it must be unique in the table and keep to
// letters, digits and underscores. run returns void because an ASSERT macro leaves the enclosing
// function with a plain return: a failed ASSERT ends that case and nothing more.
struct Case {
    const char* name;
    std::function<void(Stores&)> run;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The texts are derived from thash, so a case can tell from a nonce or a box which row came back.
// The sender's timestamp and the server's receivedMs are separate clocks: lists are ordered by the
// first, sweeps go by the second, and cases that don't sweep leave it at 0.
StoredMessage message(const std::string& thash, const std::string& from, const std::string& to,
                      int64_t timestamp, int64_t receivedMs = 0) {
    StoredMessage m;
    m.sender = from;
    m.recipient = to;
    m.envelope = "{\"thash\":\"" + thash + "\"}";
    // Filled by position: nonce, box key, data, thash, timestamp. Swapping two of the strings
    // would still compile.
    m.data = {"nonce-" + thash, "box-" + thash, "data-" + thash, thash, timestamp};
    m.receivedMs = receivedMs;
    return m;
}

// Keeps the order of the list, so one comparison checks both which messages came back and how they
// were sorted.
Strings thashes(const std::vector<MessageData>& list) {
    Strings out;
    for (const auto& m : list) out.push_back(m.thash);
    return out;
}
Strings thashes(const std::vector<StoredMessage>& list) {
    Strings out;
    for (const auto& m : list) out.push_back(m.data.thash);
    return out;
}

// Each entry runs on stores made afresh by the fixture, so short names such as "a" and "h1" can
// recur from case to case without meeting.
const Case kCases[] = {
    {"MessagesKeyedByThashAndListedByTimestampThenAsStored",
     [](Stores& s) {
         // Stored as h2, h1, h3, with h2 and h3 both at 20: the timestamp puts h1 first, and the
         // order of storing settles the tie. Sorting by thash would give the same list here, but
         // not the one that waiting returns below.
         EXPECT_TRUE(s.messages.addMessage(message("h2", "a", "b", 20)));
         EXPECT_TRUE(s.messages.addMessage(message("h1", "a", "b", 10)));
         EXPECT_TRUE(s.messages.addMessage(message("h3", "a", "b", 20)));
         EXPECT_TRUE(s.messages.addMessage(message("h4", "c", "b", 5)));
         // A thash hashes a transaction that names its pair: unique within it.
         EXPECT_FALSE(s.messages.addMessage(message("h1", "a", "b", 99))) << "stored once";
         EXPECT_EQ(thashes(s.messages.messagesFrom("b", "a")), (Strings{"h1", "h2", "h3"}));
         // at() throws on an empty list, so a missing message fails the test instead of reading
         // past the end.
         const auto m = s.messages.messagesFrom("b", "c").at(0);
         EXPECT_EQ(m.nonce, "nonce-h4");
         EXPECT_EQ(m.box_public_key, "box-h4");
         EXPECT_EQ(m.transactional_data, "data-h4");
         EXPECT_EQ(m.timestamp, 5);
         // waiting takes the sender first, the reverse of messagesFrom, and keeps the order of
         // storing: h2 at 20 stays ahead of h1 at 10.
         EXPECT_EQ(thashes(s.messages.waiting("a", "b")), (Strings{"h2", "h1", "h3"}));
     }},
    {"CountsPerSenderNewestSenderFirst",
     [](Stores& s) {
         // The newest timestamps towards r are b 40, a 30 and c 30. The message to "other" must
         // neither raise b's count to 2 nor enter r's list.
         s.messages.addMessage(message("h1", "a", "r", 10));
         s.messages.addMessage(message("h2", "a", "r", 30));
         s.messages.addMessage(message("h3", "c", "r", 30));
         s.messages.addMessage(message("h4", "b", "r", 40));
         s.messages.addMessage(message("h5", "b", "other", 90));
         const auto counts = s.messages.countsFor("r");
         ASSERT_EQ(counts.size(), 3u);
         EXPECT_EQ(counts[0].first, "b");
         EXPECT_EQ(counts[0].second.count, 1);
         EXPECT_EQ(counts[1].first, "a") << "equal newest timestamps: by sender";
         EXPECT_EQ(counts[1].second.count, 2);
         EXPECT_EQ(counts[1].second.last_timestamp, 30);
         EXPECT_EQ(counts[2].first, "c");
         EXPECT_TRUE(s.messages.countsFor("nobody").empty());
     }},
    {"OnlyTheRecipientAndSenderPairReachesAMessage",
     [](Stores& s) {
         // The arguments are recipient, then sender. The message goes from a to b, so ("b", "a")
         // finds it and the swapped pair must not.
         s.messages.addMessage(message("h1", "a", "b", 10));
         EXPECT_TRUE(s.messages.messageByThash("b", "a", "h1").has_value());
         EXPECT_FALSE(s.messages.messageByThash("a", "b", "h1").has_value());
         // A refused delete must leave the row alone; the next line proves it by deleting that
         // row.
         EXPECT_FALSE(s.messages.deleteMessage("c", "a", "h1"));
         EXPECT_TRUE(s.messages.deleteMessage("b", "a", "h1"));
         EXPECT_FALSE(s.messages.deleteMessage("b", "a", "h1")) << "deleted once";
         EXPECT_FALSE(s.messages.messageByThash("b", "a", "h1").has_value());
     }},
    {"UnreadMessagesMoveToTheFailedMapOnce",
     [](Stores& s) {
         // Timestamps 1 and 2 both lie below the cutoff of 200, but the received times are 100 and
         // 500. A sweep that compared the wrong column would return two messages.
         s.messages.addMessage(message("old", "a", "b", 1, 100));
         s.messages.addMessage(message("new", "a", "b", 2, 500));
         const auto due = s.messages.receivedBefore(200);
         ASSERT_EQ(thashes(due), (Strings{"old"}));
         EXPECT_EQ(due[0].envelope, "{\"thash\":\"old\"}");
         // due is the caller's copy and stays readable after the row has gone. The result says
         // whether the message was still waiting, so of two moves of one message just the first
         // counts.
         EXPECT_TRUE(s.messages.moveToFailed(due[0]));
         EXPECT_FALSE(s.messages.moveToFailed(due[0])) << "no longer waiting";
         // Read meanwhile: nothing to move.
         s.messages.deleteMessage("b", "a", "new");
         EXPECT_FALSE(s.messages.moveToFailed(message("new", "a", "b", 2, 500)));
         // Failed entries are listed under the sender, and the recipient is a field of the entry.
         // The size of 1 also shows that the refused move of "new" left nothing here.
         const auto failed = s.messages.failedOf("a");
         ASSERT_EQ(failed.size(), 1u);
         EXPECT_EQ(failed[0].recipient, "b");
         EXPECT_EQ(failed[0].thash, "old");
         EXPECT_EQ(failed[0].envelope, "{\"thash\":\"old\"}");
         EXPECT_TRUE(s.messages.messagesFrom("b", "a").empty());
     }},
    {"AFailedEntryReplacedIsTheNewestAndGoesOnce",
     [](Stores& s) {
         // An entry is recipient, thash, envelope. The third call has the same sender, recipient
         // and thash as the first, so it replaces that entry and moves it behind h2 instead of
         // adding a third.
         s.messages.addFailed("a", {"b", "h1", "first"});
         s.messages.addFailed("a", {"c", "h2", "other"});
         s.messages.addFailed("a", {"b", "h1", "again"});
         const auto failed = s.messages.failedOf("a");
         ASSERT_EQ(failed.size(), 2u);
         EXPECT_EQ(failed[0].thash, "h2");
         EXPECT_EQ(failed[1].envelope, "again") << "replaced: listed as the newest";
         // Both "c" and "h1" occur in a's entries, but not together. Matching on either one alone
         // would delete the wrong entry.
         EXPECT_FALSE(s.messages.deleteFailed("a", "c", "h1")) << "recipient must match";
         EXPECT_TRUE(s.messages.deleteFailed("a", "b", "h1"));
         EXPECT_FALSE(s.messages.deleteFailed("a", "b", "h1"));
         EXPECT_TRUE(s.messages.failedOf("b").empty());
     }},
    {"SpamReportsInTheOrderMade",
     [](Stores& s) {
         // Reported z before a, so a list sorted by name would not pass for one in the order made.
         EXPECT_TRUE(s.messages.addSpam("r", "z"));
         EXPECT_TRUE(s.messages.addSpam("r", "a"));
         EXPECT_FALSE(s.messages.addSpam("r", "z"));
         EXPECT_TRUE(s.messages.isSpam("r", "a"));
         // A report has a direction: r reporting a says nothing about a reporting r.
         EXPECT_FALSE(s.messages.isSpam("a", "r"));
         EXPECT_EQ(s.messages.spamList("r"), (Strings{"z", "a"}));
         EXPECT_TRUE(s.messages.removeSpam("r", "z"));
         EXPECT_FALSE(s.messages.removeSpam("r", "z"));
         EXPECT_EQ(s.messages.spamList("r"), (Strings{"a"}));
     }},
    {"ASeenThashIsSeenUntilForgotten",
     [](Stores& s) {
         EXPECT_TRUE(s.messages.markSeen("t", 100));
         // A repeat is refused and keeps the first time. Had 150 replaced 100, forgetting what
         // came before 101 would leave the mark in place and the last markSeen would fail.
         EXPECT_FALSE(s.messages.markSeen("t", 150));
         s.messages.forgetSeenBefore(100);
         EXPECT_FALSE(s.messages.markSeen("t", 160)) << "seen at 100 is not before 100";
         s.messages.forgetSeenBefore(101);
         EXPECT_TRUE(s.messages.markSeen("t", 170));
     }},
    {"SweepsTakeWhatIsDueAndNothingElseWhateverTheOrderStored",
     [](Stores& s) {
         // Stored in time order, then once after the clock stepped back.
         for (int i = 0; i < 5; ++i) {
             // m0 to m4 are received at 100, 200, 300, 400 and 500. "back" is stored last but
             // carries 150, so the order of storing and the order of time disagree.
             const std::string h = "m" + std::to_string(i);
             s.messages.addMessage(message(h, "a", "b", i, 100 + 100 * i));
             s.messages.markSeen(h, 100 + 100 * i);
         }
         s.messages.addMessage(message("back", "a", "b", 9, 150));
         s.messages.markSeen("back", 150);
         Strings due;
         for (const auto& m : s.messages.receivedBefore(350)) due.push_back(m.data.thash);
         // Before 350, m0, m1 and m2 must come, in that order and ahead of anything else. "back"
         // is due as well, but a store may leave it to a later sweep, so three or four results
         // both pass.
         ASSERT_GE(due.size(), 3u);
         EXPECT_EQ(Strings(due.begin(), due.begin() + 3), (Strings{"m0", "m1", "m2"}));
         for (const auto& h : due) EXPECT_TRUE(h == "m0" || h == "m1" || h == "m2" || h == "back");
         s.messages.forgetSeenBefore(350);
         // markSeen returning true means the mark had been forgotten. m3 at 400 and m4 at 500 lie
         // past the cutoff and must still be refused. "back" is not asked about here, since either
         // answer is allowed.
         for (const char* h : {"m0", "m1", "m2"}) EXPECT_TRUE(s.messages.markSeen(h, 400)) << h;
         for (const char* h : {"m3", "m4"}) EXPECT_FALSE(s.messages.markSeen(h, 400)) << h;
         // The bound is exclusive: m0, received at exactly 100, is not yet due.
         EXPECT_TRUE(s.messages.receivedBefore(100).empty());
         // Everything is due once the newest is.
         EXPECT_EQ(s.messages.receivedBefore(1000).size(), 6u);
         s.messages.forgetSeenBefore(1000);
         // Even if the sweep at 350 passed over "back", this one may not.
         EXPECT_TRUE(s.messages.markSeen("back", 1000));
     }},
    {"AnAddressKeepsItsNewestPushTokensOldestFirst",
     [](Stores& s) {
         // Two more than the limit: t0 and t1 fall out as the oldest.
         for (int i = 0; i < Store::kMaxPushTokens + 2; ++i)
             s.messages.addPushToken("a", "t" + std::to_string(i), 100 + i);
         s.messages.addPushToken("a", "t3", 500);  // registered again: the newest now
         s.messages.addPushToken("b", "t0", 1);
         // Registering t3 again moves it to the end without using another place, so nothing more
         // is dropped: t2, t4 and onwards, then t3. For t3 to exist at all the limit must be at
         // least 2.
         Strings expected;
         for (int i = 2; i < Store::kMaxPushTokens + 2; ++i)
             if (i != 3) expected.push_back("t" + std::to_string(i));
         expected.push_back("t3");
         EXPECT_EQ(s.messages.pushTokens("a"), expected);
         EXPECT_TRUE(s.messages.removePushToken("a", "t3"));
         EXPECT_FALSE(s.messages.removePushToken("a", "t3"));
         // Tokens are held per address: t0, pushed out of a's list, stays in b's.
         EXPECT_EQ(s.messages.pushTokens("b"), (Strings{"t0"}));
     }},
    {"SubscriptionChannelsAndWelcome",
     [](Stores& s) {
         // Three states: no choice made yet, off and on. A store that read a missing row as false
         // would lose the first.
         EXPECT_EQ(s.messages.subscribed("a"), std::nullopt);
         s.messages.setSubscribed("a", false);
         EXPECT_EQ(s.messages.subscribed("a"), false);
         s.messages.setSubscribed("a", true);
         EXPECT_EQ(s.messages.subscribed("a"), true);

         EXPECT_FALSE(s.messages.channel("tok").has_value());
         // A new channel starts with both flags off. Adding it again must not reset them, or a
         // pending notice would be forgotten when the same token is handed out twice.
         s.messages.addChannel("tok");
         auto flags = s.messages.channel("tok");
         ASSERT_TRUE(flags.has_value());
         EXPECT_FALSE(flags->pending || flags->showing);
         s.messages.setChannel("tok", {true, false});
         s.messages.addChannel("tok");  // handed out before: flags stay
         flags = s.messages.channel("tok");
         EXPECT_TRUE(flags->pending);
         EXPECT_FALSE(flags->showing);

         EXPECT_TRUE(s.messages.markWelcomed("a"));
         EXPECT_FALSE(s.messages.markWelcomed("a"));
     }},
    {"ATransactionCommitsWholeAndASavepointRollsBackAlone",
     [](Stores& s) {
         {
             // The guard rolls back in its destructor unless commit was called. Opened while
             // another is open on the same store, it covers just its own part.
             Store::Transaction outer(s.messages);
             s.messages.addSpam("r", "kept");
             {
                 Store::Transaction inner(s.messages);
                 // Closing the block undoes this report and leaves "kept", written before the
                 // inner guard, in the outer transaction.
                 s.messages.addSpam("r", "undone");
             }  // not committed
             {
                 Store::Transaction inner(s.messages);
                 s.messages.addSpam("r", "inner");
                 // An inner commit only hands its work to the outer transaction, which still
                 // decides whether it lasts.
                 inner.commit();
             }
             outer.commit();
         }
         {
             // The same without a commit at the outermost level: the report is gone from the list
             // below.
             Store::Transaction dropped(s.messages);
             s.messages.addSpam("r", "dropped");
         }
         EXPECT_EQ(s.messages.spamList("r"), (Strings{"kept", "inner"}));
     }},
    {"BalancesAreExactAndNeverBelowZeroOrPast64Bits",
     [](Stores& s) {
         WalletStore::Transaction tx(s.wallet);
         // The list is unsorted and names a twice; a store has to accept both. Neither address has
         // a balance yet, and a missing one reads as 0.
         s.wallet.lockBalances({"b", "a", "a"}, "LT");
         EXPECT_EQ(s.wallet.balance("a", "LT"), 0);
         EXPECT_TRUE(s.wallet.addUnits("a", "LT", 125000000));
         // One unit more than is held: 125000000 - 125000001 = -1, refused with the balance
         // unchanged. Taking 25000000 next leaves 100000000, which would not come out if the
         // refusal had altered anything.
         EXPECT_FALSE(s.wallet.addUnits("a", "LT", -125000001));
         EXPECT_TRUE(s.wallet.addUnits("a", "LT", -25000000));
         EXPECT_EQ(s.wallet.balance("a", "LT"), 100000000);
         EXPECT_EQ(s.wallet.balance("a", "other"), 0);
         // At the top of the range one more unit would overflow; it is refused and the maximum
         // stays, not a wrapped negative.
         EXPECT_TRUE(s.wallet.addUnits("b", "LT", std::numeric_limits<int64_t>::max()));
         EXPECT_FALSE(s.wallet.addUnits("b", "LT", 1));
         EXPECT_EQ(s.wallet.balance("b", "LT"), std::numeric_limits<int64_t>::max());
         tx.commit();
     }},
    {"HistoryNewestFirstUnderABoundAndALimit",
     [](Stores& s) {
         // An entry is type, from, to, units, timestamp. a takes part in three LT entries: the
         // grant, which has no sender, and one transfer each way at 200. The transfer from b to c
         // and the one in XX must stay out.
         s.wallet.addEntry("LT", {"GetFreePrize", "", "a", 10, 100});
         s.wallet.addEntry("LT", {"SendToken", "a", "b", 3, 200});
         s.wallet.addEntry("LT", {"SendToken", "b", "a", 2, 200});
         s.wallet.addEntry("LT", {"SendToken", "b", "c", 1, 300});
         s.wallet.addEntry("XX", {"SendToken", "a", "b", 1, 400});
         const auto all = s.wallet.history("a", "LT", 1000, 10);
         ASSERT_EQ(all.size(), 3u);
         EXPECT_EQ(all[0].from, "b") << "same timestamp: the later entry first";
         EXPECT_EQ(all[0].units, 2);
         EXPECT_EQ(all[1].to, "b");
         EXPECT_EQ(all[2].type, "GetFreePrize");
         EXPECT_EQ(all[2].from, "");
         EXPECT_EQ(all[2].timestamp, 100);
         // A bound of 199 shuts out both entries at 200 and leaves the grant. The next line cuts
         // the same three entries to 2 by the limit instead.
         EXPECT_EQ(s.wallet.history("a", "LT", 199, 10).size(), 1u);
         EXPECT_EQ(s.wallet.history("a", "LT", 1000, 2).size(), 2u);
     }},
    {"TransfersSeenAndGrantsGivenOnce",
     [](Stores& s) {
         // The result is what tells the first call from a repeat, so check and mark are one step
         // for the caller.
         EXPECT_TRUE(s.wallet.markSeen("t", 1));
         EXPECT_FALSE(s.wallet.markSeen("t", 2));
         EXPECT_TRUE(s.wallet.markGranted("a"));
         EXPECT_FALSE(s.wallet.markGranted("a"));
     }},
    {"WalletPushRegistrationsOldestFirst",
     [](Stores& s) {
         s.wallet.registerPush("a", "t2");
         s.wallet.registerPush("a", "t1");
         // Unlike the message store's tokens, one registered again keeps its first place: t2 stays
         // ahead of t1.
         s.wallet.registerPush("a", "t2");
         s.wallet.registerPush("b", "t1");
         EXPECT_EQ(s.wallet.pushTokens("a"), (Strings{"t2", "t1"}));
         s.wallet.clearPush("a", "t2");
         // Clearing a token that was not registered does nothing and raises no error.
         s.wallet.clearPush("a", "never");
         EXPECT_EQ(s.wallet.pushTokens("a"), (Strings{"t1"}));
         EXPECT_EQ(s.wallet.pushTokens("b"), (Strings{"t1"}));
     }},
};

enum class Kind { Sqlite, Postgres };

void PrintTo(Kind k, std::ostream* os) {
    *os << (k == Kind::Sqlite ? "sqlite" : "postgresql");
}

// GoogleTest builds a new fixture for each pair of case and backend, so no case sees another's
// rows.
class StoreContract : public ::testing::TestWithParam<std::tuple<Case, Kind>> {
  protected:
    void SetUp() override {
        if (std::get<1>(GetParam()) == Kind::Sqlite) {
            // Under SQLite the two stores have a file each; under PostgreSQL below they share one
            // database, so their tables live side by side.
            messages = std::make_unique<SqliteStore>(dir / "devserver.db");
            wallet = std::make_unique<SqliteWalletStore>(dir / "wallet.db");
            return;
        }
        pg = std::make_unique<qv::testing::PgTestDatabase>();
        QV_NEED_POSTGRES(*pg);
        messages = std::make_unique<PgStore>(pg->url());
        wallet = std::make_unique<PgWalletStore>(pg->url());
    }
    // The stores go first so that their connections are closed before the database they use is
    // given up. TearDown also runs when SetUp stopped early, and reset on an empty pointer does
    // nothing.
    void TearDown() override {
        messages.reset();
        wallet.reset();
        pg.reset();
    }

    // Members are destroyed in reverse order, so the directory outlives the stores whose files it
    // holds.
    qv::test::TempDir dir;
    std::unique_ptr<qv::testing::PgTestDatabase> pg;
    std::unique_ptr<Store> messages;
    std::unique_ptr<WalletStore> wallet;
};

TEST_P(StoreContract, Holds) {
    Stores s{*messages, *wallet};
    std::get<0>(GetParam()).run(s);
}

// Combine pairs each case with both backends. The suffix keeps the names apart, as in
// SpamReportsInTheOrderMade_sqlite and SpamReportsInTheOrderMade_postgresql.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Kind::Sqlite, Kind::Postgres)),
                         [](const ::testing::TestParamInfo<StoreContract::ParamType>& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) == Kind::Sqlite ? "_sqlite"
                                                                          : "_postgresql");
                         });

// A file written before waiting messages were found by their pair: its
// messages are kept, in the order they came, and the table takes the new shape.
TEST(SqliteStoreFile, MessagesOfAFileKeyedByThashAreKeptInTheirOrder) {
    qv::test::TempDir dir;
    const std::string path = dir.str() + "/messages.db";
    {
        // The block closes this connection before a store opens the file. The rows go in as h2,
        // h1, h3, so a reshaping that walked the old key in thash order would show up as h1, h2,
        // h3.
        Database old(path);
        old.exec(R"sql(
CREATE TABLE messages (
    thash TEXT PRIMARY KEY, sender TEXT NOT NULL, recipient TEXT NOT NULL,
    envelope TEXT NOT NULL, nonce TEXT NOT NULL, box_public_key TEXT NOT NULL,
    transactional_data TEXT NOT NULL, timestamp INTEGER NOT NULL, received_ms INTEGER NOT NULL);
CREATE INDEX messages_by_recipient ON messages(recipient, sender);
INSERT INTO messages VALUES ('h2', 'a', 'b', '{"thash":"h2"}', 'n2', 'k2', 'd2', 20, 100);
INSERT INTO messages VALUES ('h1', 'a', 'b', '{"thash":"h1"}', 'n1', 'k1', 'd1', 10, 200);
INSERT INTO messages VALUES ('h3', 'c', 'b', '{"thash":"h3"}', 'n3', 'k3', 'd3', 30, 300);
)sql");
    }
    // The first opening converts the table; the second must recognise the new shape and leave rows
    // and order as they are.
    for (int opening = 0; opening < 2; ++opening) {  // and once more, already reshaped
        SqliteStore store(path);
        EXPECT_EQ(thashes(store.receivedBefore(1000)), (Strings{"h2", "h1", "h3"}));
        EXPECT_EQ(thashes(store.messagesFrom("b", "a")), (Strings{"h1", "h2"}));
        const auto m = store.messageByThash("b", "c", "h3");
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->transactional_data, "d3");
        // A repeated thash within its pair is still refused, though thash alone is no longer the
        // key.
        EXPECT_FALSE(store.addMessage(message("h1", "a", "b", 10)));
    }
    SqliteStore store(path);
    // Only h2, received at 100, is before 150. With it moved and h3 deleted, h1 is the one old row
    // left, and h4 must be listed behind it.
    EXPECT_TRUE(store.moveToFailed(store.receivedBefore(150).at(0)));
    EXPECT_EQ(thashes(store.waiting("a", "b")), (Strings{"h1"}));
    EXPECT_TRUE(store.deleteMessage("b", "c", "h3"));
    EXPECT_TRUE(store.addMessage(message("h4", "a", "b", 40, 400)));
    EXPECT_EQ(thashes(store.receivedBefore(1000)), (Strings{"h1", "h4"})) << "new rows after old";
    // A connection of its own reads the schema while the store is open. SQLite marks an index made
    // for a PRIMARY KEY with origin 'pk'; no such row means the old key is gone, and no table of
    // the other name may remain either.
    Database file(path);
    EXPECT_FALSE(
        file.prepare("SELECT 1 FROM pragma_index_list('messages') WHERE origin = 'pk'").step())
        << "no longer keyed by thash";
    EXPECT_FALSE(
        file.prepare("SELECT 1 FROM sqlite_master WHERE name = 'messages_keyed_by_thash'").step());
}

// PostgreSQL restarted, or the link cut: the statement that finds it gone is
// refused, the next one runs on a new link.
TEST(PgStoreLink, ACutLinkRefusesOneStatementThenServesAgain) {
    qv::testing::PgTestDatabase db;
    QV_NEED_POSTGRES(db);
    PgStore store(db.url());
    EXPECT_TRUE(store.addSpam("r", "before"));
    // A second connection ends the other sessions on this database and spares its own by pid. It
    // is a temporary, closed at the end of the statement.
    PgConnection(db.url()).exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    // The failed statement is reported and not repeated behind the caller's back: "lost" is
    // missing from the list at the end, while the next call works without reopening the store.
    EXPECT_THROW(store.addSpam("r", "lost"), StoreError);
    EXPECT_TRUE(store.addSpam("r", "after"));
    EXPECT_EQ(store.spamList("r"), (Strings{"before", "after"}));
}

}  // namespace
}  // namespace qv::devserver
