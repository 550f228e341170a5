/*
 * Builds chunks in the app's own record types and signs them as an account. A chunk from message,
 * read or spam goes to sign, which hashes its text and signs that hash with the account's seed;
 * frameText can wrap a record as a typed frame. A chunk must be complete before it is signed,
 * since a later change would no longer match the hash.
 */
#pragma once
// Accounts with real keys, and envelopes signed the way the app signs them.
#include <string>

#include <nlohmann/json.hpp>

#include "identity/crypto/Libsodium.h"
#include "server_link/records/QuorvelTransaction.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestAccount.h"

namespace qv::testing {

struct Account : test::TestAccount {
    static Account make() { return {TestAccount::fresh()}; }

    template <class Chunk>
    QuorvelTransaction sign(const Chunk& chunk) const {
        const auto thash = Libsodium::SHA256Hash(chunkText(chunk));
        return QuorvelTransaction(chunk, thash, publicKey,
                                  Libsodium::make_signature(thash, seed, publicKey));
    }

    SendTransactionChunk message(const Account& to, const std::string& text, int64_t nowMs) const {
        const auto nonce = Libsodium::make_Nonce();
        SendTransactionChunk c;
        c.version = "0.0.9";
        c.from = address;
        c.to = to.address;
        // Opening the box takes the same nonce, so it travels in the chunk as hex beside the boxed
        // text.
        c.transactional_data = Libsodium::ByteToHex(Libsodium::make_Box(
            text, nonce, Libsodium::HexToBinary(seed), Libsodium::HexToBinary(to.boxPublicKey)));
        c.nonce = Libsodium::ByteToHex(nonce);
        // Callers give milliseconds and chunks carry microseconds: 5 becomes 5000.
        c.timestamp = nowMs * 1000;
        c.box_public_key = boxPublicKey;
        return c;
    }
    ReadTransactionChunk read(const std::string& sender, const std::string& thash,
                              int64_t nowMs) const {
        ReadTransactionChunk c;
        c.version = "0.0.9";
        c.from = address;
        c.target_address = sender;
        c.msg_hash = thash;
        c.timestamp = nowMs * 1000;
        return c;
    }
    SpamTransactionChunk spam(bool report, const std::string& target, int64_t nowMs) const {
        SpamTransactionChunk c;
        c.type = report ? "RegisterSpam" : "UnregisterSpam";
        c.version = "0.0.9";
        c.from = address;
        c.target_address = target;
        c.timestamp = nowMs * 1000;
        return c;
    }
};

// ordered_json keeps insertion order, so type comes before data in the text.
inline std::string frameText(const std::string& type, const nlohmann::ordered_json& data) {
    nlohmann::ordered_json f;
    f["type"] = type;
    f["data"] = data;
    return f.dump();
}

using TempDir = qv::test::TempDir;

}  // namespace qv::testing
