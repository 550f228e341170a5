// The note the server benchmarks send: 200 bytes, signed at the moment it is
// made and framed as the app frames it, built as the tests build theirs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/devserver/TestAccounts.h"

namespace qv::bench {

inline int64_t unixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline std::string signedNote(const testing::Account& from, const testing::Account& to) {
    return testing::frameText(
        "messaging",
        nlohmann::ordered_json(from.sign(from.message(to, std::string(200, 'n'), unixMs()))));
}

}  // namespace qv::bench
