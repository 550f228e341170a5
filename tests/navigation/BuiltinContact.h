#pragma once
// A made-up identity for these tests, and the deployment settings that name
// it as the built-in contact.
#include <string>

#include "identity/crypto/Libsodium.h"
#include "platform/config/AppConfig.h"
#include "tests/support/TestAccount.h"

namespace qv::test {

struct Contact : TestAccount {
    static Contact make() { return {TestAccount::fresh()}; }
};

inline const Contact& builtin() {
    static const Contact c = Contact::make();
    return c;
}

inline AppConfig builtinContactConfig() {
    AppConfig c;
    c.builtinContactAddress = builtin().address;
    c.builtinContactBoxPublicKey = builtin().boxPublicKey;
    return c;
}

}  // namespace qv::test
