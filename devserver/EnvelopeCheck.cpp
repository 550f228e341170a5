/*
 * Checks a signed transaction envelope and reports the first rule it breaks as a refusal. The
 * checks run from the outside in: field shapes, hash, signature, then the JSON inside the signed
 * text, whose type, version and sender are compared last. Age is judged separately, since the main
 * check takes no clock: a caller that cares about staleness passes the result on to the window
 * check, which reads the timestamp already validated here.
 */
#include "devserver/EnvelopeCheck.h"

#include <cstdlib>

#include "devserver/WireChecks.h"
#include "identity/crypto/Libsodium.h"
#include "platform/json/BoundedJson.h"

namespace qv::devserver {

const char* refusalText(Refusal r) {
    switch (r) {
        case Refusal::None:
            return "ok";
        case Refusal::Malformed:
            return "malformed envelope";
        case Refusal::HashMismatch:
            return "thash does not match the transaction";
        case Refusal::BadSignature:
            return "signature does not verify";
        case Refusal::SignerMismatch:
            return "from is not the signer's address";
        case Refusal::NotThisConnection:
            return "from is not this connection's address";
        case Refusal::WrongType:
            return "unexpected transaction type";
        case Refusal::WrongVersion:
            return "unsupported protocol version";
        case Refusal::Stale:
            return "timestamp outside the accepted window";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

namespace {

// An exception during verification counts as a failed signature, so callers see one refusal.
bool signatureVerifies(const QuorvelTransaction& env) {
    try {
        return Libsodium::validate_signature(env.signature, env.thash, env.public_key);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// An earlier refusal is kept, and the chunk is read only once its timestamp is known to be an
// integer.
void checkWindow(CheckedEnvelope& checked, int64_t nowMs, int64_t windowMs) {
    if (!checked.ok()) return;
    // The chunk carries microseconds: 1700000000000000 becomes 1700000000000 ms.
    const int64_t tsMs = checked.chunk["timestamp"].get<int64_t>() / 1000;
    // Skew counts in both directions and the limit is inclusive: with a window of 600000, a
    // difference of 600000 passes and 600001 is stale.
    if (std::llabs(tsMs - nowMs) > windowMs) checked.refusal = Refusal::Stale;
}

CheckedEnvelope checkEnvelopeUnclocked(const nlohmann::ordered_json& data,
                                       std::initializer_list<const char*> expectedTypes,
                                       const std::string& connectionAddress) {
    CheckedEnvelope out;
    auto refuse = [&out](Refusal r) {
        // Returns a copy of the result, including whatever was parsed before the refusal.
        out.refusal = r;
        return out;
    };
    try {
        out.envelope = data.get<QuorvelTransaction>();
    } catch (const nlohmann::json::exception&) {
        return refuse(Refusal::Malformed);
    }
    const auto& env = out.envelope;
    if (!isLowerHex(env.thash, 64) || !isLowerHex(env.public_key, 64) ||
        !isLowerHex(env.signature, 128))
        return refuse(Refusal::Malformed);
    // The hash and the signature cover exactly the text that arrived.
    if (Libsodium::SHA256Hash(env.transaction) != env.thash) return refuse(Refusal::HashMismatch);
    if (!signatureVerifies(env)) return refuse(Refusal::BadSignature);

    try {
        out.chunk = parseJson(env.transaction);
    } catch (const nlohmann::json::exception&) {
        return refuse(Refusal::Malformed);
    }
    const auto& chunk = out.chunk;
    if (!chunk.is_object() || !chunk.contains("type") || !chunk["type"].is_string() ||
        !chunk.contains("version") || !chunk["version"].is_string() || !chunk.contains("from") ||
        !chunk["from"].is_string() || !chunk.contains("timestamp") ||
        !chunk["timestamp"].is_number_integer())
        return refuse(Refusal::Malformed);

    const auto type = chunk["type"].get<std::string>();
    bool typeOk = false;
    // An empty list matches nothing, so it refuses every type.
    for (const char* t : expectedTypes) typeOk = typeOk || type == t;
    if (!typeOk) return refuse(Refusal::WrongType);
    if (chunk["version"].get<std::string>() != kProtocolVersion)
        return refuse(Refusal::WrongVersion);

    const auto from = chunk["from"].get<std::string>();
    if (from != Libsodium::make_address(env.public_key)) return refuse(Refusal::SignerMismatch);
    // An envelope properly signed by another account passes the previous test and stops here.
    if (from != connectionAddress) return refuse(Refusal::NotThisConnection);
    return out;
}

}  // namespace qv::devserver
