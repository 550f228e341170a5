// The two lifetimes of state on the process object: process state lives as
// long as the app, account state ends with forgetAccount.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AppProcess.h"

namespace qv::test {
namespace {

struct Held {
    std::vector<std::string>* ended = nullptr;
    std::string secret;
    ~Held() {
        if (ended) ended->push_back(secret);
    }
};

struct Counter {
    int value = 0;
};

TEST(AccountScope, ForgetAccountEndsAccountStateInPlaceAndLeavesProcessState) {
    auto app = AppProcess::inMemory();
    std::vector<std::string> ended;
    Held& held = app->account<Held>();
    held.ended = &ended;
    held.secret = "seed";
    app->account<Counter>().value = 7;
    app->state<Counter>().value = 3;
    EXPECT_EQ(&app->account<Held>(), &held);

    app->forgetAccount();

    // The old object was destroyed (its destructor saw its content); a
    // reference taken before the sign-out now reads an empty account.
    EXPECT_EQ(ended, std::vector<std::string>{"seed"});
    EXPECT_TRUE(held.secret.empty());
    EXPECT_EQ(held.ended, nullptr);
    EXPECT_EQ(&app->account<Held>(), &held);
    EXPECT_EQ(app->account<Counter>().value, 0);
    EXPECT_EQ(app->state<Counter>().value, 3);
}

TEST(AccountScope, ContinuationsOfTheOldAccountDoNothingAfterForgetAccount) {
    auto app = AppProcess::inMemory();
    std::vector<int> ran;
    auto before = app->whileSameAccount([&](int v) { ran.push_back(v); });
    before(1);
    const uint64_t generation = app->accountGeneration();
    app->forgetAccount();
    EXPECT_EQ(app->accountGeneration(), generation + 1);
    before(2);  // a reply arriving after the sign-out
    auto after = app->whileSameAccount([&](int v) { ran.push_back(v); });
    after(3);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace qv::test
