// A "fetchAllMessageCountList" answer: the frame, then the inbox's reading of it.
#include "fuzz/FuzzInput.h"
#include "messaging/inbox/CountMap.h"
#include "server_link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto frame = qv::parseFrame(qv::fuzz::text(data, size));
    if (!frame) return 0;
    const qv::CountMapAnswer answer = qv::readCountMapAnswer(frame->data);
    for (const auto& [sender, count] : qv::arrangeNewestFirst(answer.entries))
        (void)qv::messageInfoText(count);
    return 0;
}
