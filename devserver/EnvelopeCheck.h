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

struct CheckContext {
    std::string connectionAddress;
    int64_t nowMs = 0;
    int64_t windowMs = 0;
    // The hash and signature were verified already (signatureHolds, off the
    // server's lock): they are not verified again.
    bool signatureChecked = false;
};

// Whether the envelope's "thash" is the SHA-256 of its "transaction" and its
// signature verifies with its "public_key". Pure and thread-safe.
bool signatureHolds(const QuorvelTransaction& envelope);

struct CheckedEnvelope {
    Refusal refusal = Refusal::None;
    QuorvelTransaction envelope;
    nlohmann::ordered_json chunk;  // the parsed "transaction"
    bool ok() const { return refusal == Refusal::None; }
};

// expectedTypes: the chunk "type" values this topic accepts ("SendMsg", ...).
CheckedEnvelope checkEnvelope(const nlohmann::ordered_json& data,
                              std::initializer_list<const char*> expectedTypes,
                              const CheckContext& context);

}  // namespace qv::devserver
