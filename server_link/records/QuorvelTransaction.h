/*
 * Wraps a signed chunk for sending. A constructor turns the chunk into text once, and from then on
 * that text is kept and moved as a string, so the bytes covered by the hash are not rebuilt from
 * fields. The hash, key and signature are stored as the caller gives them, so they must belong to
 * the same chunk text.
 */
#pragma once
// The signed envelope of every message transaction. "transaction" is the exact
// compact text that was hashed and signed, carried as a JSON string.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "server_link/records/JsonFields.h"
#include "server_link/records/ReadTransactionChunk.h"
#include "server_link/records/SendTransactionChunk.h"
#include "server_link/records/SpamTransactionChunk.h"

namespace qv {

// The compact text of a chunk, in member order: the bytes that are hashed.
template <class Chunk>
std::string chunkText(const Chunk& chunk) {
    // ordered_json keeps insertion order, so the chunk's to_json fixes the byte order; plain
    // nlohmann::json would sort the keys and change the hash. dump() without an indent adds no
    // spaces or line breaks, and it throws on text that is not valid UTF-8.
    return nlohmann::ordered_json(chunk).dump();
}

struct QuorvelTransaction {
    std::string transaction;
    std::string thash;
    std::string public_key;
    std::string signature;

    QuorvelTransaction() = default;
    QuorvelTransaction(const SendTransactionChunk& chunk, std::string thash_, std::string publicKey,
                       std::string signature_)
        : transaction(chunkText(chunk)),
          thash(std::move(thash_)),
          public_key(std::move(publicKey)),
          signature(std::move(signature_)) {}
    QuorvelTransaction(const ReadTransactionChunk& chunk, std::string thash_, std::string publicKey,
                       std::string signature_)
        : transaction(chunkText(chunk)),
          thash(std::move(thash_)),
          public_key(std::move(publicKey)),
          signature(std::move(signature_)) {}
    QuorvelTransaction(const SpamTransactionChunk& chunk, std::string thash_, std::string publicKey,
                       std::string signature_)
        : transaction(chunkText(chunk)),
          thash(std::move(thash_)),
          public_key(std::move(publicKey)),
          signature(std::move(signature_)) {}
};

inline void to_json(nlohmann::ordered_json& j, const QuorvelTransaction& t) {
    j = nlohmann::ordered_json::object();
    // Stored as a string, not as a nested object: {"type":"ReadMsg"} goes out with its quotes
    // escaped, and parsing restores the same bytes.
    j["transaction"] = t.transaction;
    j["thash"] = t.thash;
    j["public_key"] = t.public_key;
    j["signature"] = t.signature;
}

inline void from_json(const nlohmann::ordered_json& j, QuorvelTransaction& t) {
    t.transaction = wire::readText(j, "transaction");
    t.thash = wire::readText(j, "thash");
    t.public_key = wire::readText(j, "public_key");
    t.signature = wire::readText(j, "signature");
}

}  // namespace qv
