#pragma once
// A made-up identity for these tests, and the deployment settings that name
// it as the built-in contact.
#include <string>

#include "identity/crypto/Libsodium.h"
#include "platform/config/AppConfig.h"

namespace qv::test {

struct Contact {
    std::string seed, address, box;
    static Contact make() {
        KeyPair kp = Libsodium::make_key_pair();
        Contact c;
        c.seed = Libsodium::ByteToHex(kp.privateKey);
        c.address = Libsodium::make_address(Libsodium::ByteToHex(kp.publicKey));
        c.box = Libsodium::MakePublicKeyBox(kp.privateKey);
        return c;
    }
};

inline const Contact& builtin() {
    static const Contact c = Contact::make();
    return c;
}

inline AppConfig builtinContactConfig() {
    AppConfig c;
    c.builtinContactAddress = builtin().address;
    c.builtinContactBoxPublicKey = builtin().box;
    return c;
}

}  // namespace qv::test
