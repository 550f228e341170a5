// A body posted to the reference wallet server, on each of its paths: the
// first byte picks the path, the rest is the body as it came.

#include "devserver/SqliteWalletStore.h"
#include "devserver/WalletServer.h"
#include "fuzz/FuzzInput.h"

namespace {

qv::devserver::WalletServer& server() {
    static qv::fuzz::TempFolder dir;
    static qv::devserver::SqliteWalletStore store(dir.path + "/wallet.db");
    static qv::devserver::WalletServer logic = [] {
        qv::devserver::DevServerOptions o;
        o.nowMs = [] { return int64_t{1767225600000}; };
        return qv::devserver::WalletServer(store, o);
    }();
    return logic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* paths[] = {"/getBalance", "/sendToken", "/getTransaction", "/register/fcm",
                                  "/clear/fcm"};
    if (size == 0) return 0;
    const char* path = paths[data[0] % 5];
    try {
        (void)server().post(path, qv::fuzz::text(data + 1, size - 1));
    } catch (const qv::devserver::StoreError&) {
    }
    return 0;
}
