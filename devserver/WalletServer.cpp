/*
 * Answers wallet requests from a WalletStore: signed balance queries and transfers, history pages
 * and push registrations. post() decodes the body and routes it by path; the balance and transfer
 * handlers first pass it through verify(), which fills a Signed or returns the refusal to send.
 * Amounts travel as decimal text and are counted in int64 units. Balances change inside a
 * transaction that locks them before reading, and leaving it without commit() undoes the changes.
 * now() is in milliseconds, while ledger timestamps are in microseconds.
 */
#include "devserver/WalletServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "devserver/WireChecks.h"
#include "identity/crypto/Libsodium.h"
#include "identity/crypto/SignedText.h"
#include "platform/json/BoundedJson.h"
#include "platform/text/PercentCodec.h"

namespace qv::devserver {

namespace {

using json = nlohmann::ordered_json;

constexpr const char* kToken = "LT";
constexpr int kPageSize = 20;
constexpr size_t kMaxPushToken = 4096;

bool isText(const json& j, const char* key) {
    return j.contains(key) && j[key].is_string();
}
bool isInteger(const json& j, const char* key) {
    return j.contains(key) && j[key].is_number_integer();
}

json status(const char* s) {
    json j = json::object();
    j["status"] = s;
    return j;
}

}  // namespace

// Works in integers, so nothing is rounded. With 10,000,000 units to a point, "1.25" gives
// 10,000,000 + 2,000,000 + 500,000 = 12,500,000. Malformed, zero and overflowing amounts return no
// value, so a result is positive and sendToken can negate it.
std::optional<int64_t> parsePointUnits(std::string_view text) {
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    const auto fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    auto digits = [](std::string_view d) {
        for (char c : d)
            if (c < '0' || c > '9') return false;
        return true;
    };
    // Refuses "", ".5", "1.", signs, and a second point, which lands in the fraction and is not a
    // digit. Places beyond the seventh are refused rather than cut off.
    if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 7 ||
        (point != std::string_view::npos && fraction.empty()))
        return std::nullopt;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t units = 0;
    for (char c : whole) {
        // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a
        // further 7 gives exactly the int64 maximum and passes; an 8 is refused.
        if (units > (kMax - (c - '0')) / 10) return std::nullopt;
        units = units * 10 + (c - '0');
    }
    if (units > kMax / kUnitsPerPoint) return std::nullopt;
    units *= kUnitsPerPoint;
    int64_t scale = kUnitsPerPoint / 10, part = 0;
    for (char c : fraction) {
        part += (c - '0') * scale;
        scale /= 10;
    }
    if (units > kMax - part) return std::nullopt;
    units += part;
    if (units <= 0) return std::nullopt;
    return units;
}

