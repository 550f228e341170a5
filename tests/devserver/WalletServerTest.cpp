// The wallet server's rules, one request at a time, on a clock the test moves;
// bodies built by the app's own request builders.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devserver/SqliteWalletStore.h"
#include "devserver/WalletServer.h"
#include "platform/text/PercentCodec.h"
#include "tests/devserver/TestAccounts.h"
#include "tests/support/TestWallet.h"
#include "wallet/WalletRequests.h"

namespace qv::devserver {
namespace {

using json = nlohmann::ordered_json;
using qv::testing::Account;

WalletKeys keysOf(const Account& a) {
    return test::walletKeys(a);
}

std::string encoded(const json& record) {
    return walletBody(record);
}

// One server on one SQLite file, with a clock that stands still until a test moves now. Requests
// go through post as the texts the app would send, and their JSON replies are what the tests
// compare.
struct WalletFixture : ::testing::Test {
    qv::testing::TempDir dir;
    int64_t now = 1767225600000;
    std::unique_ptr<WalletStore> store;
    std::unique_ptr<WalletServer> server;
    Account a = Account::make(), b = Account::make();

    void SetUp() override { open(); }
    DevServerOptions options() {
        DevServerOptions o;
        // Captures the fixture, not the value, so a changed now reaches a running server at once.
        // A server with these options must not outlive the fixture.
        o.nowMs = [this] { return now; };
        o.walletTimestampWindowMs = 60000;
        return o;
    }
    // Also serves as a restart: the file stays, so only what was held in memory is lost. The
    // server goes before the store it was built on, and the store before the file is opened again.
    // A grant text the server rejects makes its constructor throw and leaves server null.
    void open(const std::string& grant = "1000") {
        server.reset();
        store.reset();
        store = std::make_unique<SqliteWalletStore>(dir.str() + "/wallet.db");
        DevServerOptions o = options();
        o.walletGrantPoints = grant;
        server = std::make_unique<WalletServer>(*store, o);
    }
    json post(const std::string& path, const std::string& body) {
        const WalletReply r = server->post(path, body);
        auto j = json::parse(r.body);
        // The HTTP status is added to the parsed body, so a dump of a reply ends with "http", and
        // the body has to be a JSON object.
        j["http"] = r.httpStatus;
        return j;
    }
    json balanceReply(const Account& who) {
        return post("/getBalance", encoded(json(buildGetBalance(keysOf(who), now, 0))));
    }
    // Not a mere read: the first accepted balance request of an address credits its starting
    // grant. Tests call this and drop the result to put 1000 points in a wallet.
    std::string balance(const Account& who) {
        const json r = balanceReply(who);
        return r.contains("data") ? r["data"][0]["balance"].get<std::string>() : "refused";
    }
    // An atMs of 0 stands for now, so a time of zero itself can't be asked for.
    json send(const Account& from, const std::string& to, double amount, int64_t atMs = 0) {
        return post(
            "/sendToken",
            encoded(json(buildSendToken(keysOf(from), to, "LT", amount, atMs ? atMs : now, 0))));
    }
    // Writes the amount as given, for texts such as "1e2" or "-5" that must reach the server
    // letter for letter. send passes a double through the app's builder instead.
    json sendAmountText(const Account& from, const std::string& to, const std::string& amount) {
        sendToken inner;
        inner.version = "0.0.9";
        inner.from = from.address;
        inner.to = to;
        inner.token_name = "LT";
        inner.amount = amount;
        inner.timestamp = now * 1000;
        return post("/sendToken", encoded(signedTransfer(from, json(inner).dump())));
    }
    // The text is placed in the record exactly as it was signed; dumping it anew could change
    // bytes and break the hash.
    json signedTransfer(const Account& signer, const std::string& text) {
        const TextSignature s = signText(text, {signer.seed, signer.publicKey});
        return json(WalletTokenTransaction{text, s.hash, s.publicKey, s.signature});
    }
    json page(const Account& who, int64_t bound) {
        return post("/getTransaction",
                    encoded(json(sendGetWalletTransactionList{who.address, bound, "LT"})));
    }
    // Every entry, page after page.
    int historyLength(const Account& who) {
        int n = 0;
        // The bound is inclusive, so the next page starts one below the last timestamp seen.
        // Entries sharing that timestamp across a page break would be skipped, so the count relies
        // on distinct times. An empty page ends the walk.
        for (int64_t bound = INT64_MAX;;) {
            const json p = page(who, bound);
            if (p["transaction"].empty()) return n;
            n += static_cast<int>(p["transaction"].size());
            bound = p["transaction"].back()["transaction"]["timestamp"].get<int64_t>() - 1;
        }
    }
};

TEST(WalletUnits, ExactDecimalTexts) {
    const std::pair<const char*, int64_t> good[] = {
        {"1", 10000000},       {"0.0000001", 1},     {"12.5", 125000000},
        {"1000", 10000000000}, {"007.10", 71000000}, {"922337203685.4775807", INT64_MAX}};
    // One point is 10000000 units, seven decimal places: "12.5" is 125000000 and "0.0000001" is 1.
    // The last text is the largest value that fits in 64 bits.
    for (const auto& [text, units] : good) {
        EXPECT_EQ(parsePointUnits(text), units) << text;
    }
    // Trailing zeros are dropped. Zero can be written as "0" but not parsed, since an amount to
    // move must be positive.
    EXPECT_EQ(pointUnitsText(125000000), "12.5");
    EXPECT_EQ(pointUnitsText(1), "0.0000001");
    EXPECT_EQ(pointUnitsText(0), "0");
    EXPECT_EQ(pointUnitsText(INT64_MAX), "922337203685.4775807");
    // Among these, "1.00000001" has an eighth decimal place, and "922337203685.4775808" is one
    // unit past the largest value. Both must be refused, not rounded or wrapped.
    for (const char* bad : {"0", "0.0000000", "-1", "+1", "1.00000001", "1e3", "1,000", ".5", "5.",
                            "", "abc", " 1", "922337203685.4775808", "99999999999999999999"})
        EXPECT_FALSE(parsePointUnits(bad).has_value()) << bad;
}

TEST_F(WalletFixture, ANewAddressIsGrantedOnceOnItsFirstSignedRequest) {
    // The first request is credited, and the second shows the same 1000, so the grant was not
    // given again.
    EXPECT_EQ(balance(a), "1000");
    EXPECT_EQ(balance(a), "1000");
    const json h = page(a, now * 1000);
    ASSERT_EQ(h["transaction"].size(), 1u);
    const json& t = h["transaction"][0]["transaction"];
    EXPECT_EQ(t["type"], "GetFreePrize");
    EXPECT_EQ(t["to"], a.address);
    EXPECT_EQ(t["amount"], "1000");
    EXPECT_EQ(t["timestamp"], now * 1000);
    // Compares the whole text, which fixes the order of the fields too.
    EXPECT_EQ(balanceReply(a).dump(),
              R"({"data":[{"token_name":"LT","balance":"1000"}],"http":200})");

    // Off: nothing is credited, and --grant still adds points.
    open("0");
    // b has made no request so far, so this is its first, and with a grant of "0" it gets nothing.
    EXPECT_EQ(balance(b), "0");
    EXPECT_TRUE(server->grant(b.address, "2.5"));
    EXPECT_EQ(balance(b), "2.5");
    EXPECT_FALSE(server->grant("0x1k" + std::string(44, '0'), "1"));
    EXPECT_FALSE(server->grant(b.address, "0"));
    EXPECT_EQ(balance(b), "2.5");
    // The old server is already gone when the constructor throws, so nothing may use server after
    // this line.
    EXPECT_THROW(open("lots"), std::invalid_argument);
}

TEST_F(WalletFixture, TransfersAreExactAndEveryRefusalChangesNothing) {
    // Both wallets get their 1000 before the transfers start, so later changes come from transfers
    // alone.
    balance(a);
    balance(b);
    // The smallest amount, one unit: 1000 becomes 999.9999999 on one side and 1000.0000001 on the
    // other. Sending the rest must then leave exactly "0", with no remainder from rounding.
    EXPECT_EQ(send(a, b.address, 0.0000001)["status"], "200");
    EXPECT_EQ(balance(a), "999.9999999");
    EXPECT_EQ(balance(b), "1000.0000001");
    EXPECT_EQ(send(a, b.address, 999.9999999)["status"], "200");
    EXPECT_EQ(balance(a), "0");
    EXPECT_EQ(balance(b), "2000");

    // The request is a function so that it is built and posted in its turn, after the balances of
    // the previous case were checked.
    struct Case {
        const char* name;
        std::function<json()> request;
        const char* status;
    };
    const std::string bLeft = b.address;
    // b holds 2000 and a nothing, so a wrongly accepted transfer would show in both. The builder
    // stamps one second ahead: now - 62000 arrives 61 seconds old and now + 61000 arrives 62
    // seconds early, both outside the 60-second window.
    const Case cases[] = {
        {"insufficient", [&] { return send(b, a.address, 2000.0000001); }, "424"},
        {"same address", [&] { return send(b, b.address, 1); }, "409"},
        {"zero", [&] { return sendAmountText(b, a.address, "0"); }, "422"},
        {"negative", [&] { return sendAmountText(b, a.address, "-5"); }, "422"},
        {"eight fraction digits", [&] { return sendAmountText(b, a.address, "0.00000001"); },
         "422"},
        {"exponent", [&] { return sendAmountText(b, a.address, "1e2"); }, "422"},
        {"too large", [&] { return sendAmountText(b, a.address, "99999999999999999999"); }, "422"},
        {"receiver not an address",
         [&] { return sendAmountText(b, a.address.substr(0, 47) + "x", "1"); }, "400"},
        {"stale", [&] { return send(b, a.address, 1, now - 62000); }, "777"},
        {"from the future", [&] { return send(b, a.address, 1, now + 61000); }, "777"},
        {"tampered hash",
         [&] {
             json t = json(buildSendToken(keysOf(b), a.address, "LT", 1, now, 0));
             std::string h = t["thash"];
             // Picks a digit other than the one there, so the hash really changes whatever it was.
             h[5] = h[5] == '0' ? '1' : '0';
             t["thash"] = h;
             return post("/sendToken", encoded(t));
         },
         "401"},
        {"tampered text",
         [&] {
             json t = json(buildSendToken(keysOf(b), a.address, "LT", 1, now, 0));
             std::string text = t["transaction"];
             // Turns the amount from "1" to "9" under the old hash and signature. If the builder
             // wrote the amount differently, find would fail and replace would throw, so the case
             // can't pass untampered.
             text.replace(text.find("\"1\""), 3, "\"9\"");
             t["transaction"] = text;
             return post("/sendToken", encoded(t));
         },
         "401"},
        {"tampered signature",
         [&] {
             json t = json(buildSendToken(keysOf(b), a.address, "LT", 1, now, 0));
             std::string s = t["signature"];
             s[10] = s[10] == 'a' ? 'b' : 'a';
             t["signature"] = s;
             return post("/sendToken", encoded(t));
         },
         "401"},
        {"signed by a key that is not from's",
         [&] {
             // a signs a transfer out of b's wallet
             WalletKeys forged = keysOf(a);
             // The signature is valid for a's key, but from names b. Checking the signature alone
             // would let this through; the key has to belong to the sending address.
             forged.address = b.address;
             return post("/sendToken",
                         encoded(json(buildSendToken(forged, a.address, "LT", 1, now, 0))));
         },
         "401"},
        {"wrong version",
         [&] {
             json inner = json::parse(
                 json(buildSendToken(keysOf(b), a.address, "LT", 1, now, 0))["transaction"]
                     .get<std::string>());
             inner["version"] = "0.1.0";
             // Signed again after the change, so the signature holds and the version is the only
             // thing to refuse.
             return post("/sendToken", encoded(signedTransfer(b, inner.dump())));
         },
         "400"},
        {"a balance request at the transfer door",
         [&] {
             // A properly signed text of another kind: a good signature doesn't make it a
             // transfer.
             auto r = buildGetBalance(keysOf(b), now, 0);
             return post("/sendToken", encoded(signedTransfer(b, r.request)));
         },
         "400"},
        {"not JSON", [&] { return post("/sendToken", "%7bnope"); }, "400"},
        {"not percent-encoded JSON", [&] { return post("/sendToken", "a=1&b=2"); }, "400"},
        {"too deep", [&] { return post("/sendToken", std::string(5000, '[')); }, "400"},
        {"unknown path", [&] { return post("/sendTokens", "%7b%7d"); }, "404"},
    };
    for (const auto& c : cases) {
        const json r = c.request();
        // The status is checked inside the JSON body, and the balances after each request, so a
        // failure names the case that moved points.
        EXPECT_EQ(r["status"], c.status) << c.name << " " << r.dump();
        EXPECT_EQ(balance(a), "0") << c.name;
        EXPECT_EQ(balance(b), "2000") << c.name;
    }
    EXPECT_EQ(historyLength(a), 3);  // grant and two transfers
    EXPECT_EQ(historyLength(b), 3);
}

TEST_F(WalletFixture, AReplayedTransferIsRefusedAndChangesNothing) {
    balance(a);
    const std::string body = encoded(json(buildSendToken(keysOf(a), b.address, "LT", 10, now, 0)));
    EXPECT_EQ(post("/sendToken", body)["status"], "200");
    // The same bytes again: the signature still holds, and the transfer is refused because it has
    // been seen.
    EXPECT_EQ(post("/sendToken", body)["status"], "208");
    EXPECT_EQ(balance(a), "990");
    // Receiving points did not count as b's first request, so b still gets its 1000 here, on top
    // of the 10.
    EXPECT_EQ(balance(b), "1010");

    // A transfer refused for want of points cannot be replayed once points arrive.
    const std::string tooMuch =
        encoded(json(buildSendToken(keysOf(a), b.address, "LT", 1500, now + 1, 0)));
    // 1500 against 990 is refused, yet the transfer is remembered. After the grant a holds 1990,
    // enough to pay, and the same body must still get 208.
    EXPECT_EQ(post("/sendToken", tooMuch)["status"], "424");
    ASSERT_TRUE(server->grant(a.address, "1000"));
    EXPECT_EQ(post("/sendToken", tooMuch)["status"], "208");
    EXPECT_EQ(balance(a), "1990");
}

TEST_F(WalletFixture, SignedBalanceRequestsAreVerified) {
    json good = json(buildGetBalance(keysOf(a), now, 0));
    json tampered = good;
    tampered["rhash"] = std::string(64, 'a');
    // b's keys under a's address: a sound signature from the wrong owner.
    json mismatched = json(buildGetBalance({{b.seed, b.publicKey}, a.address}, now, 0));
    EXPECT_EQ(post("/getBalance", encoded(tampered))["status"], "401");
    EXPECT_EQ(post("/getBalance", encoded(mismatched))["status"], "401");
    EXPECT_EQ(
        post("/getBalance", encoded(json(buildGetBalance(keysOf(a), now - 70000, 0))))["status"],
        "777");
    // None of them counted as the address's first sight.
    open("5");
    EXPECT_EQ(post("/getBalance", encoded(good))["data"][0]["balance"], "5");
}

TEST_F(WalletFixture, HistoryPagesAreNewestFirstAndTheBoundIsInclusive) {
    balance(a);  // the grant at now
    std::vector<int64_t> stamps;
    for (int i = 0; i < 44; ++i) {
        // A step of one millisecond gives each transfer a timestamp of its own, which the paging
        // below needs.
        ++now;
        ASSERT_EQ(send(a, b.address, 1)["status"], "200") << i;
        stamps.push_back((now + 1000) * 1000);  // signed one second ahead
    }
    std::vector<int64_t> seen;
    int64_t bound = INT64_MAX;
    std::vector<size_t> sizes;
    for (;;) {
        const json p = page(a, bound);
        sizes.push_back(p["transaction"].size());
        if (p["transaction"].empty()) break;
        for (const auto& e : p["transaction"]) seen.push_back(e["transaction"]["timestamp"]);
        bound = seen.back() - 1;
    }
    // 44 transfers and the grant are 45 entries: two full pages of 20, one of 5, and the empty
    // page that ends the loop.
    EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 5, 0}));
    ASSERT_EQ(seen.size(), 45u);
    // Strictly falling times rule out an entry repeated where two pages meet.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.front(), stamps.back());
    // Inclusive: a bound equal to an entry's timestamp returns that entry first.
    EXPECT_EQ(page(a, stamps[10])["transaction"][0]["transaction"]["timestamp"], stamps[10]);
    // b has asked for no balance, so its history holds only what a sent; the newest is the last
    // transfer.
    const json first = page(b, INT64_MAX)["transaction"][0]["transaction"];
    EXPECT_EQ(first["type"], "SendToken");
    EXPECT_EQ(first["from"], a.address);
    EXPECT_EQ(first["to"], b.address);
    EXPECT_EQ(first["amount"], "1");
    EXPECT_EQ(post("/getTransaction",
                   encoded(json::parse(R"({"address":"x","timestamp":1,"token":"LT"})")))["status"],
              "400");
}

