#pragma once
// A made-up identity for tests, and the deployment settings that name it as
// the built-in contact.
#include "platform/config/AppConfig.h"
#include "tests/support/TestAccount.h"

namespace qv::test {

inline const TestAccount& builtinContact() {
    static const TestAccount c = TestAccount::fresh();
    return c;
}

inline AppConfig builtinContactConfig() {
    AppConfig c;
    c.builtinContactAddress = builtinContact().address;
    c.builtinContactBoxPublicKey = builtinContact().boxPublicKey;
    return c;
}

}  // namespace qv::test
