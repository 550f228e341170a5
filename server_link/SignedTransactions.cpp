/*
 * Turns a message, a read confirmation or a spam report into a signed envelope, and signs a stored
 * message again. Each builder fills its chunk completely and then hands it to one shared signing
 * step, so a field set after that step would not be covered by the hash and signature. No state is
 * kept between calls, and time, offset and nonce come from the caller.
 */
#include "server_link/SignedTransactions.h"

#include "identity/crypto/Libsodium.h"
#include "identity/crypto/Wipe.h"
#include "platform/json/BoundedJson.h"
#include "platform/text/PercentCodec.h"
#include "server_link/Functions.h"

namespace qv {
namespace {

template <class Chunk>
QuorvelTransaction sign(const Chunk& chunk, const SignerKeys& keys) {
    TextSignature s = signText(chunkText(chunk), keys);
    return QuorvelTransaction(chunk, std::move(s.hash), std::move(s.publicKey),
                              std::move(s.signature));
}

}  // namespace

QuorvelTransaction signChunk(const SendTransactionChunk& chunk, const SignerKeys& keys) {
    return sign(chunk, keys);
}
QuorvelTransaction signChunk(const ReadTransactionChunk& chunk, const SignerKeys& keys) {
    return sign(chunk, keys);
}
QuorvelTransaction signChunk(const SpamTransactionChunk& chunk, const SignerKeys& keys) {
    return sign(chunk, keys);
}

QuorvelTransaction buildSendMessage(const SendMessageInput& in, const SignerKeys& keys) {
    std::string encoded = percentEncode(in.text, PercentTable::MessageText);
    // Declared empty before the guard, so the guard already covers it when the key bytes arrive.
    // If decoding the friend's key or sealing throws, both buffers are still wiped, and the guard
    // is destroyed before them.
    Libsodium::Bytes seed;
    WipeOnExit forget{encoded, seed};  // plain text and seed, however this ends
    seed = Libsodium::HexToBinary(keys.privateKey);
    const Libsodium::Bytes box =
        Libsodium::make_Box(encoded, in.nonce, seed, Libsodium::HexToBinary(in.friendBoxPublicKey));

    SendTransactionChunk chunk;
    chunk.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    chunk.from = in.myAddress;
    chunk.to = in.friendAddress;
    chunk.transactional_data = Libsodium::ByteToHex(box);
    // Must be the nonce the box was sealed with, since the friend needs the same one to open it.
    chunk.nonce = Libsodium::ByteToHex(in.nonce);
    chunk.timestamp = Functions::chunkTimestamp(in.nowUnixMs, in.offsetMs);
    chunk.box_public_key = in.myBoxPublicKey;
    return sign(chunk, keys);
}

QuorvelTransaction buildReadConfirmation(const std::string& from, const std::string& targetAddress,
                                         const std::string& msgHash, int64_t nowUnixMs,
                                         int64_t offsetMs, const SignerKeys& keys) {
    ReadTransactionChunk chunk;
    chunk.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    chunk.from = from;
    chunk.target_address = targetAddress;
    chunk.msg_hash = msgHash;
    chunk.timestamp = Functions::chunkTimestamp(nowUnixMs, offsetMs);
    return sign(chunk, keys);
}

QuorvelTransaction buildSpamTransaction(const std::string& type, const std::string& from,
                                        const std::string& targetAddress, int64_t nowUnixMs,
                                        int64_t offsetMs, const SignerKeys& keys) {
    SpamTransactionChunk chunk;
    // Part of the signed text, so a report cannot be turned into its opposite without a new
    // signature.
    chunk.type = type;
    chunk.version = BLOCK_CHAIN_PROTOCOL_VERSION;
    chunk.from = from;
    chunk.target_address = targetAddress;
    chunk.timestamp = Functions::chunkTimestamp(nowUnixMs, offsetMs);
    return sign(chunk, keys);
}

QuorvelTransaction resignSendTransaction(const QuorvelTransaction& failed, int64_t nowUnixMs,
                                         int64_t offsetMs, const SignerKeys& keys) {
    // Version and sender also stay as stored, so keys must belong to that sender.
    auto chunk = parseJson(failed.transaction).get<SendTransactionChunk>();
    chunk.timestamp = Functions::chunkTimestamp(nowUnixMs, offsetMs);
    return sign(chunk, keys);
}

std::string unregisterSpamTarget(std::string_view typed) {
    // Tested first, so a text of 48 characters is kept whole even with a "+" in it. Otherwise
    // "abc+def" gives "abc", "+abc" gives an empty string, and a text without "+" comes back whole
    // because find returns npos.
    if (typed.size() == 48) return std::string(typed);
    return std::string(typed.substr(0, typed.find('+')));
}

}  // namespace qv