TEST_F(WalletFixture, GrantsInOneMillisecondAreEachListedByThePages) {
    // A batch of grants on a clock that does not move: 30 entries, two pages
    // of 20 joined at the last entry's time - 1, none lost at the seam.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(server->grant(b.address, "1"));
    // Asking for history credits nothing, so this must come before the balance request, which adds
    // the grant as entry 31. If the 30 entries shared one timestamp, the step to the next page
    // would skip the ten left over.
    EXPECT_EQ(historyLength(b), 30);
    EXPECT_EQ(balance(b), "1030");  // with the first-sight grant
    EXPECT_EQ(historyLength(b), 31);
}

TEST_F(WalletFixture, PushRegistrationsPerAddressAndToken) {
    auto fcm = [&](const char* path, const std::string& token, const std::string& address) {
        return post(path, encoded(json(sendWalletFcmToken{token, address})))["status"];
    };
    EXPECT_EQ(fcm("/register/fcm", "t1", a.address), "200");
    EXPECT_EQ(fcm("/register/fcm", "t2", a.address), "200");
    // t1 registered a second time is neither doubled nor moved behind t2.
    EXPECT_EQ(fcm("/register/fcm", "t1", a.address), "200");
    EXPECT_EQ(fcm("/register/fcm", "t1", b.address), "200");
    EXPECT_EQ(fcm("/register/fcm", "", b.address), "200");  // no token yet: nothing kept
    EXPECT_EQ(store->pushTokens(a.address), (std::vector<std::string>{"t1", "t2"}));
    // Clears t1 for a alone; b registered the same token and keeps it.
    EXPECT_EQ(fcm("/clear/fcm", "t1", a.address), "200");
    EXPECT_EQ(store->pushTokens(a.address), (std::vector<std::string>{"t2"}));
    EXPECT_EQ(store->pushTokens(b.address), (std::vector<std::string>{"t1"}));
    EXPECT_EQ(fcm("/register/fcm", "t3", "not an address"), "400");
    // A token of 5000 characters is refused, as is a malformed address on the line before.
    EXPECT_EQ(fcm("/register/fcm", std::string(5000, 't'), a.address), "400");
}