// Expects zero or more units. 30,000,005 splits into 3 and 5; padding to 0000005 keeps the place
// values and gives "3.0000005", while 30,000,000 loses its zeros and the point and gives "3".
std::string pointUnitsText(int64_t units) {
    std::string out = std::to_string(units / kUnitsPerPoint);
    std::string fraction = std::to_string(units % kUnitsPerPoint);
    fraction.insert(0, 7 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Filled by verify(). Use the members only when it returned no refusal, since some are written
// before the later checks.
struct WalletServer::Signed {
    std::string text;  // the inner text that was hashed
    std::string hash;
    json inner;
    std::string address;
    int64_t timestamp = 0;
};

WalletServer::WalletServer(WalletStore& store, DevServerOptions options, Logger log)
    : store_(store), options_(std::move(options)), log_(std::move(log)) {
    // "0" means no grant and must bypass the parser, which refuses zero. Other text it refuses
    // stops construction.
    if (options_.walletGrantPoints != "0") {
        const auto units = parsePointUnits(options_.walletGrantPoints);
        if (!units) throw std::invalid_argument("the grant is not an amount of points");
        grantUnits_ = *units;
    }
}

int64_t WalletServer::now() const {
    if (options_.nowMs) return options_.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The body carries its own status apart from the HTTP code: a short balance answers "424" in the
// body under HTTP 200.
WalletReply WalletServer::refuse(const char* s, int httpStatus, const std::string& why) {
    if (log_) log_("wallet: refused (" + std::string(s) + "): " + why);
    json j = status(s);
    j["error"] = why;
    return {httpStatus, j.dump()};
}

WalletReply WalletServer::post(std::string_view path, std::string_view body) {
    const auto parsed = tryParseJson<json>(percentDecode(body, PercentTable::WalletBody));
    if (!parsed || !parsed->is_object()) return refuse("400", 400, "the body is not a JSON object");
    try {
        if (path == "/getBalance") return getBalance(*parsed);
        if (path == "/sendToken") return sendToken(*parsed);
        if (path == "/getTransaction") return getTransaction(*parsed);
        if (path == "/register/fcm") return fcm(*parsed, true);
        if (path == "/clear/fcm") return fcm(*parsed, false);
    } catch (const StoreError& e) {
        // A Transaction the handler had open is already destroyed here, so its uncommitted changes
        // are rolled back.
        return refuse("500", 500, std::string("store failure: ") + e.what());
    }
    return refuse("404", 404, "no such wallet operation");
}

// Checks form, hash, signature, inner content, address and time in that order, and returns the
// first failure as the reply; no value means success. The type ties a signature to one operation:
// a signed GetTokenBalance is refused by sendToken.
std::optional<WalletReply> WalletServer::verify(const json& body, const char* textMember,
                                                const char* hashMember, const char* type,
                                                const char* addressMember, Signed& out) {
    if (!isText(body, textMember) || !isText(body, hashMember) || !isText(body, "public_key") ||
        !isText(body, "signature"))
        return refuse("400", 400, "not a signed wallet request");
    out.text = body[textMember].get<std::string>();
    out.hash = body[hashMember].get<std::string>();
    const std::string publicKey = body["public_key"].get<std::string>();
    const std::string signature = body["signature"].get<std::string>();
    if (!isLowerHex(out.hash, 64) || !isLowerHex(publicKey, 64) || !isLowerHex(signature, 128))
        return refuse("400", 400, "hash, key or signature is not hex of its size");
    // The hash and the signature cover exactly the text that arrived.
    if (Libsodium::make_transaction_hash(out.text) != out.hash)
        return refuse("401", 401, std::string(hashMember) + " is not the hash of the request");
    bool valid = false;
    try {
        valid = Libsodium::validate_signature(signature, out.hash, publicKey);
    } catch (const std::exception&) {
        valid = false;
    }
    if (!valid) return refuse("401", 401, "the signature does not verify");

    const auto inner = tryParseJson<json>(out.text);
    if (!inner || !inner->is_object() || !isText(*inner, "type") || !isText(*inner, "version") ||
        !isText(*inner, addressMember) || !isInteger(*inner, "timestamp"))
        return refuse("400", 400, "the signed text is not a wallet request");
    out.inner = *inner;
    if (out.inner["type"] != type) return refuse("400", 400, "unexpected request type");
    if (out.inner["version"] != BLOCK_CHAIN_PROTOCOL_VERSION)
        return refuse("400", 400, "unsupported protocol version");
    out.address = out.inner[addressMember].get<std::string>();
    // The key arrives outside the signed text. A valid signature shows only that this key signed;
    // the comparison ties the key to the account.
    if (out.address != Libsodium::make_address(publicKey))
        return refuse("401", 401, std::string(addressMember) + " is not the signer's address");
    out.timestamp = out.inner["timestamp"].get<int64_t>();
    // The signed time is in microseconds: 1,700,000,000,123,456 becomes 1,700,000,000,123 before
    // the comparison. Past and future differences both count, and one equal to the window passes.
    if (std::llabs(out.timestamp / 1000 - now()) > options_.walletTimestampWindowMs)
        return refuse("777", 200, "timestamp outside the accepted window");
    return std::nullopt;
}

// A history page ends at its last entry's time minus one, so entries sharing
// a time across a page boundary would never be listed: grants made within one
// millisecond (a batch of --grant) each get a time of their own.
int64_t WalletServer::grantMicros() {
    // After a lower last value, two calls at 5,000 ms give 5,000,000 and 5,000,001. Values keep
    // rising even if the clock steps back.
    lastGrantMicros_ = std::max(now() * 1000, lastGrantMicros_ + 1);
    return lastGrantMicros_;
}

// Needs an open transaction with the address's balance locked, so that mark, units and entry
// commit together. markGranted returns false for an address already marked, which prevents a
// second grant. With a zero grant no mark is written, so the address can still receive one once a
// grant is configured.
void WalletServer::grantOnFirstSight(const std::string& address) {
    if (grantUnits_ == 0 || !store_.markGranted(address)) return;
    if (!store_.addUnits(address, kToken, grantUnits_)) return;
    store_.addEntry(kToken, {"GetFreePrize", "", address, grantUnits_, grantMicros()});
}

WalletReply WalletServer::getBalance(const json& body) {
    Signed s;
    if (auto refused = verify(body, "request", "rhash", "GetTokenBalance", "address", s))
        return *refused;
    int64_t units = 0;
    {
        // A query may write, because the first one can grant. Without the commit the reply would
        // show units that were then rolled back.
        WalletStore::Transaction tx(store_);
        store_.lockBalances({s.address}, kToken);
        grantOnFirstSight(s.address);
        units = store_.balance(s.address, kToken);
        tx.commit();
    }
    json entry = json::object();
    entry["token_name"] = kToken;
    entry["balance"] = pointUnitsText(units);
    json reply = json::object();
    reply["data"] = json::array({entry});
    return {200, reply.dump()};
}

WalletReply WalletServer::sendToken(const json& body) {
    Signed s;
    if (auto refused = verify(body, "transaction", "thash", "SendToken", "from", s))
        return *refused;
    const json& t = s.inner;
    if (!isText(t, "to") || !isText(t, "token_name") || !isText(t, "amount") ||
        !isAddress(t["to"].get<std::string>()))
        return refuse("400", 400, "a transfer needs a receiver address, a token and an amount");
    const std::string to = t["to"].get<std::string>();
    if (to == s.address) return refuse("409", 200, "transfer to the same address");
    if (t["token_name"] != kToken) return refuse("400", 400, "unknown token");
    const auto units = parsePointUnits(t["amount"].get<std::string>());
    if (!units) return refuse("422", 200, "the amount is not a positive amount of points");

    // The replay mark, the debit and the credit commit together or not at all;
    // the transaction holds both balances, so no other send from the same
    // wallet, on this instance or another, can read them in between. The replay
    // mark is a unique key: of two instances taking the same transfer, the
    // second waits for the first and then finds it seen.
    WalletStore::Transaction tx(store_);
    if (!store_.markSeen(s.hash, now())) return refuse("208", 200, "transfer seen before");
    store_.lockBalances({s.address, to}, kToken);
    // Runs before the debit, so a sender whose first request is a transfer can spend its grant:
    // from a grant of 10 points, sending 4 leaves 6.
    grantOnFirstSight(s.address);
    if (!store_.addUnits(s.address, kToken, -*units)) {
        tx.commit();  // the hash stays seen: this signed transfer cannot come back later
        return refuse("424", 200, "insufficient balance");
    }
    // Returning without a commit undoes the debit and the replay mark too, so this transfer is not
    // remembered as seen, unlike after a short balance.
    if (!store_.addUnits(to, kToken, *units)) return refuse("422", 200, "the receiver is full");
    store_.addEntry(kToken, {"SendToken", s.address, to, *units, s.timestamp});
    tx.commit();
    return {200, status("200").dump()};
}

WalletReply WalletServer::getTransaction(const json& body) {
    if (!isText(body, "address") || !isInteger(body, "timestamp") || !isText(body, "token") ||
        !isAddress(body["address"].get<std::string>()))
        return refuse("400", 400, "a history page needs an address, a timestamp and a token");
    const std::string address = body["address"].get<std::string>();
    json list = json::array();
    // The request's timestamp is an inclusive upper bound in microseconds, and the token is passed
    // on as given. No matches produce an empty list, not a refusal.
    for (const auto& e : store_.history(address, body["token"].get<std::string>(),
                                        body["timestamp"].get<int64_t>(), kPageSize)) {
        json t = json::object();
        t["type"] = e.type;
        t["from"] = e.from;
        t["to"] = e.to;
        t["amount"] = pointUnitsText(e.units);
        t["timestamp"] = e.timestamp;
        json entry = json::object();
        entry["transaction"] = std::move(t);
        list.push_back(std::move(entry));
    }
    json reply = json::object();
    reply["transaction"] = std::move(list);
    return {200, reply.dump()};
}

WalletReply WalletServer::fcm(const json& body, bool registering) {
    if (!isText(body, "token") || !isText(body, "address") ||
        !isAddress(body["address"].get<std::string>()) ||
        body["token"].get<std::string>().size() > kMaxPushToken)
        return refuse("400", 400, "a push registration needs a token and an address");
    const std::string token = body["token"].get<std::string>();
    const std::string address = body["address"].get<std::string>();
    // An empty token is answered with 200 but stores and removes nothing.
    if (!token.empty()) {
        if (registering)
            store_.registerPush(address, token);
        else
            store_.clearPush(address, token);
    }
    return {200, status("200").dump()};
}

// Adds points on each call and does not touch the granted mark, so the address can still get its
// first-sight grant later. A malformed address or amount, or a refusal by addUnits, returns false
// with nothing changed; a StoreError passes to the caller.
bool WalletServer::grant(const std::string& address, const std::string& points) {
    const auto units = parsePointUnits(points);
    if (!isAddress(address) || !units) return false;
    WalletStore::Transaction tx(store_);
    store_.lockBalances({address}, kToken);
    if (!store_.addUnits(address, kToken, *units)) return false;
    store_.addEntry(kToken, {"GetFreePrize", "", address, *units, grantMicros()});
    tx.commit();
    return true;
}

}  // namespace qv::devserver
