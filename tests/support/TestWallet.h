#pragma once
// The signing keys of a test account as the wallet requests take them.
#include "tests/support/TestAccount.h"
#include "wallet/WalletRequests.h"

namespace qv::test {

inline WalletKeys walletKeys(const TestAccount& a) {
    return {{a.seed, a.publicKey}, a.address};
}

}  // namespace qv::test
