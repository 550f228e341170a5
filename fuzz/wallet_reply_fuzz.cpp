// A reply of the wallet server, read the way the wallet screens read it.
#include "fuzz/FuzzInput.h"
#include "wallet/WalletReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reply = qv::replyObject(qv::fuzz::text(data, size));
    if (!reply) return 0;
    (void)qv::firstBalance(*reply);
    (void)qv::pointBalance(*reply);
    (void)qv::sendTokenPopUpText(&*reply);
    (void)qv::historyPage(*reply, "0x1k" + std::string(44, 'a'));
    return 0;
}
