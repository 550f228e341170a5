// "fetchAllMessageCountList" answers: each frame, then the inbox's reading of
// it, from the parsed frame, straight from its text, and against the frames
// before it; the readings must agree. The input is one or more frames, each
// after a NUL byte but the first.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "messaging/inbox/CountMap.h"
#include "messaging/inbox/CountMapFrame.h"
#include "messaging/inbox/LastCountMapFrame.h"
#include "server_link/Frame.h"

namespace {

void readOne(const std::string& text, qv::LastCountMapFrame& last) {
    auto frame = qv::parseFrame(text);
    auto direct = qv::readCountMapFrame(text);
    if (frame.has_value() != direct.has_value()) std::abort();
    const qv::CountMapAnswer* incremental = last.read(text);
    if ((incremental != nullptr) != direct.has_value()) std::abort();
    if (!frame) return;
    qv::CountMapAnswer answer = qv::readCountMapAnswer(frame->data);
    if (answer.readable != direct->readable || answer.total != direct->total ||
        answer.entries != direct->entries)
        std::abort();
    if (incremental->readable != direct->readable || incremental->total != direct->total ||
        incremental->entries != direct->entries)
        std::abort();
    qv::arrangeNewestFirst(answer.entries);
    for (const auto& entry : answer.entries) (void)qv::messageInfoText(entry.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = qv::fuzz::text(data, size);
    qv::LastCountMapFrame last;
    for (size_t from = 0;;) {
        const size_t end = std::min(input.find('\0', from), input.size());
        readOne(input.substr(from, end - from), last);
        if (end == input.size()) break;
        from = end + 1;
    }
    return 0;
}
