#pragma once
// Signed message transactions, built without a socket: everything comes in as
// arguments (text, keys, time, offset, nonce) and the envelope comes out.
// Crypto failures (a missing or malformed key) throw the CryptoError types.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "identity/crypto/SignedText.h"
#include "server_link/records/QuorvelTransaction.h"

namespace qv {

// The signer is the account key: seed hex (MyPrivateKeyMemory) and "MyPublicKey".

// thash = SHA-256 text of the compact chunk text, signature over those 64
// characters, both in the envelope beside the chunk text itself.
QuorvelTransaction signChunk(const SendTransactionChunk& chunk, const SignerKeys& keys);
QuorvelTransaction signChunk(const ReadTransactionChunk& chunk, const SignerKeys& keys);
QuorvelTransaction signChunk(const SpamTransactionChunk& chunk, const SignerKeys& keys);

struct SendMessageInput {
    std::string text;  // as typed; percent-encoded before it is sealed
    std::string myAddress;
    std::string friendAddress;
    std::string friendBoxPublicKey;  // hex, 32 bytes
    std::string myBoxPublicKey;      // hex
    int64_t nowUnixMs = 0;
    int64_t offsetMs = 0;        // Functions::getTransactionTimestampOffset
    std::vector<uint8_t> nonce;  // 24 fresh random bytes
};
// The "SendMsg" envelope: the encoded text sealed with crypto_box_easy for the
// friend's box key under the own seed.
QuorvelTransaction buildSendMessage(const SendMessageInput& in, const SignerKeys& keys);

// The "ReadMsg" envelope confirming the message msgHash from targetAddress.
QuorvelTransaction buildReadConfirmation(const std::string& from, const std::string& targetAddress,
                                         const std::string& msgHash, int64_t nowUnixMs,
                                         int64_t offsetMs, const SignerKeys& keys);

// "RegisterSpam" or "UnregisterSpam" about targetAddress.
QuorvelTransaction buildSpamTransaction(const std::string& type, const std::string& from,
                                        const std::string& targetAddress, int64_t nowUnixMs,
                                        int64_t offsetMs, const SignerKeys& keys);

// A failed message signed anew: only the timestamp changes; recipient,
// ciphertext, nonce and box key stay. Throws nlohmann's error when the stored
// transaction text is not a message chunk.
QuorvelTransaction resignSendTransaction(const QuorvelTransaction& failed, int64_t nowUnixMs,
                                         int64_t offsetMs, const SignerKeys& keys);

// The address to un-report from what the user typed or pasted: the text when
// it is exactly an address long (48), otherwise the part before the first "+".
std::string unregisterSpamTarget(std::string_view typed);

}  // namespace qv