TEST_F(WalletFixture, TheLedgerSurvivesARestart) {
    balance(a);
    ASSERT_EQ(send(a, b.address, 12.5)["status"], "200");
    // The clock hasn't moved and the fields are those of the send above, so this is the same
    // transfer with the same hash. The reopened server can only know it from the file.
    const std::string replay =
        encoded(json(buildSendToken(keysOf(a), b.address, "LT", 12.5, now, 0)));
    open();
    // a was credited before the restart and gets no second grant: 1000 - 12.5. b asks for the
    // first time now and gets 1000 + 12.5, so both histories have two entries.
    EXPECT_EQ(balance(a), "987.5");
    EXPECT_EQ(balance(b), "1012.5");
    EXPECT_EQ(post("/sendToken", replay)["status"], "208");
    EXPECT_EQ(historyLength(a), 2);
    EXPECT_EQ(historyLength(b), 2);
}

// Several servers on one ledger file, each on its own thread and connection:
// many sends from one wallet at once never take more than it holds.
TEST_F(WalletFixture, ConcurrentSendsFromOneWalletNeverOverdrawIt) {
    // Credits a before the threads start, so they compete for a fixed 1000 points.
    ASSERT_EQ(balance(a), "1000");
    constexpr int kThreads = 8, kEach = 12;  // 96 sends of 25 points: 40 fit
    // Threads only count; the checks run after the join.
    std::atomic<int> applied{0}, insufficient{0}, other{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread has its own store and server, so no lock within one server object can
            // keep the sends apart; that has to come from the shared file.
            SqliteWalletStore own(dir.str() + "/wallet.db");
            WalletServer s(own, options());
            for (int i = 0; i < kEach; ++i) {
                // Times must differ, or a send would be taken for a replay and counted under
                // other. kEach is below 100, so t * 100 + i doesn't repeat: thread 0 uses 0 to 11,
                // thread 1 uses 100 to 111. The largest offset, 711 ms, stays well within the
                // window.
                const auto body = encoded(
                    json(buildSendToken(keysOf(a), b.address, "LT", 25, now + t * 100 + i, 0)));
                const std::string st = json::parse(s.post("/sendToken", body).body)["status"];
                (st == "200" ? applied : st == "424" ? insufficient : other)++;
            }
        });
    for (auto& th : threads) th.join();
    // 1000 / 25 = 40 sends fit, whichever threads they come from. Of 96, the other 56 must be
    // refused for want of points, and none for another reason, such as a busy database.
    EXPECT_EQ(applied.load(), 40);
    EXPECT_EQ(insufficient.load(), kThreads * kEach - 40);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(balance(a), "0");
    // The 1000 received and b's own grant, credited by this request. a's history has its grant and
    // the 40 sends, so the refused ones left no entry.
    EXPECT_EQ(balance(b), "2000");
    EXPECT_EQ(historyLength(a), 41);
}

}  // namespace
}  // namespace qv::devserver
