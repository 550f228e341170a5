#pragma once
// The server's own account: the built-in contact of the app. Its seed lives in
// a file (0600) made with randombytes at first start; the public part is
// written to <dataDir>/service-account.json for the run script.
#include <cstdint>
#include <string>

#include "server_link/records/QuorvelTransaction.h"

namespace qv::devserver {

struct ServiceAccount {
    std::string seedHex;  // never logged
    std::string publicKey;
    std::string address;
    std::string boxPublicKey;

    // Reads the seed file, or makes it; throws std::runtime_error on I/O failure.
    static ServiceAccount loadOrCreate(const std::string& seedFile);
    // {"address":…,"boxPublicKey":…} to that path, owner-only.
    void writePublicFile(const std::string& path) const;

    // A note from this account to `to`, boxed for `toBoxPublicKey`: a signed
    // "SendMsg" envelope exactly as the app would send it.
    QuorvelTransaction makeNote(const std::string& text, const std::string& to,
                                const std::string& toBoxPublicKey, int64_t nowMs) const;
};

}  // namespace qv::devserver
