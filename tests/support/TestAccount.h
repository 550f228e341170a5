#pragma once
// One builder for the accounts of tests: a key pair and everything the app
// and the servers derive from it.
#include <cstdint>
#include <string>
#include <vector>

#include "identity/crypto/Libsodium.h"

namespace qv::test {

struct TestAccount {
    std::string seed;          // the private key, hex
    std::string publicKey;     // hex
    std::string address;       // "0x1k…"
    std::string boxPublicKey;  // the key friends encrypt notes to

    // A fresh random account, or only its seed (hex) for tests that store keys.
    static TestAccount fresh() { return fromSeed(Libsodium::make_key_pair().privateKey); }
    static std::string newSeed() {
        return Libsodium::ByteToHex(Libsodium::make_key_pair().privateKey);
    }
    // The account of a given seed, for tests that compare exact texts.
    static TestAccount fromSeed(const std::vector<uint8_t>& seed) {
        TestAccount a;
        a.seed = Libsodium::ByteToHex(seed);
        a.publicKey = Libsodium::make_key_pair(seed);
        a.address = Libsodium::make_address(a.publicKey);
        a.boxPublicKey = Libsodium::MakePublicKeyBox(seed);
        return a;
    }
    static TestAccount fromSeedHex(const std::string& seedHex) {
        return fromSeed(Libsodium::HexToBinary(seedHex));
    }
    // The friend code others add this account with.
    std::string code() const { return address + "+" + boxPublicKey; }
};

}  // namespace qv::test
