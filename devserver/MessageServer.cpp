/*
 * Turns one request text at a time into the frames to deliver. parse reads the text and verifies a
 * signed envelope ahead of time, onText picks a handler by topic, and the handler works on the
 * store and appends answers and pushes in sending order. Signed handlers go through checked and
 * then firstSight before they act. While onText runs, current_ points at the request in hand;
 * connections_ counts open connections per address, which onOpen and onClose must keep in step.
 * sweep has to be called regularly, since it expires unread notes and keeps this instance counted
 * as alive.
 */
#include "devserver/MessageServer.h"

#include <chrono>
#include <limits>
#include <unordered_map>

#include "devserver/PushService.h"
#include "devserver/ReplyBudget.h"
#include "devserver/WireChecks.h"
#include "platform/json/BoundedJson.h"
#include "server_link/records/MessageRequests.h"
#include "server_link/records/ServiceCallbackCode.h"

namespace qv::devserver {

using json = nlohmann::ordered_json;
namespace code = ServiceCallbackCode;

namespace {

// An explicit object, because a default-constructed json would be sent as null instead of {}.
const json kEmpty = json::object();
// Counts hex characters, not bytes: 65536 characters carry 32768 bytes of ciphertext.
constexpr size_t kMaxCiphertextHex = 64 * 1024;
constexpr size_t kMaxTokenLength = 4096;

// now - sent without overflow: a hostile "sendTimestamp" gets the far end.
int64_t saturatingDifference(int64_t now, int64_t sent) {
    // A subtraction overflows only when the operands differ in sign, so the sign of sent alone
    // tells which end was passed. With now = 1000 and sent at the int64 minimum, the true gap is
    // too large and the maximum comes back.
    int64_t gap = 0;
    if (!__builtin_sub_overflow(now, sent, &gap)) return gap;
    return sent < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// The note of a "SendMsg" envelope, as it is stored (but for when it came);
// none, and the envelope refused, when its chunk is not a note to keep.
std::optional<StoredMessage> noteOf(CheckedEnvelope& checked) {
    SendTransactionChunk chunk;
    try {
        // The conversion throws when a field is missing or has the wrong type, and that becomes a
        // refusal, so the exception does not leave the request handler.
        chunk = checked.chunk.get<SendTransactionChunk>();
    } catch (const json::exception&) {
        checked.refusal = Refusal::Malformed;
        return std::nullopt;
    }
    // These fields are stored and later handed to the recipient as they are, so their form is
    // settled here. A ciphertext may have from 32 to 65536 hex characters, both ends included.
    if (!isAddress(chunk.to) || !isLowerHex(chunk.nonce, 48) ||
        !isLowerHex(chunk.box_public_key, 64) || !isLowerHex(chunk.transactional_data) ||
        chunk.transactional_data.size() > kMaxCiphertextHex ||
        chunk.transactional_data.size() < 32) {
        checked.refusal = Refusal::Malformed;
        return std::nullopt;
    }
    // receivedMs stays unset here, since parse may build the note well before the request is
    // handled; messaging fills it in.
    StoredMessage m;
    m.sender = chunk.from;
    m.recipient = chunk.to;
    // The whole signed envelope is kept as text next to the unpacked fields, because a failed note
    // is returned to its sender in that form.
    m.envelope = json(checked.envelope).dump();
    // The strings are moved out of chunk, so from and to had to be copied before, and the moved
    // fields must not be read afterwards. thash comes from the envelope, as the chunk is what it
    // was computed over.
    m.data = {std::move(chunk.nonce), std::move(chunk.box_public_key),
              std::move(chunk.transactional_data), checked.envelope.thash, chunk.timestamp};
    return m;
}

}  // namespace

MessageServer::MessageServer(Store& store, DevServerOptions options,
                             std::optional<ServiceAccount> service, Logger log)
    : store_(store),
      options_(std::move(options)),
      service_(std::move(service)),
      log_(std::move(log)) {}

int64_t MessageServer::now() const {
    // A clock given in the options replaces the system clock for all time rules here. Either way
    // the unit is milliseconds, which the window, the expiry and the stored times rely on.
    if (options_.nowMs) return options_.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// For topic "alivePing" with empty data this gives {"type":"alivePing","data":{},"code":N}. The
// type goes through json so that quotes in it are escaped; data is dumped whole, so large answers
// cost one dump here.
std::string MessageServer::frame(const std::string& type, const json& data, int64_t c) {
    // What the object {"type","data","code"} dumps to, without building it:
    // every answer and push of a batch is made under the logic lock.
    return "{\"type\":" + json(type).dump() + ",\"data\":" + data.dump() +
           ",\"code\":" + std::to_string(c) + "}";
}

void MessageServer::reply(Out& out, const std::string& type, const json& data, int64_t c) {
    out.push_back({Delivery::To::Caller, {}, frame(type, data, c)});
}

void MessageServer::push(Out& out, const std::string& address, const char* type) {
    // The frame is cached by type alone, which holds only while pushes carry the same empty data
    // and OK code. The map's transparent comparison finds a const char* without building a string.
    auto it = pushFrames_.find(type);
    if (it == pushFrames_.end())
        it = pushFrames_.emplace(type, frame(type, kEmpty, code::OK)).first;
    out.push_back({Delivery::To::Address, address, it->second});
}

CheckedEnvelope& MessageServer::checked(const json& data, const char* type, const std::string& me) {
    ParsedText& t = *current_;
    // The chunk type is not compared when an envelope checked ahead is reused, so the pairs listed
    // in parse must agree with the type each handler passes. A new check drops the old note, which
    // belonged to the earlier result.
    if (!t.envelope || t.address != me) {  // not checked ahead for this connection
        t.envelope = checkEnvelopeUnclocked(data, {type}, me);
        t.note.reset();
        t.address = me;
    }
    // The window is measured at handling time even if the rest was checked ahead, so time spent
    // waiting in a queue counts against the timestamp.
    checkWindow(*t.envelope, now(), options_.timestampWindowMs);
    return *t.envelope;
}

bool MessageServer::firstSight(const CheckedEnvelope& checked) {
    // Marking is the test itself: the store records the thash and says whether it was new. Call it
    // last, after the other envelope checks, or a refused envelope would use up its thash.
    return store_.markSeen(checked.envelope.thash, now());
}

std::vector<Delivery> MessageServer::onOpen(const std::string& address) {
    // The store hears only of the first connection; a second one for the same address just raises
    // the count from 1 to 2.
    if (++connections_[address] == 1) store_.setOnlineHere(address, true);
    // The app is in front: what a push would announce is on its way to the screen.
    if (push_)
        for (const auto& token : store_.pushTokens(address)) push_->settled(token);
    return {};
}

void MessageServer::onClose(const std::string& address) {
    auto it = connections_.find(address);
    // The count is lowered inside the condition: from 2 to 1 it returns here, from 1 to 0 it goes
    // on to erase. The entry must go at zero, because wake takes its mere presence as being
    // connected.
    if (it == connections_.end() || --it->second > 0) return;
    connections_.erase(it);
    store_.setOnlineHere(address, false);
}

// subscribed gives an optional, and an empty one does not equal false, so an address that never
// chose still gets pushes. The lease is three heartbeats: at 20000 ms, an instance silent for more
// than 60000 ms no longer counts as holding the address. The local tests come first and spare the
// store queries when they decide.
void MessageServer::wake(Out& out, const std::string& address) {
    // Connected here or to another instance sharing the store: no push.
    if (!push_ || connections_.count(address) || store_.subscribed(address) == false ||
        store_.onlineElsewhere(address, 3 * options_.heartbeatMs))
        return;
    for (const auto& token : store_.pushTokens(address)) {
        // notify yields a frame when there is one to send on a channel now. Otherwise a push that
        // is still waiting is passed on without a frame, so that another instance can send it.
        if (auto f = push_->notify(token))
            out.push_back({Delivery::To::Channel, token, *f});
        else if (push_->waiting(token))
            out.push_back({Delivery::To::WaitingPush, token, {}});
    }
}

MessageServer::ParsedText MessageServer::parse(const std::string& text,
                                               const std::string& address) {
    // The signed topics and the chunk type each accepts.
    static const std::pair<const char*, const char*> kSigned[] = {
        {"messaging", "SendMsg"},
        {"confirmMessage", "ReadMsg"},
        {"registerSpam", "RegisterSpam"},
        {"unregisterSpam", "UnregisterSpam"}};
    // Whatever goes wrong below, this result is still returned: a frame that stays null makes
    // onText answer nothing, and an absent envelope makes checked do the verification itself.
    ParsedText out;
    out.address = address;
    try {
        out.frame = parseJson<json>(text);
    } catch (const json::exception&) {
        return out;  // not JSON, or nested past the limit
    }
    const json& f = out.frame;
    if (!f.is_object()) return out;
    const auto type = f.find("type");
    const auto data = f.find("data");
    if (type == f.end() || !type->is_string() || data == f.end()) return out;
    for (const auto& [topic, chunkType] : kSigned) {
        if (*type != topic) continue;
        out.envelope = checkEnvelopeUnclocked(*data, {chunkType}, address);
        // noteOf can turn a good envelope into a refused one, so a missing note here comes with a
        // refusal that messaging will see.
        if (out.envelope->ok() && *type == "messaging") out.note = noteOf(*out.envelope);
    }
    return out;
}

std::vector<Delivery> MessageServer::onText(const std::string& me, const std::string& text) {
    auto parsed = parse(text, me);
    return onText(me, parsed);
}

std::vector<Delivery> MessageServer::onText(const std::string& me, ParsedText& text) {
    Out out;
    const json& f = text.frame;
    // The signed handlers reach the parsed text through this pointer. The guard below clears it on
    // each way out, exceptions included, because the text may be a local of the other overload and
    // die right after.
    current_ = &text;
    struct Done {
        ParsedText*& current;
        ~Done() { current = nullptr; }
    } done{current_};
    // The order matters: f is const, and operator[] on a const json needs the key to exist, so
    // contains has to come first.
    if (!f.is_object() || !f.contains("type") || !f["type"].is_string()) return out;
    const std::string type = f["type"].get<std::string>();
    // A request without "data" hands null to its handler, whose conversion then fails and leads to
    // the normal refusal. It is static so that the reference stays valid.
    static const json kNull;
    const json& data = f.contains("data") ? f["data"] : kNull;

    if (type == "messaging") {
        messaging(out, me, data);
    } else if (type == "confirmMessage") {
        confirmMessage(out, me, data);
    } else if (type == "registerSpam" || type == "unregisterSpam") {
        spam(out, me, type, data);
    } else if (type == "fetchAllMessageCountList") {
        countList(out, me);
    } else if (type == "fetchAllMessageContentList") {
        contentList(out, me, data);
    } else if (type == "getMessageContentByThash") {
        contentByThash(out, me, data);
    } else if (type == "fetchSpamUserList") {
        spamList(out, me);
    } else if (type == "fetchSendFailedMessageMap") {
        failedMap(out, me);
    } else if (type == "confirmSendFailedMessage") {
        confirmFailed(out, me, data);
    } else if (type == "sendTimeOffsetGap") {
        timeOffset(out, data);
    } else if (type == "serverChecking") {
        reply(out, type, options_.underMaintenance, code::OK);
    } else if (type == "checkUpdate") {
        reply(out, type, options_.updateAvailable, code::OK);
    } else if (type == "subscribeNoti") {
        // The comma operator runs reply first and then returns out, which by then holds the
        // answer.
        if (!data.is_boolean()) return reply(out, type, kEmpty, code::SERVICE_UNAVAILABLE), out;
        store_.setSubscribed(me, data.get<bool>());
        reply(out, type, data, code::OK);
    } else if (type == "registerFcmToken" || type == "clearFcmToken") {
        // The type test must come before get, which throws on a value that is not a string.
        if (!data.is_string() || data.get<std::string>().size() > kMaxTokenLength)
            return reply(out, type, kEmpty, code::SERVICE_UNAVAILABLE), out;
        if (type == "registerFcmToken")
            store_.addPushToken(me, data.get<std::string>(), now());
        else
            store_.removePushToken(me, data.get<std::string>());
        reply(out, type, kEmpty, code::OK);
    } else if (type == "alivePing") {
        reply(out, type, kEmpty, code::OK);
    } else if (type == "heartbeatPong") {
        // the answer to our ping: nothing to say
    } else if (log_) {
        log_("unknown topic ignored");
    }
    return out;
}

// --- signed requests

void MessageServer::messaging(Out& out, const std::string& me, const json& data) {
    // this-> is needed because the local variable hides the method of the same name.
    CheckedEnvelope& checked = this->checked(data, "SendMsg", me);
    auto& note = current_->note;
    // The note is missing here when checked had to verify the envelope itself. This has to happen
    // before firstSight, so that a chunk that is no proper note is refused without its thash being
    // recorded.
    if (checked.ok() && !note) note = noteOf(checked);
    if (!checked.ok() || !firstSight(checked)) {
        if (log_)
            log_(std::string("messaging refused: ") +
                 (checked.ok() ? "replayed thash" : refusalText(checked.refusal)));
        return reply(out, "messaging", kEmpty,
                     checked.refusal == Refusal::WrongVersion ? code::VERSION_INVALID
                                                              : code::SEND_MESSAGE_FAIL);
    }
    // A note exists at this point: an accepted envelope got one from parse or from the line above.
    // The expiry in sweep counts from this server time, not from the timestamp the sender signed.
    note->receivedMs = now();
    // Answered before accept, so the caller gets its thash ahead of any push the note causes. A
    // sender the recipient has reported also gets OK here, followed by the push about failed
    // messages.
    reply(out, "messaging", checked.envelope.thash, code::OK);
    accept(out, *note);
}

void MessageServer::accept(Out& out, const StoredMessage& m) {
    // The arguments are reporter, then target: the recipient is the one who reported.
    if (store_.isSpam(m.recipient, m.sender)) {  // the recipient reported this sender
        store_.addFailed(m.sender, {m.recipient, m.data.thash, m.envelope});
        push(out, m.sender, "syncSendFailedMessageList");
        return;
    }
    // A note to the service account is answered without being stored, so nothing is left for it to
    // confirm or for sweep to expire.
    if (service_ && m.recipient == service_->address) return serviceAnswers(out, m);
    // False means that the thash is stored already; the recipient is then not notified a second
    // time.
    if (!store_.addMessage(m)) return;
    push(out, m.recipient, "syncMessageList");
    wake(out, m.recipient);
}

// The built-in contact reads every note at once and answers it.
void MessageServer::serviceAnswers(Out& out, const StoredMessage& received) {
    const std::string text =
        "Your note reached the Quorvel reference server and was burnt unread. "
        "Notes between friends travel the same road.";
    // The answer is made for the box key that came with the received note, so no key lookup is
    // needed.
    auto note = service_->makeNote(text, received.sender, received.data.box_public_key, now());
    StoredMessage answer;
    answer.sender = service_->address;
    answer.recipient = received.sender;
    answer.envelope = json(note).dump();
    // The transaction is JSON held as text inside the envelope. Reading the fields back from it
    // keeps the stored columns equal to what was signed.
    const auto chunk = json::parse(note.transaction).get<SendTransactionChunk>();
    answer.data = {chunk.nonce, chunk.box_public_key, chunk.transactional_data, note.thash,
                   chunk.timestamp};
    answer.receivedMs = now();
    if (!store_.addMessage(answer)) return;
    push(out, answer.recipient, "syncMessageList");
    wake(out, answer.recipient);
}

void MessageServer::confirmMessage(Out& out, const std::string& me, const json& data) {
    auto& checked = this->checked(data, "ReadMsg", me);
    ReadTransactionChunk chunk;
    if (checked.ok()) {
        try {
            chunk = checked.chunk.get<ReadTransactionChunk>();
        } catch (const json::exception&) {
            checked.refusal = Refusal::Malformed;
        }
    }
    // The ok test keeps a chunk that was never filled from being judged.
    if (checked.ok() && (!isAddress(chunk.target_address) || !isLowerHex(chunk.msg_hash, 64)))
        checked.refusal = Refusal::Malformed;
    // Only a message addressed to the signer can be deleted by it.
    if (!checked.ok() || !firstSight(checked) ||
        !store_.deleteMessage(me, chunk.target_address, chunk.msg_hash)) {
        if (log_) log_(std::string("confirmMessage refused: ") + refusalText(checked.refusal));
        return reply(out, "confirmMessage", kEmpty,
                     checked.refusal == Refusal::WrongVersion ? code::VERSION_INVALID
                                                              : code::CONFIRM_MESSAGE_FAIL);
    }
    // The answer names the deleted note, not the thash of the confirming envelope.
    reply(out, "confirmMessage", chunk.msg_hash, code::OK);
    push(out, me, "syncMessageList");
}

void MessageServer::spam(Out& out, const std::string& me, const std::string& topic,
                         const json& data) {
    const bool reg = topic == "registerSpam";
    auto& checked = this->checked(data, reg ? "RegisterSpam" : "UnregisterSpam", me);
    SpamTransactionChunk chunk;
    if (checked.ok()) {
        try {
            chunk = checked.chunk.get<SpamTransactionChunk>();
        } catch (const json::exception&) {
            checked.refusal = Refusal::Malformed;
        }
    }
    // An address cannot report itself, nor withdraw such a report.
    if (checked.ok() && (!isAddress(chunk.target_address) || chunk.target_address == me))
        checked.refusal = Refusal::Malformed;
    if (!checked.ok() || !firstSight(checked)) {
        if (log_) log_(topic + " refused: " + refusalText(checked.refusal));
        return reply(out, topic, kEmpty, code::REGISTER_SPAM_FAIL);
    }
    const std::string& target = chunk.target_address;
    if (reg) {
        // The report is stored before the waiting notes are listed. A note that another instance
        // begins to accept after this is turned away by isSpam; listing first would let it slip in
        // between.
        store_.addSpam(me, target);
        // What the reported sender still has waiting here will not be read.
        const auto waiting = store_.waiting(target, me);
        for (const auto& m : waiting) store_.moveToFailed(m);
        // Without moved notes neither side's message lists have changed, so both pushes are left
        // out.
        if (!waiting.empty()) {
            push(out, target, "syncSendFailedMessageList");
            push(out, me, "syncMessageList");
        }
    } else {
        store_.removeSpam(me, target);
    }
    reply(out, topic, target, code::OK);
    push(out, me, "syncSpamUserList");
}

// --- unsigned requests: they read or change only the connection's own data

void MessageServer::countList(Out& out, const std::string& me) {
    auto counts = store_.countsFor(me);
    json::object_t map;
    map.reserve(counts.size());
    ReplyBudget room(options_.maxReplyBytes, "fetchAllMessageCountList");
    // The fixed part is 32: three characters around the sender, 18 for the brace, "last_timestamp"
    // and colon, 9 for comma, "count" and colon, one closing brace and one separator. The size has
    // to be taken before the sender is moved.
    for (auto& [sender, count] : counts) {
        // "sender":{"last_timestamp":T,"count":N}, with the separator; an
        // address needs no escaping.
        const std::size_t bytes = sender.size() + 32 + std::to_string(count.last_timestamp).size() +
                                  std::to_string(count.count).size();
        // The store lists the sender with the latest message first, so a full reply leaves out
        // those whose last message is oldest.
        if (!room.take(bytes)) break;
        // The store groups by sender, so each key is new: append without the
        // ordered map's linear search for an existing key.
        map.json::object_t::Container::emplace_back(std::move(sender), json(count));
    }
    reply(out, "fetchAllMessageCountList", json(std::move(map)), code::OK);
}

void MessageServer::contentList(Out& out, const std::string& me, const json& data) {
    MessageInfoAddress request;
    try {
        request = data.get<MessageInfoAddress>();
    } catch (const json::exception&) {
        // This topic's data is a list, so a refusal carries an empty array where the others send
        // an empty object.
        return reply(out, "fetchAllMessageContentList", json::array(), code::SERVICE_UNAVAILABLE);
    }
    json list = json::array();
    ReplyBudget room(options_.maxReplyBytes, "fetchAllMessageContentList");
    for (const auto& m : store_.messagesFrom(me, request.from)) {
        json entry = m;
        // The extra byte is the comma between entries. Notes come oldest first, and confirmed ones
        // are deleted, so after reading and confirming these the client reaches the rest by asking
        // again.
        if (!room.take(entry.dump().size() + 1)) break;
        list.push_back(std::move(entry));
    }
    if (room.truncated() && log_) log_("message list cut to the oldest that fit one frame");
    reply(out, "fetchAllMessageContentList", list, code::OK);
}

void MessageServer::contentByThash(Out& out, const std::string& me, const json& data) {
    MessageContentRequest request;
    try {
        request = data.get<MessageContentRequest>();
    } catch (const json::exception&) {
        return reply(out, "getMessageContentByThash", kEmpty, code::SERVICE_UNAVAILABLE);
    }
    // The lookup includes me as the recipient, so a thash alone does not open someone else's note.
    // An unknown one is answered with {} and OK, not with an error.
    const auto m = store_.messageByThash(me, request.sourceAddress, request.thash);
    reply(out, "getMessageContentByThash", m ? json(*m) : kEmpty, code::OK);
}

void MessageServer::spamList(Out& out, const std::string& me) {
    const auto list = store_.spamList(me);
    // No reports gives the object {}, otherwise data is one string such as "a,b", so a client has
    // to tell the two types apart.
    if (list.empty()) return reply(out, "fetchSpamUserList", kEmpty, code::OK);
    std::string joined;
    ReplyBudget room(options_.maxReplyBytes, "fetchSpamUserList");
    for (const auto& a : list) {
        if (!room.take(a.size() + 1)) break;
        joined += (joined.empty() ? "" : ",") + a;
    }
    reply(out, "fetchSpamUserList", joined, code::OK);
}

void MessageServer::failedMap(Out& out, const std::string& me) {
    using Entries = json::object_t::Container;
    json::object_t map;
    // Each recipient's place in map: the ordered map finds a key by a linear
    // search, and the store lists entries oldest first, not by recipient.
    std::unordered_map<std::string, std::size_t> placeOf;
    ReplyBudget room(options_.maxReplyBytes, "fetchSendFailedMessageMap");
    for (auto& e : store_.failedOf(me)) {
        json envelope;
        try {
            // The envelope is parsed so that it nests as JSON in the answer instead of as an
            // escaped string. An entry that cannot be parsed is skipped and the others still go
            // out.
            envelope = parseJson<json>(e.envelope);
        } catch (const json::exception&) {
            continue;
        }
        const auto found = placeOf.find(e.recipient);
        const bool fresh = found == placeOf.end();
        // "thash":envelope, and "recipient":{} the first time
        const size_t bytes =
            envelope.dump().size() + e.thash.size() + 4 + (fresh ? e.recipient.size() + 6 : 0);
        // The 4 counts two quotes, a colon and a comma around the thash; the 6 adds a pair of
        // braces for a new recipient.
        if (!room.take(bytes)) break;
        // An index is kept because appending can reallocate the map's storage and would invalidate
        // a pointer or iterator.
        const std::size_t at = fresh ? map.size() : found->second;
        if (fresh) {
            // The recipient is copied here first, since the next line moves it away.
            placeOf.emplace(e.recipient, at);
            map.Entries::emplace_back(std::move(e.recipient), json::object());
        }
        // A thash is unique per sender in the store, so each key is new.
        auto& entries = (map.begin() + at)->second.get_ref<json::object_t&>();
        entries.Entries::emplace_back(std::move(e.thash), std::move(envelope));
    }
    if (room.truncated() && log_) log_("send-failed map cut to the oldest that fit one frame");
    reply(out, "fetchSendFailedMessageMap", json(std::move(map)), code::OK);
}

void MessageServer::confirmFailed(Out& out, const std::string& me, const json& data) {
    std::string target, oldThash;
    try {
        target = wire::readText(data, "targetAddress");
        oldThash = wire::readText(data, "oldThash");
    } catch (const json::exception&) {
        return reply(out, "confirmSendFailedMessage", kEmpty, code::SERVICE_UNAVAILABLE);
    }
    // The entry must match the caller as sender, the recipient and the thash together. If none
    // does, for instance on a repeated confirmation, the answer is SEND_MESSAGE_FAIL.
    const bool removed = store_.deleteFailed(me, target, oldThash);
    reply(out, "confirmSendFailedMessage", kEmpty, removed ? code::OK : code::SEND_MESSAGE_FAIL);
}

void MessageServer::timeOffset(Out& out, const json& data) {
    int64_t sent = 0;
    try {
        sent = wire::readInt64(data, "sendTimestamp");
    } catch (const json::exception&) {
        return reply(out, "sendTimeOffsetGap", kEmpty, code::SERVICE_UNAVAILABLE);
    }
    // Positive when the server clock is ahead: sent 1000 and now 1500 give 500, travel time
    // included.
    reply(out, "sendTimeOffsetGap", saturatingDifference(now(), sent), code::OK);
}

// --- periodic work

std::vector<Delivery> MessageServer::sweep() {
    Out out;
    const int64_t t = now();
    // Renews this instance's lease, which wake on other instances tests against three heartbeats;
    // a slower sweep would make accounts connected here look offline there.
    store_.stillHere();
    // Two windows, because a timestamp may lie one window ahead when first seen. With a window of
    // 60000, an envelope stamped 60000 and taken at time 0 stays acceptable until about 120000,
    // and its thash must be remembered that long.
    store_.forgetSeenBefore(t - 2 * options_.timestampWindowMs);
    // One reading of the clock serves the whole sweep, so both cutoffs refer to the same moment.
    for (const auto& m : store_.receivedBefore(t - options_.unreadFailAfterMs)) {
        store_.moveToFailed(m);
        push(out, m.sender, "syncSendFailedMessageList");
        push(out, m.recipient, "syncMessageList");
    }
    return out;
}

bool MessageServer::clearFcmToken(const std::string& address, const std::string& token) {
    // An empty token is turned down without asking the store.
    if (token.empty()) return false;
    return store_.removePushToken(address, token);
}

}  // namespace qv::devserver
