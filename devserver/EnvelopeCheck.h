#pragma once
// Verification of a signed envelope before the server acts on it. Pure: the
// replay guard, which needs the store, is the caller's last step.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server_link/records/QuorvelTransaction.h"

namespace qv::devserver {

inline constexpr const char* kProtocolVersion = "0.0.9";

enum class Refusal {
    None,
    Malformed,          // not an envelope, or a chunk that is not the expected record
    HashMismatch,       // "thash" is not the SHA-256 text of "transaction"
    BadSignature,       // the signature does not verify with "public_key"
    SignerMismatch,     // "from" is not the address of "public_key"
    NotThisConnection,  // "from" is not the address this connection speaks for
    WrongType,
    WrongVersion,
    Stale,  // timestamp outside the window around the server clock
};

const char* refusalText(Refusal r);

struct CheckedEnvelope {
    Refusal refusal = Refusal::None;
    QuorvelTransaction envelope;
    nlohmann::ordered_json chunk;  // the parsed "transaction"
    bool ok() const { return refusal == Refusal::None; }
};

// In two steps: every check but the clock's, pure and thread-safe (the
// costly part: hash, signature, parsing), then the chunk's timestamp against
// the window around the server clock. expectedTypes: the chunk "type" values
// the topic accepts ("SendMsg", ...).
CheckedEnvelope checkEnvelopeUnclocked(const nlohmann::ordered_json& data,
                                       std::initializer_list<const char*> expectedTypes,
                                       const std::string& connectionAddress);
void checkWindow(CheckedEnvelope& checked, int64_t nowMs, int64_t windowMs);

}  // namespace qv::devserver
