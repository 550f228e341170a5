#pragma once
// One builder for the accounts of tests: a fresh key pair and everything the
// app and the servers derive from it.
#include <string>

#include "identity/crypto/Libsodium.h"

namespace qv::test {

struct TestAccount {
    std::string seed;          // the private key, hex
    std::string publicKey;     // hex
    std::string address;       // "0x1k…"
    std::string boxPublicKey;  // the key friends encrypt notes to

    static TestAccount fresh() {
        const KeyPair pair = Libsodium::make_key_pair();
        TestAccount a;
        a.seed = Libsodium::ByteToHex(pair.privateKey);
        a.publicKey = Libsodium::ByteToHex(pair.publicKey);
        a.address = Libsodium::make_address(a.publicKey);
        a.boxPublicKey = Libsodium::MakePublicKeyBox(pair.privateKey);
        return a;
    }
    // The friend code others add this account with.
    std::string code() const { return address + "+" + boxPublicKey; }
};

}  // namespace qv::test
