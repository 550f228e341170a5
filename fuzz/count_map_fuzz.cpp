// A "fetchAllMessageCountList" answer: the frame, then the inbox's reading of
// it, both from the parsed frame and straight from its text; the two readings
// must agree.
#include <cstdlib>

#include "fuzz/FuzzInput.h"
#include "messaging/inbox/CountMap.h"
#include "messaging/inbox/CountMapFrame.h"
#include "server_link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = qv::fuzz::text(data, size);
    auto frame = qv::parseFrame(text);
    auto direct = qv::readCountMapFrame(text);
    if (frame.has_value() != direct.has_value()) std::abort();
    if (!frame) return 0;
    qv::CountMapAnswer answer = qv::readCountMapAnswer(frame->data);
    if (answer.readable != direct->readable || answer.total != direct->total ||
        answer.entries != direct->entries)
        std::abort();
    qv::arrangeNewestFirst(answer.entries);
    for (const auto& entry : answer.entries) (void)qv::messageInfoText(entry.count);
    return 0;
}
