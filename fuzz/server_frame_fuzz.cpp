// One text frame to the reference server from a connected account, on a
// store of its own (a file in a temporary folder, made once per run).
#include <memory>
#include <optional>

#include "devserver/MessageServer.h"
#include "devserver/SqliteStore.h"
#include "fuzz/FuzzInput.h"

namespace {

qv::devserver::MessageServer& server() {
    static qv::fuzz::TempFolder dir;
    static qv::devserver::SqliteStore store(dir.path + "/devserver.db");
    static qv::devserver::MessageServer logic = [] {
        qv::devserver::DevServerOptions o;
        o.nowMs = [] { return int64_t{1767225600000}; };
        return qv::devserver::MessageServer(store, o, std::nullopt);
    }();
    return logic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string me = "0x1k" + std::string(44, 'a');
    try {
        (void)server().onText(me, qv::fuzz::text(data, size));
    } catch (const qv::devserver::StoreError&) {
        // a store failure refuses the request; the connection stays
    }
    return 0;
}
